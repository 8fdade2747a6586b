// The kinds of Win32 handle the class library holds, each owned by a TUniqueHandle, and the DC of
// a window's painting. A Win32 unit.
#pragma once

#include "UniqueHandle.h"

#include <windows.h>

namespace WinHandleTraits {

struct Key {
    using Handle = HKEY;
    using Context = TNoContext;
    static HKEY None() { return nullptr; }
    static bool Valid(HKEY h) { return h != nullptr; }
    static void Release(HKEY h, TNoContext) { RegCloseKey(h); }
};

// A GDI object of its own type: a brush, a bitmap.
template <class H>
struct GdiObject {
    using Handle = H;
    using Context = TNoContext;
    static H None() { return nullptr; }
    static bool Valid(H h) { return h != nullptr; }
    static void Release(H h, TNoContext) { DeleteObject(h); }
};

// A DC of CreateCompatibleDC.
struct MemoryDC {
    using Handle = HDC;
    using Context = TNoContext;
    static HDC None() { return nullptr; }
    static bool Valid(HDC h) { return h != nullptr; }
    static void Release(HDC h, TNoContext) { DeleteDC(h); }
};

// The object that SelectObject replaced, whatever its type, put back into its DC.
struct Selection {
    using Handle = HGDIOBJ;
    using Context = HDC;
    static HGDIOBJ None() { return nullptr; }
    static bool Valid(HGDIOBJ h) { return h != nullptr && h != HGDI_ERROR; }
    static void Release(HGDIOBJ old, HDC dc) { SelectObject(dc, old); }
};

} // namespace WinHandleTraits

using TKeyHandle = TUniqueHandle<WinHandleTraits::Key>;
using TBrushHandle = TUniqueHandle<WinHandleTraits::GdiObject<HBRUSH>>;
using TBitmapHandle = TUniqueHandle<WinHandleTraits::GdiObject<HBITMAP>>;
using TMemoryDC = TUniqueHandle<WinHandleTraits::MemoryDC>;
using TSelection = TUniqueHandle<WinHandleTraits::Selection>;

// The DC of a window's painting, from BeginPaint to EndPaint: null when BeginPaint gives none,
// and EndPaint is called all the same, as the window must validate what it was asked to paint.
class TPaintDC {
public:
    explicit TPaintDC(HWND Window) : window_(Window), dc_(BeginPaint(Window, &paint_)) {}
    ~TPaintDC() { EndPaint(window_, &paint_); }
    TPaintDC(const TPaintDC&) = delete;
    TPaintDC& operator=(const TPaintDC&) = delete;

    HDC get() const { return dc_; }
    // The part of the window to paint.
    const RECT& Update() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};
