// zandrel_oom: zandrel as it is (RunProgram), run with no memory: every allocation fails from the
// start of its entry point, or, given --from-the-start, from before any start-up code of the
// program and its class library.
#include "AllocationFailure.h"
#include "Program.h"

#include <windows.h>

#include <cwchar>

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

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    allocation::FailFrom(0);
    return RunProgram();
}
