// Controls over Win32: the native window behind an object, the control, the windowed control.
#include "Controls.h"

#include "FormLayout.h"
#include "Graphics_win.h"
#include "SysUtils.h"
#include "WideStrUtils_win.h"
#include "WinHandle.h"

#include <windowsx.h>

#include <algorithm>

namespace {

[[noreturn]] void RaiseLastWin32Error(const char* Operation, const std::string& ClassName)
{
    const DWORD error = GetLastError();
    throw Exception(std::string(Operation) + " failed for the window class " + ClassName +
                    " (Win32 error " + std::to_string(error) + ")");
}

bool Contains(const TRect& Rect, POINT Point)
{
    return Point.x >= Rect.Left && Point.x < Rect.Right && Point.y >= Rect.Top &&
           Point.y < Rect.Bottom;
}

} // namespace

// ---- TNativeWindow

TNativeWindow::~TNativeWindow()
{
    if (handle_) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
    }
}

TNativeWindow* TNativeWindow::FromHandle(HWND Window)
{
    // Another window may keep something else in GWLP_USERDATA: only the library's own procedure
    // says the value is one of ours. (Asked through the W function, a Unicode window gives its
    // procedure itself; the A function would give a stand-in that converts the texts.)
    if (!Window || GetWindowLongPtrW(Window, GWLP_WNDPROC) !=
                       reinterpret_cast<LONG_PTR>(&TNativeWindow::WindowProcedure))
        return nullptr;
    return reinterpret_cast<TNativeWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

void TNativeWindow::DefaultHandler(TMessage& Message)
{
    Message.Result = DefWindowProcW(handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TNativeWindow::CreateHandle()
{
    if (handle_)
        return;
    TCreateParams params;
    CreateParams(params);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    // Unicode windows: a window whose procedure is an 8-bit one is handed its texts (WM_SETTEXT,
    // WM_GETTEXT) converted to the code page, which loses what the code page cannot hold.
    const std::u16string className = UTF8Decode(params.WinClassName);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (!GetClassInfoExW(instance, WideChars(className), &existing)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // No CS_DBLCLKS: a second press in quick succession is a press like the first. No
        // background brush: WM_PAINT paints every pixel itself.
        windowClass.style = 0;
        windowClass.lpfnWndProc = &TNativeWindow::WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hIcon = params.ClassIcon;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = WideChars(className);
        if (!RegisterClassExW(&windowClass))
            RaiseLastWin32Error("RegisterClassEx", params.WinClassName);
    }
    // handle_ is set on WM_NCCREATE, so the object has its window during the creation's messages.
    const HWND window = CreateWindowExW(
        params.ExStyle, WideChars(className), WideChars(UTF8Decode(params.Caption)), params.Style,
        params.X, params.Y, params.Width, params.Height, params.WndParent, nullptr, instance, this);
    if (!window)
        RaiseLastWin32Error("CreateWindowEx", params.WinClassName);
}

void TNativeWindow::DestroyHandle()
{
    if (handle_)
        DestroyWindow(handle_); // WM_NCDESTROY empties handle_
}

LRESULT CALLBACK TNativeWindow::WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TNativeWindow* self;
    if (Msg == WM_NCCREATE) {
        self =
            static_cast<TNativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->handle_ = Window;
    } else {
        self = reinterpret_cast<TNativeWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    }
    // Before WM_NCCREATE (WM_GETMINMAXINFO) and after WM_NCDESTROY the window has no object.
    if (!self)
        return DefWindowProcW(Window, Msg, WParam, LParam);

    TMessage message{Msg, WParam, LParam, 0};
    // No C++ exception may unwind through user32's frames, which called this procedure: every
    // one stops here and goes to the exception handler, the application's error report.
    try {
        self->WndProc(message);
    } catch (...) {
        if (const TExceptionHandler handler = exceptionHandler_)
            handler(self->sender_);
    }
    if (Msg == WM_NCDESTROY) {
        SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
    }
    return message.Result;
}

// ---- TControl

TControl::~TControl()
{
    if (parent_)
        parent_->RemoveControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    Invalidate(BoundsRect());
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    Invalidate(BoundsRect());
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == parent_)
        return;
    if (parent_)
        parent_->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetVisible(bool Value)
{
    if (Value == visible_)
        return;
    visible_ = Value;
    Invalidate(BoundsRect());
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::Invalidate(const TRect& Rect)
{
    // A hidden window is painted whole when it is shown: nothing in it needs marking before. The
    // window is asked as it is, without taking its handle, which would give it bounds held for it.
    if (!parent_ || !parent_->HandleAllocated() || !IsWindowVisible(parent_->WindowHandle()))
        return;
    const RECT area{Rect.Left, Rect.Top, Rect.Right, Rect.Bottom};
    InvalidateRect(parent_->WindowHandle(), &area, FALSE);
}

void TControl::ReadProperty(TFormReader& Reader, const TFormProperty& Property)
{
    const std::string& name = Property.Name;
    if (name == "Left")
        SetLeft(Reader.Integer(Property));
    else if (name == "Top")
        SetTop(Reader.Integer(Property));
    else if (name == "Width")
        SetWidth(Reader.Integer(Property));
    else if (name == "Height")
        SetHeight(Reader.Integer(Property));
    else if (name == "OnClick")
        OnClick = Reader.NotifyEvent(Property);
    else
        Reader.UnknownProperty(Property);
}

// ---- TWinControl

TWinControl::~TWinControl()
{
    DestroyHandle();
    for (TControl* control : controls_)
        control->parent_ = nullptr;
}

HWND TWinControl::Handle()
{
    if (!HandleAllocated())
        CreateHandle();
    handleTaken_ = true;
    GiveHeldBounds();
    return WindowHandle();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    if (!HandleAllocated())
        return;
    boundsHeld_ = true;
    // Left, Top, Width and Height set one by one would each move the window, and a move costs
    // the system a round of work even for a window nobody sees (some 20 requests to Wine's
    // server). A hidden window that nobody else holds gets them once, when someone can tell
    // (Handle, WM_WINDOWPOSCHANGING, ClientArea): the program's start makes 64 requests fewer,
    // and its cover came 2 to 6 ms sooner in 5 of the benchmark's 6 cases (docs/performance.md).
    if (handleTaken_ || IsWindowVisible(WindowHandle()))
        GiveHeldBounds();
}

void TWinControl::GiveHeldBounds()
{
    if (!boundsHeld_)
        return;
    // Cleared first, so that the move's own WM_WINDOWPOSCHANGING leaves it alone.
    boundsHeld_ = false;
    SetWindowPos(WindowHandle(), nullptr, left_, top_, width_, height_,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TWinControl::ClientArea()
{
    GiveHeldBounds();
    RECT client{};
    GetClientRect(WindowHandle(), &client);
    return client;
}

void TWinControl::SetColor(TColor Value)
{
    color_ = Value;
    if (HandleAllocated())
        InvalidateRect(WindowHandle(), nullptr, FALSE);
}

void TWinControl::InsertControl(TControl* Control)
{
    controls_.push_back(Control);
    Control->parent_ = this;
    Control->Invalidate(Control->BoundsRect());
}

void TWinControl::RemoveControl(TControl* Control)
{
    Control->Invalidate(Control->BoundsRect());
    controls_.erase(std::remove(controls_.begin(), controls_.end(), Control), controls_.end());
    Control->parent_ = nullptr;
    if (pressed_ == Control)
        pressed_ = nullptr;
}

TControl* TWinControl::ControlAtPos(POINT Point) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (dynamic_cast<TGraphicControl*>(*it) && (*it)->Visible() &&
            Contains((*it)->BoundsRect(), Point))
            return *it;
    return nullptr;
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::PaintHandler(HDC DC, const RECT& Update)
{
    // The fill leaves out what the controls cover, so that nothing is painted twice and the
    // picture does not flicker when it is repainted.
    const int beforeFill = SaveDC(DC);
    for (TControl* control : controls_) {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        TRect covered;
        if (graphic && graphic->Visible() && graphic->OpaqueRect(covered))
            ExcludeClipRect(DC, covered.Left, covered.Top, covered.Right, covered.Bottom);
    }
    // The DC's own brush needs no object of its own: the form's colour is painted even when the
    // process has no GDI handle left.
    SetDCBrushColor(DC, ColorToRGB(color_));
    FillRect(DC, &Update, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RestoreDC(DC, beforeFill);

    for (TControl* control : controls_) {
        auto* graphic = dynamic_cast<TGraphicControl*>(control);
        if (!graphic || !graphic->Visible())
            continue;
        const TRect b = graphic->BoundsRect();
        const RECT bounds{b.Left, b.Top, b.Right, b.Bottom};
        RECT visible;
        if (!IntersectRect(&visible, &bounds, &Update))
            continue;
        const int beforeControl = SaveDC(DC);
        IntersectClipRect(DC, b.Left, b.Top, b.Right, b.Bottom);
        graphic->Paint(DC);
        RestoreDC(DC, beforeControl);
    }
}

void TWinControl::MouseMessage(TMessage& Message)
{
    const POINT point{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (Message.Msg == WM_LBUTTONDOWN) {
        // The press captures the mouse, so that the release is seen wherever it happens.
        TControl* target = ControlAtPos(point);
        pressed_ = target ? target : this;
        SetCapture(WindowHandle());
        DefaultHandler(Message);
        return;
    }
    // WM_LBUTTONUP: a click when the press was on a control and the release is inside it.
    TControl* pressed = pressed_;
    pressed_ = nullptr;
    if (GetCapture() == WindowHandle())
        ReleaseCapture();
    DefaultHandler(Message);
    if (!pressed)
        return;
    const RECT client = ClientArea();
    const TRect area = pressed == this ? TRect{client.left, client.top, client.right, client.bottom}
                                       : pressed->BoundsRect();
    // Last: the handler may close or destroy the form.
    if (Contains(area, point))
        pressed->Click();
}

void TWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: MouseMessage(Message); return;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(Message.LParam) != WindowHandle())
            pressed_ = nullptr;
        break;
    case WM_CANCELMODE:
        pressed_ = nullptr; // DefWindowProc lets the capture go
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WORD key = WORD(Message.WParam);
        KeyDown(key, KeyboardShiftState(Message.LParam));
        // The key's default handling (for a system key: Alt+F4, the menu keys) follows unless
        // a handler took the key.
        if (key != 0)
            DefaultHandler(Message);
        return;
    }
    case WM_ERASEBKGND:
        Message.Result = 1; // WM_PAINT paints every pixel
        return;
    case WM_PAINT: {
        const TPaintDC paint(WindowHandle());
        if (paint.get())
            PaintHandler(paint.get(), paint.Update());
        return;
    }
    case WM_PRINTCLIENT: PaintHandler(reinterpret_cast<HDC>(Message.WParam), ClientArea()); return;
    case WM_WINDOWPOSCHANGING:
        // Someone moves or shows the window before it has the bounds held for it: what the change
        // leaves as it is takes them, as if they had gone at once. "While this message is being
        // processed, modifying any of the values in WINDOWPOS affects the window's new size,
        // position, or place in the Z order" (WM_WINDOWPOSCHANGING).
        if (boundsHeld_) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
            if (pos->flags & SWP_NOMOVE) {
                pos->x = left_;
                pos->y = top_;
            }
            if (pos->flags & SWP_NOSIZE) {
                pos->cx = width_;
                pos->cy = height_;
            }
            pos->flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
            boundsHeld_ = false;
        }
        break;
    case WM_WINDOWPOSCHANGED: {
        // The bounds follow the window whoever moved it.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(Message.LParam);
        if (!(pos->flags & SWP_NOMOVE)) {
            left_ = pos->x;
            top_ = pos->y;
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            width_ = pos->cx;
            height_ = pos->cy;
        }
        // Shown without WM_WINDOWPOSCHANGING (SWP_NOSENDCHANGING): the rest of the bounds now.
        if (pos->flags & SWP_SHOWWINDOW)
            GiveHeldBounds();
        break;
    }
    case WM_NCDESTROY:
        // A window made again is made with the bounds, and nobody has its handle yet.
        handleTaken_ = false;
        boundsHeld_ = false;
        break;
    }
    TNativeWindow::WndProc(Message);
}

TShiftState KeyboardShiftState(LPARAM KeyData)
{
    const auto held = [](int key) { return GetKeyState(key) < 0 || GetAsyncKeyState(key) < 0; };
    TShiftState shift;
    if (held(VK_SHIFT))
        shift << ssShift;
    if (held(VK_CONTROL))
        shift << ssCtrl;
    // Bit 29 of a key message: Alt was down when the key went down.
    if ((KeyData & (LPARAM(1) << 29)) || held(VK_MENU))
        shift << ssAlt;
    return shift;
}
