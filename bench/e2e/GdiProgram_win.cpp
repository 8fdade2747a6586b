// The plain GDI program: the same job as zandrel's, written as a Windows programmer would write it
// with nothing but the platform, for the end-to-end benchmark to measure zandrel against. It reads
// the wallpaper settings, loads the file with LoadImageW, and paints one topmost pop-up of the
// screen's size: the picture centred over the desktop colour, or tiled by a pattern brush.
//
// Built with GDI_STRUCTURE=1 it is the structure-matched GDI program (zandrel_gdi_structure.exe):
// the same reading, loading and painting in zandrel's windows, made and moved as zandrel's are. An
// application window first (the taskbar entry, visible, of no size, with a caption), retitled;
// the cover made hidden at the place its layout gives zandrel's, owned by the application window;
// the cursor hidden, the settings read and the picture loaded; the cover moved once over the
// screen, then shown topmost by SetWindowPos, which activates it, and shown again as the message
// loop starts; painted by the loop. Each program's cover minus this one's is what zandrel's own
// code costs; this one's minus the plain program's is what its windows cost.
#include <windows.h>

#include <cwchar>

#ifndef GDI_STRUCTURE
#define GDI_STRUCTURE 0
#endif

namespace {

HBITMAP picture;
BITMAP size;
bool tiled;

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (tiled && picture) {
        HBRUSH brush = CreatePatternBrush(picture);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
    } else {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BACKGROUND));
        if (picture) {
            HDC memory = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(memory, picture);
            BitBlt(dc, (client.right - size.bmWidth) / 2, (client.bottom - size.bmHeight) / 2,
                   size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        }
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(window); return 0;
#if GDI_STRUCTURE
    // As zandrel's cover: the background is left to WM_PAINT, and a click or a key shows the
    // cursor again and ends the loop, the windows still up.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
        ShowCursor(TRUE);
        PostQuitMessage(0);
        return 0;
#else
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
#endif
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ReadSettingsAndLoad()
{
    wchar_t path[MAX_PATH] = L"", tile[16] = L"";
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) ==
        ERROR_SUCCESS) {
        DWORD bytes = sizeof path - sizeof(wchar_t);
        RegQueryValueExW(key, L"Wallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(path),
                         &bytes);
        bytes = sizeof tile - sizeof(wchar_t);
        RegQueryValueExW(key, L"TileWallpaper", nullptr, nullptr, reinterpret_cast<BYTE*>(tile),
                         &bytes);
        RegCloseKey(key);
    }
    tiled = std::wcscmp(tile, L"0") != 0;
    picture = static_cast<HBITMAP>(
        LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (picture)
        GetObjectW(picture, sizeof size, &size);
}

ATOM Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name;
    return RegisterClassW(&windowClass);
}

void RunLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

#if GDI_STRUCTURE

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    Register(instance, L"ZandrelGdiApplication", DefWindowProcW,
             LoadIconW(nullptr, IDI_APPLICATION));
    HWND application = CreateWindowExW(0, L"ZandrelGdiApplication", L"zandrel_gdi_structure",
                                       WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU |
                                           WS_MINIMIZEBOX | WS_VISIBLE,
                                       W / 2, H / 2, 0, 0, nullptr, nullptr, instance, nullptr);
    SetWindowTextW(application, L"zandrel");
    Register(instance, L"ZandrelGdiStructure", WindowProc, nullptr);
    HWND window = CreateWindowExW(0, L"ZandrelGdiStructure", L"Form1",
                                  WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 190, 109, 427, 273,
                                  application, nullptr, instance, nullptr);
    ShowCursor(FALSE);
    ReadSettingsAndLoad();
    SetWindowPos(window, nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, W, H, SWP_SHOWWINDOW);
    ShowWindow(window, SW_SHOWNORMAL);
    RunLoop();
    ShowOwnedPopups(application, FALSE);
    DestroyWindow(window);
    DestroyWindow(application);
    return 0;
}

#else

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ReadSettingsAndLoad();
    Register(instance, L"ZandrelGdiProgram", WindowProc, nullptr);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"ZandrelGdiProgram", L"GDI program", WS_POPUP, 0,
                                  0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  nullptr, nullptr, instance, nullptr);
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    RunLoop();
    return 0;
}

#endif
