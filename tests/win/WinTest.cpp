#include "WinTest.h"

#include <algorithm>

namespace wintest {

namespace {
TBoxCatcher* current = nullptr;
}

TBoxCatcher::TBoxCatcher()
    : hook_(SetWindowsHookExW(WH_CBT, &TBoxCatcher::Hook, nullptr, GetCurrentThreadId()))
{
    current = this;
}

TBoxCatcher::~TBoxCatcher()
{
    UnhookWindowsHookEx(hook_);
    current = nullptr;
}

LRESULT CALLBACK TBoxCatcher::Hook(int Code, WPARAM WParam, LPARAM LParam)
{
    const HWND window = reinterpret_cast<HWND>(WParam);
    wchar_t className[64] = L"";
    if (Code == HCBT_ACTIVATE && current &&
        std::find(current->seen_.begin(), current->seen_.end(), window) == current->seen_.end() &&
        GetClassNameW(window, className, 64) && std::wstring(className) == L"#32770") {
        try {
            current->seen_.push_back(window);
            TShownBox box;
            wchar_t text[4096] = L"";
            // The message box's static text has the id 0xFFFF.
            GetDlgItemTextW(window, 0xFFFF, text, 4096);
            box.Text = text;
            wchar_t caption[512] = L"";
            GetWindowTextW(window, caption, 512);
            box.Caption = caption;
            box.Owner = GetWindow(window, GW_OWNER);
            current->Boxes.push_back(box);
            if (current->WhileShown)
                current->WhileShown(window);
        } catch (...) {
            // Nothing may unwind through user32; the missing record fails the test.
        }
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

TClientCapture::TClientCapture(HWND Window)
{
    RECT client{};
    GetClientRect(Window, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    // Whatever the window leaves unpainted stays this colour, which nothing paints.
    const std::uint32_t unpainted = 0x00123456;
    std::fill(static_cast<std::uint32_t*>(bits),
              static_cast<std::uint32_t*>(bits) + std::size_t(width_) * height_, unpainted);
    SendMessageW(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels_.assign(first, first + std::size_t(width_) * height_);
    for (std::uint32_t& p : pixels_)
        p &= 0x00FFFFFF;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

std::uint32_t SystemPixel(int Index)
{
    const COLORREF c = GetSysColor(Index);
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

} // namespace wintest
