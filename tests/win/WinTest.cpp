// What the Win32 tests share: the catcher of error boxes and the capture of a window's pixels.
#include "WinTest.h"

#include "DibSection_win.h"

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
    const TDibSection capture(width_, height_);
    const TSurface& s = capture.Surface();
    // Whatever the window leaves unpainted keeps a colour that nothing paints.
    capture.Fill(TDibSection::Untouched);
    SendMessageW(Window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(capture.DC()), PRF_CLIENT);
    GdiFlush();
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            pixels_.push_back(s.Row(y)[x] & 0x00FFFFFF);
}

std::uint32_t SystemPixel(int Index)
{
    const COLORREF c = GetSysColor(Index);
    return (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

} // namespace wintest
