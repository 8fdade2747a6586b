// The few services of the operating system that the portable part of the class library needs.
// Each has a Win32 version (Platform_win.cpp) and a small native one (Platform_native.cpp) so the
// portable part also builds and is tested on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // or the path is empty (on Windows also when the full path built from a path without the
    // \\?\ prefix is MAX_PATH characters long or longer).
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The file's length in bytes. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" if the system cannot say.
    std::uint64_t Size() const;
    // The next count bytes, into to. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the file gives fewer.
    void Read(std::uint8_t* to, std::size_t count);

private:
    friend class TFileBytes;
    std::intptr_t file_; // a HANDLE on Win32, a file descriptor natively
};

// The first bytes of an open file, in memory while the object lives, which must be no longer than
// the file stays open. For reading on one thread, the one that makes it.
//
// On Windows they are a read-only view of the file (CreateFileMapping, MapViewOfFile): the system
// brings each page in from its file cache as it is first read, with no copy and no memory of the
// program's own, so that a large file costs neither a pass to read it nor the first touch of a
// buffer as large. A page that the system then fails to bring in (a network drive gone, a bad
// sector, a removable disk pulled) raises EXCEPTION_IN_PAGE_ERROR in the thread that reads it,
// which no C++ code can catch: while the object lives, such a failure on its thread is taken in,
// the view gives zeros from then on instead of the file's bytes, and CheckRead raises the read
// error. Where no view can be had (no address space left for one, a file system that cannot map),
// and natively, the bytes are read into a buffer of their own as a stream would read them: on
// Linux nothing keeps another program from cutting a file short, and reading a mapping beyond the
// new end raises SIGBUS.
class TFileBytes {
public:
    // The file's first size bytes (at least 1), whatever has been read of it before:
    //   EStreamError "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました": neither a view nor memory for the
    //                bytes can be had;
    //   EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ": read into memory, the file gives fewer bytes.
    TFileBytes(TFileReader& file, std::size_t size);
    ~TFileBytes();
    TFileBytes(const TFileBytes&) = delete;
    TFileBytes& operator=(const TFileBytes&) = delete;

    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Whether the bytes are a view of the file rather than a copy of them.
    bool Mapped() const { return view_ != nullptr; }

    // EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" when the system has failed to read some of the bytes
    // read so far from the view (they read as zeros).
    void CheckRead() const;
    // The same for every byte: what has not been read yet is read first.
    void CheckWhole() const;

private:
    friend struct TFileBytesGuard; // the handler of the views' failed reads (Platform_win.cpp)

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_; // the bytes read, when they are no view
    void* view_ = nullptr;                   // the view, or the zeros that replace it
    TFileBytes* outer_ = nullptr;            // the thread's view made before this one, still alive
    volatile bool failed_ = false;           // a read of the view failed and gives zeros
};

// The colour of the system colour index (COLOR_BACKGROUND = 1, COLOR_BTNFACE = 15, ...) as a
// COLORREF, 0x00BBGGRR, looked up at the moment of the call.
std::uint32_t SystemColor(int index);

} // namespace Platform
