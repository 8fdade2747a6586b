// The few services of the operating system that the portable part of the class library needs.
// Each has a Win32 version (Platform_win.cpp) and a small native one (Platform_native.cpp) so the
// portable part also builds and is tested on Linux.
#pragma once

#include "ByteSource.h"
#include "UniqueHandle.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

// The system's handle of an open file, a HANDLE on Win32 and a file descriptor natively, as its
// owner TFileHandle holds it; each platform says which values are no file and closes one.
struct TFileTraits {
    using Handle = std::intptr_t;
    using Context = TNoContext;
    static std::intptr_t None();
    static bool Valid(std::intptr_t File);
    static void Release(std::intptr_t File, TNoContext);
};
using TFileHandle = TUniqueHandle<TFileTraits>;

// A file open for reading only, shared with nobody, read in order from the start; closed when the
// object goes.
class TFileReader final : public TByteSource {
public:
    // Opens the file at path (the program's text, WTF-8: every name Windows can hold, used exactly
    // as given: no search, no expansion). EFOpenError "ﾌｧｲﾙ %s は開けません" with the path: it does
    // not exist, is a folder or no regular file (a device such as NUL or COM1, a pipe, a FIFO:
    // refused before anything is read), access is refused, another program has it open,
    // or the path is empty (on Windows also when the full path built from a path without the
    // \\?\ prefix is MAX_PATH characters long or longer).
    explicit TFileReader(const std::string& path);
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // The file's length in bytes. EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ" if the system cannot say.
    std::uint64_t Size() const;
    // The next bytes of the file, as TByteSource reads them.
    std::size_t ReadSome(std::uint8_t* To, std::size_t Count) override;

private:
    TFileHandle file_;
};

// Ends the program at once after a contract of its own code broke (ZANDREL_ASSERT), Report saying
// where, as the standard error has it already. A program with a console (natively, every program;
// on Windows the tests) aborts, so that whoever runs it sees it end abnormally: a test, the fuzzer,
// a debugger. On Windows a program without one, as zandrel.exe is, has no standard error that a
// user sees and would show the C runtime's own box for abort: it shows its own error box with
// Report instead, above every window, and ends with exit code 0 once the box is dismissed, as
// after every other error box.
[[noreturn]] void EndAtBrokenContract(const char* Report) noexcept;

// The colour of the system colour index (COLOR_BACKGROUND = 1, COLOR_BTNFACE = 15, ...) as a
// COLORREF, 0x00BBGGRR, looked up at the moment of the call.
std::uint32_t SystemColor(int index);

} // namespace Platform
