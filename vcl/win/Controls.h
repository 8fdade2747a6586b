// Controls: the native window behind an object, the control with its bounds and its click, the
// graphic control that draws on its parent's window, and the windowed control that hosts them.
// A Win32 unit.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <windows.h>

#include <string>
#include <vector>

class TWinControl;
class TFormReader;
struct TFormProperty;

// One message as the window procedure got it; Result is what the procedure returns.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

// Everything that CreateWindowEx and the window class are given, filled in one place by the
// object's CreateParams.
struct TCreateParams {
    std::string WinClassName;
    HICON ClassIcon = nullptr;
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr; // the owner of a pop-up
};

// The native window of an object. Every window of the class library is made here and has the one
// window procedure of the library, which finds the object (given to CreateWindowEx, kept in
// GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY) and hands it the message. No exception leaves
// that procedure: one that leaves the object's WndProc goes to the exception handler.
class TNativeWindow {
public:
    TNativeWindow(const TNativeWindow&) = delete;
    TNativeWindow& operator=(const TNativeWindow&) = delete;

    bool HandleAllocated() const { return handle_ != nullptr; }

    // The object of a window made by the class library; null for any other window.
    static TNativeWindow* FromHandle(HWND Window);

    // What the window procedure hands an exception to: called inside the catch handler, so that
    // it can rethrow to learn the kind, with the object the window reports for (its Sender). The
    // application installs its report when it is made. With none installed the exception is
    // dropped all the same: no C++ exception may unwind through user32's frames, which called the
    // procedure.
    using TExceptionHandler = void (*)(TObject* Sender) noexcept;
    static TExceptionHandler ExceptionHandler() { return exceptionHandler_; }
    static void SetExceptionHandler(TExceptionHandler Handler) { exceptionHandler_ = Handler; }

protected:
    // Sender: what an exception from this window's messages is reported for.
    explicit TNativeWindow(TObject* Sender) : sender_(Sender) {}
    // The window must be gone by now: a derived class destroys it in its own destructor, while
    // its WndProc still exists. One that is left is cut off from the object first.
    virtual ~TNativeWindow();

    virtual void CreateParams(TCreateParams& Params) = 0;
    virtual void WndProc(TMessage& Message) { DefaultHandler(Message); }
    void DefaultHandler(TMessage& Message);

    void CreateHandle();  // raises Exception with the Win32 error when the window cannot be made
    void DestroyHandle(); // DestroyWindow; a no-op without a window
    HWND WindowHandle() const { return handle_; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);

    // Constant-initialised: null until the application installs its report, whatever order the
    // units start in.
    static inline TExceptionHandler exceptionHandler_ = nullptr;
    TObject* sender_;
    HWND handle_ = nullptr;
};

// A control: a place in its parent's client area (or, for a form, on the screen) that can be
// clicked. Left/Top/Width/Height read back what was last set.
class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner) : TComponent(AOwner) {}
    ~TControl() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* AParent);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);

    // Raised by a left-button press on the control followed by the release inside it.
    TNotifyEvent OnClick;

    // One stored property of a form layout: Left, Top, Width, Height, OnClick here; a derived
    // class takes its own and passes the rest on. An unknown name is the reader's error.
    virtual void ReadProperty(TFormReader& Reader, const TFormProperty& Property);

protected:
    virtual void Click();
    // Repaints the part of the parent's window that the rectangle covers, when the window exists
    // and is visible.
    void Invalidate(const TRect& Rect);

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;

private:
    friend class TWinControl;
    TWinControl* parent_ = nullptr;
};

// A control without a window: it draws on its parent's window and the parent hands it the mouse
// input over its rectangle.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;

    // Draws the control onto its parent's DC, in the parent's client coordinates, with the DC
    // clipped to the control's bounds.
    virtual void Paint(HDC DC) = 0;
    // The part of the parent's client area that Paint covers completely, so that the parent
    // leaves it alone; false when it covers nothing for certain.
    virtual bool OpaqueRect(TRect& Rect) const = 0;
};

// A control with a window of its own, which hosts graphic controls: it paints them, fills the
// rest with Color, and passes them the mouse input over their rectangles.
class TWinControl : public TControl, public TNativeWindow {
public:
    explicit TWinControl(TComponent* AOwner) : TControl(AOwner), TNativeWindow(this) {}
    ~TWinControl() override;

    // The window, made first when there is none. Whoever takes it may read the window's
    // rectangle or move it, so bounds held for it are given to it first (SetBounds), and every
    // later SetBounds moves it at once.
    HWND Handle();
    using TNativeWindow::HandleAllocated;

    // Moves the window at once when it is shown or its handle has been taken. A hidden window
    // whose handle nobody has taken keeps its place until the handle is taken, the window is
    // shown or moved by anyone, or the library reads its client area: then it gets the bounds
    // last set in one move. Left, Top, Width and Height read them back at once either way.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TColor Color() const { return color_; }
    void SetColor(TColor Value);

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int Index) const { return controls_.at(std::size_t(Index)); }

    // WM_KEYDOWN and WM_SYSKEYDOWN. The key's default handling follows unless a handler set Key
    // to 0.
    TKeyEvent OnKeyDown;

protected:
    void WndProc(TMessage& Message) override;
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    // Fills what no graphic control covers with Color, then paints the controls.
    void PaintHandler(HDC DC, const RECT& Update);

private:
    friend class TControl;
    // Gives the window the bounds held for it, if any.
    void GiveHeldBounds();
    // The client area, once the window has the bounds held for it.
    RECT ClientArea();
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    // The topmost visible graphic control at the client point, or null.
    TControl* ControlAtPos(POINT Point) const;
    void MouseMessage(TMessage& Message);

    std::vector<TControl*> controls_; // in the order they were put in, the last one on top
    TControl* pressed_ = nullptr;     // the target of the left press, until the release
    TColor color_ = clBtnFace;
    // Set by Handle(): someone outside the object may hold the window now.
    bool handleTaken_ = false;
    // Left/Top/Width/Height differ from the window's rectangle: SetBounds has not given them yet.
    bool boundsHeld_ = false;
};

// The modifier keys of a key message: held on the keyboard now, or held when the key went down.
// The thread's key state alone misses a modifier that was held before the program started; the
// keyboard's present state alone misses one let go since the key went down.
TShiftState KeyboardShiftState(LPARAM KeyData);
