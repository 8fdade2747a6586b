// zandrel_oom: zandrel as it is (app/Main.cpp, its entry point renamed ZandrelWinMain, and
// app/Unit1.cpp), run with no memory: every allocation fails from the start of its entry point,
// or, given --from-the-start, from before any start-up code of the program and its class library.
#include "AllocationFailure.h"

#include <windows.h>

#include <cwchar>

// Declared as <windows.h> declares WinMain, with C linkage.
extern "C" int WINAPI ZandrelWinMain(HINSTANCE Instance, HINSTANCE PrevInstance, LPSTR CmdLine,
                                     int CmdShow);

namespace {

struct TFailFromTheStart {
    TFailFromTheStart()
    {
        if (std::wcsstr(GetCommandLineW(), L"--from-the-start"))
            allocation::FailFrom(0);
    }
};
// The lowest priority there is for a program's own: made before every other static object.
TFailFromTheStart failFromTheStart __attribute__((init_priority(101)));

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE PrevInstance, LPSTR CmdLine, int CmdShow)
{
    allocation::FailFrom(0);
    return ZandrelWinMain(Instance, PrevInstance, CmdLine, CmdShow);
}
