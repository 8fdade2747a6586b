// zandrel_refused: zandrel as it is (RunProgram) on a desktop that refuses it the application
// window, as Windows refuses a window when the desktop's heap is exhausted: from before any
// start-up code of the program and its class library, a CBT hook on the thread makes the creation
// of every window of the class TApplication fail (CreateWindowEx gives null when the hook vetoes
// HCBT_CREATEWND). Windows of other classes, the error box among them, are made as usual.
#include "Program.h"

#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK RefuseApplicationWindow(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HCBT_CREATEWND) {
        wchar_t name[32] = L"";
        GetClassNameW(reinterpret_cast<HWND>(WParam), name, 32);
        if (std::wcscmp(name, L"TApplication") == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

struct TRefusingDesktop {
    TRefusingDesktop()
    {
        SetWindowsHookExW(WH_CBT, &RefuseApplicationWindow, nullptr, GetCurrentThreadId());
    }
};
// The lowest priority there is for a program's own: made before every other static object.
TRefusingDesktop refusingDesktop __attribute__((init_priority(101)));

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunProgram(); }
