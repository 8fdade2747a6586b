// The platform services of the portable part, over Win32.
#include "Platform.h"

#include "Consts.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"
#include "WinHandle.h"

#include <windows.h>

#include <new>

namespace Platform {

TFileBytes ReadWholeFile(const std::string& path)
{
    // Read only, shared with nobody: another program that has the file open makes this fail,
    // and nobody can change the file while it is read. The wide call takes every name the file
    // system holds, whatever the system's code page. A name with no room for its NUL in MAX_PATH
    // units is refused, as Windows refuses it to a program that has not declared itself aware of
    // long paths (Wine would open it).
    const std::u16string name = UTF8Decode(path);
    const TFileHandle file(name.size() < MAX_PATH
                               ? CreateFileW(WideChars(name), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                               : INVALID_HANDLE_VALUE);
    if (!file)
        throw EFOpenError(Format(Consts::SFOpenError, path));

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

} // namespace Platform
