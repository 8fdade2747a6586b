// Forms and the application: the form with its layout and its events, the application object with
// its window, its message loop and its error box. A Win32 unit.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "FormLayout.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <windows.h>

#include <new>
#include <string>

// The one kind of border this class library makes: none. The window is all client area.
enum TFormBorderStyle { bsNone };

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// The form's font as its layout stores it. The form draws no text, so the font is only kept.
struct TFont {
    int Charset = DEFAULT_CHARSET;
    TColor Color = TColor(0x80000008); // clWindowText
    int Height = 0;
    std::string Name;
    unsigned Style = 0; // bits 1 << TFontStyle
};

// A form: a borderless pop-up window owned by the application window, hidden until it is shown.
// A form class derived from this one publishes its names (a static TPublishedClass Published)
// and is created by Application->CreateForm or MakeForm, which apply its form resource.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& Value);
    // Stored by the layout (ReadProperty takes bsNone and refuses any other), so always bsNone.
    TFormBorderStyle BorderStyle() const { return bsNone; }
    // Without a border the client area is the whole window.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int Value) { SetWidth(Value); }
    void SetClientHeight(int Value) { SetHeight(Value); }
    TFont* Font() { return &font_; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    int TextHeight() const { return textHeight_; }

    // True shows the window with SW_SHOWNORMAL, which also activates it; false hides it.
    void SetVisible(bool Value) override;
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // Closing the main form ends the application's message loop (the form stays on the screen);
    // any other form is hidden. There is no OnCloseQuery or OnClose to refuse or change it.
    void Close();

    // Offered every key-down before it is dispatched, while no window holds the mouse capture:
    // true when the form takes the key as a dialog key, which is then not dispatched. Tab and
    // Shift+Tab, without Ctrl or Alt, would move the focus to the next control.
    virtual bool DialogKey(WORD Key, TShiftState Shift);

    // Fired as the last act of the form's creation. An exception from the handler is reported
    // by Application->HandleException and the creation completes all the same.
    TNotifyEvent OnCreate;

    void ReadProperty(TFormReader& Reader, const TFormProperty& Property) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

private:
    template <class T>
    friend T* MakeForm(TComponent* Owner, T*& Reference);
    // The rest of the creation, once the constructors have run: applies the form resource of
    // the class, makes the window (hidden), fires OnCreate.
    void AfterConstruction(const TPublishedClass& Class);

    std::string className_ = "TForm"; // also the window class
    std::string caption_;
    TFont font_;
    int pixelsPerInch_ = 96;
    int textHeight_ = 0;
};

// Creates a form of class T owned by Owner. Reference holds the new object's address from before
// its constructor runs, so that handlers running inside the creation (OnCreate) find the form
// through it. If the creation fails, Reference is emptied again and the exception goes on, an
// allocation failure as EOutOfMemory.
template <class T>
T* MakeForm(TComponent* Owner, T*& Reference)
try {
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    T* form = nullptr;
    try {
        form = ::new (memory) T(Owner);
    } catch (...) {
        Reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    try {
        form->AfterConstruction(T::Published);
    } catch (...) {
        Reference = nullptr;
        delete form;
        throw;
    }
    return form;
} catch (const std::bad_alloc&) {
    OutOfMemoryError();
}

// The application: its window (the program's taskbar entry, titled with Title, owner of every
// form and of the error boxes), its forms, the message loop and the error report. An allocation
// failure leaves the calls of the program's entry point (SetTitle, CreateForm, Run) as
// EOutOfMemory, which the entry point's handler of Exception takes.
class TApplication : public TComponent, private TNativeWindow {
public:
    // Makes and shows the application window, titled with the executable's name for now.
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Runs the initialisation hook, of which this library has none.
    void Initialize() {}

    // The text of the application window.
    std::string Title() const;
    void SetTitle(const std::string& Value);

    HWND Handle() const { return WindowHandle(); }
    // Null until the first form has been created, then that form.
    TForm* MainForm() const { return mainForm_; }

    template <class T>
    void CreateForm(T*& Reference)
    {
        T* form = MakeForm<T>(this, Reference);
        if (!mainForm_) {
            form->Handle();
            mainForm_ = form;
        }
    }

    // Registers the shutdown for the process's exit, shows the main form and runs the message
    // loop until the quit message. Returns at once when there is no main form.
    void Run();
    // Dispatches the messages that are waiting, as the loop does, and returns.
    void ProcessMessages();
    // Posts the quit message.
    void Terminate() { PostQuitMessage(0); }

    // The error box: the message followed by ".", captioned with the title, a stop icon and OK,
    // owned by the application window. The thread's other windows take no input while it is up.
    // It needs no memory from operator new (a long message is cut when there is none), so it
    // also reports that the memory has run out.
    void ShowException(Exception* E);
    // The report of the exception being handled; call it only inside a catch handler. Cancels a
    // mouse capture, stays silent for EAbort, otherwise shows the error box: an allocation
    // failure as EOutOfMemory, an exception of another kind with what() as its message. Never
    // raises.
    void HandleException(TObject* Sender) noexcept;

private:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    // Dispatches the message unless the form takes it as a dialog key; the quit message ends the
    // loop instead.
    void ProcessMessage(MSG& Msg);
    bool IsDialogKeyMessage(const MSG& Msg) const;

    friend class TForm;
    void FormDestroying(TForm* Form);

    HICON icon_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool shutdownRegistered_ = false;
};

// Made, with its window, before WinMain runs; destroyed when the process exits.
extern TApplication* Application;
