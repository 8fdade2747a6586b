// What the Win32 class library's tests share: a catcher of the error boxes, which records each box
// and closes it as it appears, and a capture of what a window paints.
#pragma once

#include "Forms.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wintest {

struct TShownBox {
    std::wstring Text;
    std::wstring Caption;
    HWND Owner = nullptr;
};

// While it lives, every message box of this thread is recorded when it first becomes active and
// is then closed with OK. WhileShown, when set, runs at that moment, while the box is up.
class TBoxCatcher {
public:
    TBoxCatcher();
    ~TBoxCatcher();
    TBoxCatcher(const TBoxCatcher&) = delete;
    TBoxCatcher& operator=(const TBoxCatcher&) = delete;

    std::vector<TShownBox> Boxes;
    std::function<void(HWND Box)> WhileShown;

private:
    static LRESULT CALLBACK Hook(int Code, WPARAM WParam, LPARAM LParam);
    HHOOK hook_;
    std::vector<HWND> seen_; // a box is active again after one shown from its own loop
};

// The client area of Window as WM_PRINTCLIENT paints it, as 0x00RRGGBB pixels.
class TClientCapture {
public:
    explicit TClientCapture(HWND Window);
    std::uint32_t Pixel(int X, int Y) const { return pixels_.at(std::size_t(Y) * width_ + X); }

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// The 0x00RRGGBB pixel of a system colour, as the window paints it.
std::uint32_t SystemPixel(int Index);

} // namespace wintest
