// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"

#include <windows.h>

namespace Platform {

namespace {

HANDLE HandleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

} // namespace

TFileReader::TFileReader(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read. It is read once from start to end, which
    // FILE_FLAG_SEQUENTIAL_SCAN tells the system's cache. The wide call takes every name the file
    // system holds, whatever the system's code page. A name with no room for its NUL in MAX_PATH
    // units is refused unless it has the \\?\ prefix, as Windows refuses it to a program that
    // has not declared itself aware of long paths (Wine would open it).
    const std::u16string name = UTF8Decode(path);
    const bool tooLong = name.size() >= MAX_PATH && name.compare(0, 4, u"\\\\?\\") != 0;
    const HANDLE file =
        tooLong ? INVALID_HANDLE_VALUE
                : CreateFileW(WideChars(name), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError(Format(Consts::SFOpenError, path));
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

std::size_t TFileReader::ReadSome(std::uint8_t* To, std::size_t Count)
{
    DWORD got = 0;
    if (!ReadFile(HandleOf(file_), To, DWORD(Count), &got, nullptr))
        throw EReadError(Consts::SReadError);
    return got;
}

std::uint32_t SystemColor(int index) { return GetSysColor(index); }

} // namespace Platform
