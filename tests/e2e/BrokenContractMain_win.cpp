// zandrel_broken: zandrel as it is (RunProgram), in which a contract of the class library breaks
// once the cover is up: a thread timer, which the message loop runs only when nothing else is left
// to do, the painting of the cover included, skips a stream backwards.
#include "ByteSource.h"
#include "Program.h"

#include <windows.h>

#include <cstdint>

namespace {

void CALLBACK BreakAContract(HWND, UINT, UINT_PTR, DWORD)
{
    const std::uint8_t bytes[4] = {};
    TMemorySource source(bytes, sizeof bytes);
    TBmpStream stream(source, sizeof bytes, nullptr, 0);
    stream.Skip(2);
    stream.SkipTo(1);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &BreakAContract);
    return RunProgram();
}
