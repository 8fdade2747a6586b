// Forms and the application over Win32: the form's window, the application's window and message
// loop, and the process's start and end.
#include "Forms.h"

#include "ErrorBox.h"
#include "FormLayout.h"
#include "FormResource.h"
#include "WideStrUtils_win.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

namespace {

// The shutdown that Run registers for the process's exit: the forms leave the screen, then they
// are destroyed with their windows. The application window goes later, with Application.
void DoneApplication()
{
    if (!Application)
        return;
    ShowOwnedPopups(Application->Handle(), FALSE);
    Application->DestroyComponents();
}

void FreeApplication()
{
    TApplication* application = Application;
    delete application;
    Application = nullptr;
}

// The end of a process whose Application could not be made: for want of memory, or because
// Windows refused its window (RegisterClassEx or CreateWindowEx fails when the desktop's heap is
// exhausted). No entry point could report it, so the error box does, with Message, under the
// title that the application window would have had (the executable's file name without its
// extension; the system's caption when even that does not fit), and the process ends as after
// the entry point's box, with exit code 0.
[[noreturn]] void EndWithoutApplication(const char* Message)
{
    TBoxText title;
    ShowErrorBox(nullptr, Message, ModuleTitle(title));
    std::exit(0);
}

// Where the window procedure sends the exceptions it stops (Controls.h): the application's report.
// Before Application is set, and once it has been freed, they are dropped.
void ReportWindowException(TObject* Sender) noexcept
{
    if (Application)
        Application->HandleException(Sender);
}

// Application and its window exist before WinMain runs. The exit procedures run in the reverse
// order of their registration, so the shutdown that Run registers later runs before this one.
// While the constructor runs, Application is still null (zero before any start-up code runs).
TApplication* StartApplication()
{
    // A drive that is not ready (a card reader without a card, an empty optical drive, a failing
    // disk) makes Windows show its own critical-error box, unless the process's error mode says
    // that the process takes such errors itself: then the open fails, and the program's own box
    // says so. The mode is inherited from whoever started the program; its other bits are kept.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS);
    TApplication* application = nullptr;
    try {
        application = new TApplication(nullptr);
    } catch (const std::bad_alloc&) {
        EndWithoutApplication(OutOfMemory().what());
    } catch (const Exception& e) {
        EndWithoutApplication(e.what());
    }
    std::atexit(&FreeApplication);
    return application;
}

} // namespace

TApplication* Application = StartApplication();

// ---- TForm

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) { visible_ = false; }

TForm::~TForm()
{
    if (Application)
        Application->FormDestroying(this);
    DestroyHandle();
    DestroyComponents();
}

void TForm::SetCaption(const std::string& Value)
{
    caption_ = Value;
    if (HandleAllocated())
        SetWindowTextW(WindowHandle(), WideChars(UTF8Decode(caption_)));
}

void TForm::SetVisible(bool Value)
{
    visible_ = Value;
    if (Value)
        ShowWindow(Handle(), SW_SHOWNORMAL);
    else if (HandleAllocated())
        ShowWindow(WindowHandle(), SW_HIDE);
}

void TForm::Close()
{
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else
        Hide();
}

bool TForm::DialogKey(WORD Key, TShiftState Shift)
{
    // Tab would move the focus to the next control. A form with none to move it to takes the
    // key all the same.
    return Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
}

void TForm::CreateParams(TCreateParams& Params)
{
    Params.WinClassName = className_;
    Params.Caption = caption_;
    // No frame, no caption bar, no system menu: the client area is the whole window. Owned by
    // the application window, so the form has no taskbar entry of its own.
    Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    Params.X = left_;
    Params.Y = top_;
    Params.Width = width_;
    Params.Height = height_;
    Params.WndParent = Application ? Application->Handle() : nullptr;
}

void TForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_CLOSE) {
        Close();
        return;
    }
    TWinControl::WndProc(Message);
}

void TForm::AfterConstruction(const TPublishedClass& Class)
{
    className_ = Class.ClassName;
    ReadForm(this, Class, LoadFormResource(Class.ClassName));
    // Hidden, at the place and size the layout gave; its handle is not taken, so the set-up's
    // moves are held until it is (SetBounds).
    CreateHandle();
    if (OnCreate) {
        try {
            OnCreate(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
}

void TForm::ReadProperty(TFormReader& Reader, const TFormProperty& Property)
{
    const std::string& name = Property.Name;
    if (name == "BorderStyle") {
        if (Reader.Ident(Property) != "bsNone")
            Reader.Error(Property, "only bsNone is supported");
    } else if (name == "Caption") {
        SetCaption(Reader.String(Property));
    } else if (name == "ClientWidth") {
        SetClientWidth(Reader.Integer(Property));
    } else if (name == "ClientHeight") {
        SetClientHeight(Reader.Integer(Property));
    } else if (name == "Color") {
        SetColor(Reader.Color(Property));
    } else if (name == "Font.Charset") {
        font_.Charset = Reader.Charset(Property);
    } else if (name == "Font.Color") {
        font_.Color = Reader.Color(Property);
    } else if (name == "Font.Height") {
        font_.Height = Reader.Integer(Property);
    } else if (name == "Font.Name") {
        font_.Name = Reader.String(Property);
    } else if (name == "Font.Style") {
        static const char* const styles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        unsigned style = 0;
        for (const std::string& item : Reader.Set(Property)) {
            const auto* found = std::find(std::begin(styles), std::end(styles), item);
            if (found == std::end(styles))
                Reader.Error(Property, "unknown font style " + item);
            style |= 1u << unsigned(found - std::begin(styles));
        }
        font_.Style = style;
    } else if (name == "OnCreate") {
        OnCreate = Reader.NotifyEvent(Property);
    } else if (name == "OnKeyDown") {
        OnKeyDown = Reader.KeyEvent(Property);
    } else if (name == "PixelsPerInch") {
        pixelsPerInch_ = Reader.Integer(Property);
    } else if (name == "TextHeight") {
        textHeight_ = Reader.Integer(Property);
    } else {
        TWinControl::ReadProperty(Reader, Property);
    }
}

// ---- TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), TNativeWindow(this)
{
    SetExceptionHandler(&ReportWindowException);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    icon_ = LoadIconA(instance, "MAINICON");
    if (!icon_)
        icon_ = LoadIconA(nullptr, IDI_APPLICATION);
    // The taskbar entry shows the icon of the window's class; setting it on the window as well
    // (WM_SETICON) would show nothing more and cost the system the icon's work a second time.
    CreateHandle();
}

TApplication::~TApplication()
{
    DestroyComponents(); // the forms first: their windows are owned by this one
    DestroyHandle();
}

void TApplication::CreateParams(TCreateParams& Params)
{
    Params.WinClassName = "TApplication";
    Params.ClassIcon = icon_;
    TBoxText title;
    const wchar_t* name = ModuleTitle(title);
    Params.Caption = name ? UTF8Encode(reinterpret_cast<const char16_t*>(name)) : std::string();
    // A visible window with a caption but no size: the program's taskbar entry, which nobody
    // sees on the screen itself.
    Params.Style =
        WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    Params.X = GetSystemMetrics(SM_CXSCREEN) / 2;
    Params.Y = GetSystemMetrics(SM_CYSCREEN) / 2;
    Params.Width = 0;
    Params.Height = 0;
}

void TApplication::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CLOSE:
        // The taskbar entry's Close, or a request to end from outside: end as the main form's
        // close does, not by destroying this window.
        if (mainForm_)
            mainForm_->Close();
        return;
    case WM_QUERYENDSESSION:
        Message.Result = TRUE; // no form refuses to close
        return;
    case WM_ENDSESSION:
        // The session ends now: leave through the exit procedures, with exit code 0.
        if (Message.WParam)
            std::exit(0);
        return;
    }
    TNativeWindow::WndProc(Message);
}

std::string TApplication::Title() const
{
    std::u16string text(std::size_t(GetWindowTextLengthW(WindowHandle())) + 1, u'\0');
    text.resize(std::size_t(GetWindowTextW(WindowHandle(), WideChars(text), int(text.size()))));
    return UTF8Encode(text);
}

void TApplication::SetTitle(const std::string& Value)
try {
    SetWindowTextW(WindowHandle(), WideChars(UTF8Decode(Value)));
} catch (const std::bad_alloc&) {
    OutOfMemoryError();
}

void TApplication::Run()
try {
    if (!shutdownRegistered_) {
        std::atexit(&DoneApplication);
        shutdownRegistered_ = true;
    }
    if (!mainForm_)
        return;
    mainForm_->SetVisible(true);
    // GetMessage waits without using the processor until a message comes. (It fails only for
    // arguments that are never given here.)
    MSG msg{};
    while (!terminated_ && GetMessageW(&msg, nullptr, 0, 0) != -1)
        ProcessMessage(msg);
} catch (const std::bad_alloc&) {
    OutOfMemoryError();
}

void TApplication::ProcessMessages()
{
    MSG msg{};
    while (!terminated_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ProcessMessage(msg);
}

void TApplication::ProcessMessage(MSG& Msg)
{
    if (Msg.message == WM_QUIT) {
        terminated_ = true;
        return;
    }
    if (!IsDialogKeyMessage(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageW(&Msg);
    }
}

bool TApplication::IsDialogKeyMessage(const MSG& Msg) const
{
    // A key is offered only while nobody holds the mouse capture: during a press on the form the
    // form has every key.
    if ((Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN) || GetCapture() != nullptr)
        return false;
    TControl* control = dynamic_cast<TWinControl*>(TNativeWindow::FromHandle(Msg.hwnd));
    while (control && control->Parent())
        control = control->Parent();
    auto* form = dynamic_cast<TForm*>(control);
    return form && form->DialogKey(WORD(Msg.wParam), KeyboardShiftState(Msg.lParam));
}

void TApplication::ShowException(Exception* E)
{
    TBoxText caption;
    const std::size_t room = caption.Reserve(std::size_t(GetWindowTextLengthW(WindowHandle())) + 1);
    caption.Data()[0] = L'\0';
    GetWindowTextW(WindowHandle(), caption.Data(), int(room));
    ShowErrorBox(WindowHandle(), E->what(), caption.Data());
}

void TApplication::HandleException(TObject* /*Sender*/) noexcept
{
    try {
        if (const HWND captured = GetCapture())
            SendMessageA(captured, WM_CANCELMODE, 0, 0);
        try {
            throw;
        } catch (const EAbort&) {
        } catch (Exception& e) {
            ShowException(&e);
        } catch (const std::bad_alloc&) {
            EOutOfMemory shown = OutOfMemory();
            ShowException(&shown);
        } catch (const std::exception& e) {
            Exception shown(e.what());
            ShowException(&shown);
        } catch (...) {
            Exception shown("Unknown exception");
            ShowException(&shown);
        }
    } catch (...) {
        // The report itself failed (no memory for the text of an exception of another kind):
        // nothing is left that could say so.
    }
}

void TApplication::FormDestroying(TForm* Form)
{
    if (mainForm_ == Form)
        mainForm_ = nullptr;
}
