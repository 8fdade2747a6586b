// The few services of the operating system that the portable part of the class library needs.
// Each has a Win32 version (Platform_win.cpp) and a small native one (Platform_native.cpp) so the
// portable part also builds and is tested on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// The largest file TBitmap::LoadFromFile reads: 320 MiB, room for the largest picture the decoder
// makes (TPixelBuffer::MaxBytes) stored uncompressed at 32 bits, with its headers. A 32-bit process
// has about 2 GiB of address space, and the file's bytes, the decoded picture and the screen's
// surface must all fit in it at once.
inline constexpr std::uint32_t MaxFileBytes = 320u << 20;

// A file open for reading only, shared with nobody, read from the start on; closed when the
// object goes.
class TFileReader {
public:
    // Opens the file at path (the program's text, WTF-8: every name Windows can hold, used exactly
    // as given: no search, no expansion). EFOpenError "ﾌｧｲﾙ %s は開けません" with the path: it does
    // not exist, is a folder or no regular file, access is refused, another program has it open,
    // or the path is empty (on Windows also when it is MAX_PATH characters long or longer without
    // the \\?\ prefix).
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The file's length in bytes. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" if the system cannot say.
    std::uint64_t Size() const;
    // The next count bytes, into to. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the file gives fewer.
    void Read(std::uint8_t* to, std::size_t count);

private:
    std::intptr_t file_; // a HANDLE on Win32, a file descriptor natively
};

// The colour of the system colour index (COLOR_BACKGROUND = 1, COLOR_BTNFACE = 15, ...) as a
// COLORREF, 0x00BBGGRR, looked up at the moment of the call.
std::uint32_t SystemColor(int index);

} // namespace Platform
