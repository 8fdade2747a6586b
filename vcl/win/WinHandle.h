// One move-only owner for every kind of Win32 handle the class library holds. A kind is a traits
// struct: the handle's type, the one value it needs beside the handle to let it go (the window of
// a GetDC, the DC an object was selected into), which values are no handle, and how to let it go.
#pragma once

#include <windows.h>

#include <utility>

template <class Traits>
class TWinHandle {
public:
    using Handle = typename Traits::Handle;
    using Context = typename Traits::Context;

    TWinHandle() = default;
    explicit TWinHandle(Handle handle, Context context = Context()) noexcept
        : handle_(handle), context_(context)
    {
    }
    TWinHandle(TWinHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Handle())), context_(other.context_)
    {
    }
    TWinHandle& operator=(TWinHandle&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, Handle());
            context_ = other.context_;
        }
        return *this;
    }
    ~TWinHandle() { reset(); }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Traits::Valid(handle_); }

    void reset() noexcept
    {
        if (Traits::Valid(handle_))
            Traits::Release(handle_, context_);
        handle_ = Handle();
    }

private:
    Handle handle_ = Handle();
    Context context_ = Context();
};

namespace WinHandleTraits {

struct NoContext {};

struct File {
    using Handle = HANDLE;
    using Context = NoContext;
    static bool Valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE h, NoContext) { CloseHandle(h); }
};

struct Key {
    using Handle = HKEY;
    using Context = NoContext;
    static bool Valid(HKEY h) { return h != nullptr; }
    static void Release(HKEY h, NoContext) { RegCloseKey(h); }
};

struct GdiObject {
    using Handle = HGDIOBJ;
    using Context = NoContext;
    static bool Valid(HGDIOBJ h) { return h != nullptr; }
    static void Release(HGDIOBJ h, NoContext) { DeleteObject(h); }
};

// A DC of CreateCompatibleDC.
struct MemoryDC {
    using Handle = HDC;
    using Context = NoContext;
    static bool Valid(HDC h) { return h != nullptr; }
    static void Release(HDC h, NoContext) { DeleteDC(h); }
};

// A DC of GetDC, given back to its window (null for the screen).
struct WindowDC {
    using Handle = HDC;
    using Context = HWND;
    static bool Valid(HDC h) { return h != nullptr; }
    static void Release(HDC h, HWND window) { ReleaseDC(window, h); }
};

// The object that SelectObject replaced, put back into its DC.
struct Selection {
    using Handle = HGDIOBJ;
    using Context = HDC;
    static bool Valid(HGDIOBJ h) { return h != nullptr && h != HGDI_ERROR; }
    static void Release(HGDIOBJ old, HDC dc) { SelectObject(dc, old); }
};

} // namespace WinHandleTraits

using TFileHandle = TWinHandle<WinHandleTraits::File>;
using TKeyHandle = TWinHandle<WinHandleTraits::Key>;
using TGdiObject = TWinHandle<WinHandleTraits::GdiObject>;
using TMemoryDC = TWinHandle<WinHandleTraits::MemoryDC>;
using TWindowDC = TWinHandle<WinHandleTraits::WindowDC>;
using TSelection = TWinHandle<WinHandleTraits::Selection>;
