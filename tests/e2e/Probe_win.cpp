// A small program of known behaviour that the driver's own tests watch, to show that what the
// driver observes of another process (its cursor, its message box, its pixels, the keys it sees
// held) is what that process did.
//
//   e2e_probe [--hide-cursor] [--box TEXT] [--not-topmost] [--colour RRGGBB]
//
// It shows an active 200 x 150 pop-up at (100, 100), topmost unless told, painted in the desktop
// background colour or the colour given,
// hides the cursor and shows a message box (caption "probe") when asked; a left press captures the
// mouse. It ends at the first key-down or mouse-button release, with an exit code that tells what
// it received:
//   0x10000 | virtual key, plus 0x100000 when GetKeyState saw Ctrl held and 0x200000 when
//   GetAsyncKeyState did; 0x20000 left, 0x30000 right, 0x40000 middle button; 0x50000 WM_CLOSE.
#include <windows.h>

#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

COLORREF colour = CLR_INVALID; // the desktop's unless given

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        int code = 0x10000 | int(wParam & 0xFFFF);
        if (GetKeyState(VK_CONTROL) < 0)
            code |= 0x100000;
        if (GetAsyncKeyState(VK_CONTROL) < 0)
            code |= 0x200000;
        PostQuitMessage(code);
        return 0;
    }
    case WM_LBUTTONDOWN: SetCapture(window); return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        PostQuitMessage(0x20000);
        return 0;
    case WM_RBUTTONUP: PostQuitMessage(0x30000); return 0;
    case WM_MBUTTONUP: PostQuitMessage(0x40000); return 0;
    case WM_CLOSE: PostQuitMessage(0x50000); return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(window, &r);
        HBRUSH brush =
            CreateSolidBrush(colour == CLR_INVALID ? GetSysColor(COLOR_BACKGROUND) : colour);
        FillRect(HDC(wParam), &r, brush);
        DeleteObject(brush);
        return 1;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    bool hideCursor = false;
    bool topmost = true;
    const wchar_t* boxText = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--hide-cursor")
            hideCursor = true;
        else if (arg == L"--not-topmost")
            topmost = false;
        else if (arg == L"--box" && i + 1 < argc)
            boxText = argv[++i];
        else if (arg == L"--colour" && i + 1 < argc) {
            const unsigned long rgb = std::wcstoul(argv[++i], nullptr, 16);
            colour = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        }
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"e2e_probe";
    RegisterClassW(&wc);
    HWND window =
        CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"e2e_probe", L"probe", WS_POPUP | WS_VISIBLE,
                        100, 100, 200, 150, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(window);
    UpdateWindow(window);
    if (hideCursor)
        ShowCursor(FALSE);
    if (boxText)
        MessageBoxW(window, boxText, L"probe", MB_OK | MB_ICONSTOP);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}
