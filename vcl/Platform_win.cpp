// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"

#include <windows.h>

namespace Platform {

namespace {

HANDLE HandleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

} // namespace

TFileReader::TFileReader(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError(Format(Consts::SFOpenError, AnsiToUtf8(path)));
    file_ = reinterpret_cast<std::intptr_t>(file);
}

TFileReader::~TFileReader() { CloseHandle(HandleOf(file_)); }

std::uint64_t TFileReader::Size() const
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(HandleOf(file_), &length))
        throw EReadError(Consts::SReadError);
    return std::uint64_t(length.QuadPart);
}

void TFileReader::Read(std::uint8_t* to, std::size_t count)
{
    while (count > 0) {
        DWORD got = 0;
        if (!ReadFile(HandleOf(file_), to, DWORD(count), &got, nullptr) || got == 0)
            throw EReadError(Consts::SReadError);
        to += got;
        count -= got;
    }
}

std::uint32_t SystemColor(int index) { return GetSysColor(index); }

std::string AnsiToUtf8(const std::string& text)
{
    if (text.empty() || GetACP() == CP_UTF8)
        return text;
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring utf16(std::size_t(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), utf16.data(), wide);
    const int narrow =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(narrow), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, utf8.data(), narrow, nullptr, nullptr);
    return utf8;
}

} // namespace Platform
