// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>

#include <new>

namespace Platform {

TFileBytes ReadWholeFile(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read.
    const TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw EFOpenError(Format(Consts::SFOpenError, AnsiToUtf8(path)));

    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file.get(), &length))
        throw EReadError(Consts::SReadError);
    if (std::uint64_t(length.QuadPart) > MaxFileBytes)
        throw EStreamError(Consts::SMemoryStreamError);
    TFileBytes bytes;
    bytes.Size = std::size_t(length.QuadPart);
    bytes.Data.reset(new (std::nothrow) std::uint8_t[bytes.Size]);
    if (!bytes.Data)
        throw EStreamError(Consts::SMemoryStreamError);
    std::size_t done = 0;
    while (done < bytes.Size) {
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.Data.get() + done, DWORD(bytes.Size - done), &got, nullptr) ||
            got == 0)
            throw EReadError(Consts::SReadError);
        done += got;
    }
    return bytes;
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
