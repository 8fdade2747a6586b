// The plain GDI program: the same job as zandrel's, written as a Windows programmer would write it
// with nothing but the platform, for the end-to-end benchmark to measure zandrel against. It reads
// the wallpaper settings, loads the file with LoadImageW, and paints one topmost pop-up of the
// screen's size: the picture centred over the desktop colour, or tiled by a pattern brush.
#include <windows.h>

#include <cwchar>

namespace {

HBITMAP picture;
BITMAP size;
bool tiled;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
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
        return 0;
    }
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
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

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"ZandrelGdiProgram";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"GDI program", WS_POPUP, 0, 0,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                        nullptr, instance, nullptr);
    ShowCursor(FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
