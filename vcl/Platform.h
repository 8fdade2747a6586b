// The few services of the operating system that the portable part of the class library needs.
// Each has a Win32 version (Platform_win.cpp) and a small native one (Platform_native.cpp) so the
// portable part also builds and is tested on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

// The largest file ReadWholeFile reads: 320 MiB, room for the largest picture the decoder makes
// (TPixelBuffer::MaxBytes) stored uncompressed at 32 bits, with its headers. A 32-bit process has
// about 2 GiB of address space, and the file's bytes, the decoded picture and the screen's surface
// must all fit in it at once.
inline constexpr std::uint32_t MaxFileBytes = 320u << 20;

// A file's bytes as read. They are not cleared before the read, which sets every one: clearing
// would touch each page of a large file twice.
struct TFileBytes {
    std::unique_ptr<std::uint8_t[]> Data;
    std::size_t Size = 0;
};

// Reads the whole file at path (the program's text, WTF-8: every name Windows can hold, used
// exactly as given: no search, no expansion) for reading only, with no sharing, and closes it
// before returning or raising.
//   EFOpenError  "ﾌｧｲﾙ %s は開けません" with the path: it does not exist, is a folder, access is
//                refused, another program has it open, or the path is empty (on Windows also
//                when it is MAX_PATH characters long or longer);
//   EStreamError "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました": memory for the contents cannot be had
//                (a file longer than MaxFileBytes included);
//   EReadError   "ｽﾄﾘｰﾑからの読み込みｴﾗｰ": the file gave fewer bytes than its length said.
TFileBytes ReadWholeFile(const std::string& path);

// The colour of the system colour index (COLOR_BACKGROUND = 1, COLOR_BTNFACE = 15, ...) as a
// COLORREF, 0x00BBGGRR, looked up at the moment of the call.
std::uint32_t SystemColor(int index);

} // namespace Platform
