// Forms and the application: how a form is created, its window, geometry and events, the
// application window, the error box, and what happens to an exception from a window's handler.
#include "WinTest.h"
#include "RowName.h"

#include "ExtCtrls.h"
#include "ImportPatch_win.h"
#include "Forms.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using wintest::TBoxCatcher;

namespace {

// A form with a layout of its own (resource TCREATIONFORM, CreationForm.dfm) that notes what its
// creation looked like from the inside.
class TCreationForm : public TForm {
public:
    TImage* Image1 = nullptr;
    void FormCreate(TObject*)
    {
        if (WhenCreated)
            WhenCreated(this);
    }

    explicit TCreationForm(TComponent* Owner) : TForm(Owner)
    {
        ReferenceSetInConstructor = Watched && *Watched == this;
        if (ThrowInConstructor)
            throw Exception("constructor failed");
    }
    static const TPublishedClass Published;

    bool ReferenceSetInConstructor = false;
    static TCreationForm** Watched;
    static bool ThrowInConstructor;
    static std::function<void(TCreationForm*)> WhenCreated;
};

TCreationForm** TCreationForm::Watched = nullptr;
bool TCreationForm::ThrowInConstructor = false;
std::function<void(TCreationForm*)> TCreationForm::WhenCreated;

const TPublishedClass TCreationForm::Published = {
    "TCreationForm",
    {PublishedField<&TCreationForm::Image1>("Image1")},
    {PublishedMethod<&TCreationForm::FormCreate>("FormCreate")},
};

// A form class whose layout the program does not hold.
class TNoLayoutForm : public TForm {
public:
    using TForm::TForm;
    static const TPublishedClass Published;
};
const TPublishedClass TNoLayoutForm::Published = {"TNoLayoutForm", {}, {}};

RECT WindowRect(HWND Window)
{
    RECT r{};
    GetWindowRect(Window, &r);
    return r;
}

RECT BoundsOf(const TControl& Control)
{
    const TRect b = Control.BoundsRect();
    return {b.Left, b.Top, b.Right, b.Bottom};
}

::testing::AssertionResult Is(const RECT& Actual, const RECT& Expected)
{
    const auto text = [](const RECT& r) {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" +
               std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
    };
    if (EqualRect(&Actual, &Expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text(Actual) << ", not " << text(Expected);
}

class FormCreation : public ::testing::Test {
protected:
    void TearDown() override
    {
        TCreationForm::Watched = nullptr;
        TCreationForm::ThrowInConstructor = false;
        TCreationForm::WhenCreated = nullptr;
    }
};

TEST_F(FormCreation, TheReferenceHoldsTheFormBeforeItsConstructorRunsAndOnCreateComesLast)
{
    TCreationForm* reference = nullptr;
    TCreationForm::Watched = &reference;
    struct {
        int Calls = 0;
        TCreationForm* Reference = nullptr;
        TImage* Image = nullptr;
        bool Visible = true;
        RECT Rect{};
        HWND Owner = nullptr;
    } seen;
    TCreationForm::WhenCreated = [&](TCreationForm* form) {
        ++seen.Calls;
        seen.Reference = reference;
        seen.Image = form->Image1;
        seen.Visible = IsWindowVisible(form->Handle()) != FALSE;
        GetWindowRect(form->Handle(), &seen.Rect);
        seen.Owner = GetWindow(form->Handle(), GW_OWNER);
    };

    std::unique_ptr<TCreationForm> form(MakeForm<TCreationForm>(Application, reference));

    EXPECT_EQ(reference, form.get());
    EXPECT_TRUE(form->ReferenceSetInConstructor);
    EXPECT_EQ(form->Owner(), Application);
    ASSERT_EQ(seen.Calls, 1);
    EXPECT_EQ(seen.Reference, form.get());
    EXPECT_NE(seen.Image, nullptr) << "the layout is applied before OnCreate";
    // The window exists by OnCreate: hidden, at the stored place and size, owned by the
    // application window.
    EXPECT_FALSE(seen.Visible);
    EXPECT_EQ(seen.Rect.left, 30);
    EXPECT_EQ(seen.Rect.top, 40);
    EXPECT_EQ(seen.Rect.right, 30 + 200);
    EXPECT_EQ(seen.Rect.bottom, 40 + 100);
    EXPECT_EQ(seen.Owner, Application->Handle());
    EXPECT_FALSE(form->Visible());
    char className[64] = "";
    GetClassNameA(form->Handle(), className, 64);
    EXPECT_STREQ(className, "TCreationForm");
    char caption[64] = "";
    GetWindowTextA(form->Handle(), caption, 64);
    EXPECT_STREQ(caption, "Creation");
}

// A creation that fails, in the form's constructor or for want of its layout: the exception goes
// on, the reference is empty again, and the application owns nothing more, not even a window.
TEST_F(FormCreation, AFailedCreationEmptiesTheReferenceAgainAndLeavesNothing)
{
    TCreationForm* creationForm = nullptr;
    TNoLayoutForm* noLayoutForm = nullptr;
    const struct {
        const char* Name;
        std::function<void()> Create;
        void* const* Reference;
        std::string Message;
        bool ResNotFound;
        const char* WindowClass;
    } rows[] = {
        {"a constructor that throws",
         [&] {
             TCreationForm::Watched = &creationForm;
             TCreationForm::ThrowInConstructor = true;
             MakeForm<TCreationForm>(Application, creationForm);
         },
         reinterpret_cast<void* const*>(&creationForm), "constructor failed", false,
         "TCreationForm"},
        {"no layout", [&] { MakeForm<TNoLayoutForm>(Application, noLayoutForm); },
         reinterpret_cast<void* const*>(&noLayoutForm), "TNoLayoutForm ﾘｿｰｽが見つかりません", true,
         "TNoLayoutForm"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const int components = Application->ComponentCount();
        try {
            row.Create();
            ADD_FAILURE() << "the creation succeeded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), row.Message);
            EXPECT_EQ(dynamic_cast<const EResNotFound*>(&e) != nullptr, row.ResNotFound);
        }
        EXPECT_EQ(*row.Reference, nullptr);
        EXPECT_EQ(Application->ComponentCount(), components);
        EXPECT_EQ(FindWindowA(row.WindowClass, nullptr), nullptr);
    }
}

// The form has its window afterwards, hidden, where the handler left it before it failed.
TEST_F(FormCreation, AnExceptionFromOnCreateIsReportedAndTheCreationCompletes)
{
    TCreationForm::WhenCreated = [](TCreationForm* form) {
        form->SetLeft(0);
        form->SetTop(0);
        form->SetWidth(640);
        throw EInvalidOperation("set-up failed");
    };
    TBoxCatcher boxes;
    TCreationForm* reference = nullptr;
    std::unique_ptr<TCreationForm> form(MakeForm<TCreationForm>(Application, reference));
    EXPECT_EQ(reference, form.get());
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, L"set-up failed.");
    ASSERT_TRUE(form->HandleAllocated());
    EXPECT_TRUE(Is(WindowRect(form->Handle()), RECT{0, 0, 640, 100}));
    EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

// The only test that makes a main form: it is destroyed at the end, which empties MainForm.
TEST_F(FormCreation, TheFirstFormCreatedBecomesTheMainFormOnceCreatedAndClosingItPostsQuit)
{
    ASSERT_EQ(Application->MainForm(), nullptr);
    TForm* mainFormDuringCreate = reinterpret_cast<TForm*>(1);
    TCreationForm::WhenCreated = [&](TCreationForm*) {
        mainFormDuringCreate = Application->MainForm();
    };
    TCreationForm* reference = nullptr;
    Application->CreateForm<TCreationForm>(reference);
    std::unique_ptr<TCreationForm> form(reference);
    EXPECT_EQ(mainFormDuringCreate, nullptr);
    EXPECT_EQ(Application->MainForm(), form.get());

    MSG msg;
    // Closing the main form ends the loop and leaves the form on the screen.
    form->Show();
    form->Close();
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    // So does a close request to the application window, which stays.
    SendMessageW(Application->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(Application->Handle()));

    form.reset();
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Form, BoundsMoveTheWindowAtOnceAndReadBack)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(190, 109, 427, 273);
    const HWND window = form->Handle();
    EXPECT_EQ(WindowRect(window).left, 190);
    EXPECT_EQ(WindowRect(window).bottom, 109 + 273);
    form->SetLeft(0);
    EXPECT_EQ(form->Left(), 0);
    EXPECT_EQ(WindowRect(window).left, 0);
    form->SetTop(form->Left());
    EXPECT_EQ(WindowRect(window).top, 0);
    form->SetWidth(1024);
    EXPECT_EQ(form->Width(), 1024);
    EXPECT_EQ(WindowRect(window).right, 1024);
    form->SetHeight(768);
    EXPECT_EQ(form->Height(), 768);
    EXPECT_EQ(WindowRect(window).bottom, 768);
    EXPECT_FALSE(IsWindowVisible(window)) << "moving does not show the window";
    // Moved from outside, the form follows its window.
    SetWindowPos(window, nullptr, 5, 6, 70, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(form->Left(), 5);
    EXPECT_EQ(form->Top(), 6);
    EXPECT_EQ(form->Width(), 70);
    EXPECT_EQ(form->Height(), 80);
}

// While it lives, counts the moves and resizes of one window of this thread, as the window's
// WM_WINDOWPOSCHANGED tells them.
class TMoveCounter {
public:
    explicit TMoveCounter(HWND Window)
    {
        window_ = Window;
        moves_ = 0;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &Hook, nullptr, GetCurrentThreadId());
    }
    ~TMoveCounter() { UnhookWindowsHookEx(hook_); }
    TMoveCounter(const TMoveCounter&) = delete;
    TMoveCounter& operator=(const TMoveCounter&) = delete;
    int Moves() const { return moves_; }

private:
    static LRESULT CALLBACK Hook(int Code, WPARAM WParam, LPARAM LParam)
    {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(LParam);
        if (Code == HC_ACTION && call->hwnd == window_ && call->message == WM_WINDOWPOSCHANGED) {
            const UINT flags = reinterpret_cast<const WINDOWPOS*>(call->lParam)->flags;
            if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
                ++moves_;
        }
        return CallNextHookEx(nullptr, Code, WParam, LParam);
    }
    static inline HWND window_ = nullptr;
    static inline int moves_ = 0;
    HHOOK hook_;
};

// A form made as the application makes one, its window hidden at the layout's place, (30, 40)
// 200 x 100, and its handle taken by nobody; the window found as another program would find it,
// since Handle() would count as taking it.
struct THeldFixture {
    TCreationForm* Reference = nullptr;
    std::unique_ptr<TCreationForm> Form{MakeForm<TCreationForm>(Application, Reference)};
    HWND Window = FindWindowA("TCreationForm", nullptr);
};

constexpr RECT Stored{30, 40, 30 + 200, 40 + 100};
constexpr RECT HeldBoundsRect{0, 0, 640, 480};

struct THeldCase {
    const char* Name;
    void (*Tell)(THeldFixture& f); // what can tell where the window is
    RECT Rect;                     // then the window's rectangle, and the form's bounds
};

void PrintTo(const THeldCase& c, std::ostream* os) { *os << c.Name; }

class HeldBounds : public ::testing::TestWithParam<THeldCase> {};

// Moved as the set-up moves it, Left, Top, Width and Height one by one, the window keeps its place
// while nobody can tell, and then moves once.
TEST_P(HeldBounds, AHiddenWindowNobodyHoldsMovesOnceWhenSomeoneCanTell)
{
    THeldFixture f;
    ASSERT_NE(f.Window, nullptr);
    const TMoveCounter counter(f.Window);
    f.Form->SetLeft(0);
    f.Form->SetTop(f.Form->Left());
    f.Form->SetWidth(640);
    f.Form->SetHeight(480);
    EXPECT_TRUE(Is(BoundsOf(*f.Form), HeldBoundsRect)) << "the bounds read back at once";
    EXPECT_TRUE(Is(WindowRect(f.Window), Stored));
    EXPECT_EQ(counter.Moves(), 0);

    GetParam().Tell(f);
    EXPECT_TRUE(Is(WindowRect(f.Window), GetParam().Rect));
    EXPECT_EQ(counter.Moves(), 1);
    EXPECT_TRUE(Is(BoundsOf(*f.Form), GetParam().Rect)) << "the bounds follow the window";
}

INSTANTIATE_TEST_SUITE_P(
    Telling, HeldBounds,
    ::testing::Values(
        THeldCase{"HandleTaken", [](THeldFixture& f) { f.Form->Handle(); }, HeldBoundsRect},
        THeldCase{"ShownByAnother", [](THeldFixture& f) { ShowWindow(f.Window, SW_SHOWNA); },
                  HeldBoundsRect},
        THeldCase{"ShownWithoutWindowPosChanging",
                  [](THeldFixture& f) {
                      SetWindowPos(f.Window, nullptr, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                       SWP_SHOWWINDOW | SWP_NOSENDCHANGING);
                  },
                  HeldBoundsRect},
        // What another's move gives wins, as it comes after the bounds.
        THeldCase{"MovedByAnother",
                  [](THeldFixture& f) {
                      SetWindowPos(f.Window, nullptr, 7, 8, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                  },
                  RECT{7, 8, 7 + 640, 8 + 480}},
        THeldCase{"SizedByAnother",
                  [](THeldFixture& f) {
                      SetWindowPos(f.Window, nullptr, 0, 0, 300, 200,
                                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                  },
                  RECT{0, 0, 300, 200}},
        // A click is the form's when released inside its client area: the one it has been given.
        THeldCase{"ClickedWhereItWillBe",
                  [](THeldFixture& f) {
                      int clicks = 0;
                      f.Form->OnClick = [&](TObject*) { ++clicks; };
                      SendMessageW(f.Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 400));
                      SendMessageW(f.Window, WM_LBUTTONUP, 0, MAKELPARAM(500, 400));
                      f.Form->OnClick = nullptr;
                      EXPECT_EQ(clicks, 1);
                  },
                  HeldBoundsRect}),
    RowName());

TEST(HeldBoundsShown, AWindowShownMovesAtOnceWhoeverShowedIt)
{
    THeldFixture f;
    ASSERT_NE(f.Window, nullptr);
    ShowWindow(f.Window, SW_SHOWNA);
    f.Form->SetLeft(0);
    EXPECT_EQ(WindowRect(f.Window).left, 0);
    f.Form->SetHeight(50);
    EXPECT_EQ(WindowRect(f.Window).bottom, 40 + 50);
}

TEST(Form, IsABorderlessPopUpThatShowsAndAClosedFormOtherThanTheMainOneHides)
{
    auto form = std::make_unique<TForm>(Application);
    form->SetBounds(10, 10, 50, 40);
    const HWND window = form->Handle();
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, outer.right - outer.left);
    EXPECT_EQ(client.bottom, outer.bottom - outer.top);
    EXPECT_EQ(GetWindow(window, GW_OWNER), Application->Handle());

    form->Show();
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(IsWindowVisible(window));
    form->Close();
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(IsWindowVisible(window));
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(ApplicationWindow, IsAVisibleUnownedCaptionedWindowOfNoSizeTitledByTitle)
{
    const HWND window = Application->Handle();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
    EXPECT_EQ(GetParent(window), nullptr);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);

    // Before anyone sets it, the title is the executable's name.
    EXPECT_EQ(Application->Title(), "win_tests");
    Application->SetTitle("zandrel");
    EXPECT_EQ(Application->Title(), "zandrel");
    char text[64] = "";
    GetWindowTextA(window, text, 64);
    EXPECT_STREQ(text, "zandrel");
    Application->SetTitle("win_tests");
}

// The process's error mode around the class library's start-up. Before it, the mode that the
// program starting this one would hand down: a bit of its own, without SEM_FAILCRITICALERRORS.
// After it, the mode when the first window, Application's, is made: GoogleTest sets a mode of its
// own later, before the tests run. Made before every static object without a priority,
// Application among them.
struct TErrorModeAtStartUp {
    UINT Before = (GetErrorMode() & ~UINT(SEM_FAILCRITICALERRORS)) | SEM_NOOPENFILEERRORBOX;
    UINT After = 0;
    HHOOK Hook = nullptr;

    TErrorModeAtStartUp()
    {
        SetErrorMode(Before);
        Hook = SetWindowsHookExW(WH_CBT, &WindowMade, nullptr, GetCurrentThreadId());
    }
    static LRESULT CALLBACK WindowMade(int Code, WPARAM WParam, LPARAM LParam);
};
TErrorModeAtStartUp errorModeAtStartUp __attribute__((init_priority(101)));

LRESULT CALLBACK TErrorModeAtStartUp::WindowMade(int Code, WPARAM WParam, LPARAM LParam)
{
    if (Code == HCBT_CREATEWND && errorModeAtStartUp.Hook) {
        errorModeAtStartUp.After = GetErrorMode();
        UnhookWindowsHookEx(std::exchange(errorModeAtStartUp.Hook, nullptr));
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

TEST(ApplicationStartUp, LeavesCriticalErrorsToTheProcessAndKeepsTheRestOfTheErrorMode)
{
    ASSERT_EQ(errorModeAtStartUp.Hook, nullptr) << "no window was made at the start-up";
    EXPECT_EQ(errorModeAtStartUp.After, errorModeAtStartUp.Before | SEM_FAILCRITICALERRORS);
}

// The title goes to a Unicode window and comes back from it with every character, one beyond
// U+FFFF and an unpaired surrogate included; an 8-bit window would hold '?' in their places.
TEST(ApplicationWindow, KeepsEveryCharacterOfTheTitle)
{
    const HWND window = Application->Handle();
    EXPECT_TRUE(IsWindowUnicode(window));
    const std::string title = "Обои 壁紙 \xF0\x9F\x96\xBC \xED\xA0\x80";
    Application->SetTitle(title);
    wchar_t text[64] = L"";
    GetWindowTextW(window, text, 64);
    EXPECT_EQ(std::wstring(text), L"Обои 壁紙 \xD83D\xDDBC \xD800");
    EXPECT_EQ(Application->Title(), title);
    Application->SetTitle("win_tests");
}

struct TErrorText {
    const char* Name;
    const char* Message;
    const wchar_t* Shown;
};

void PrintTo(const TErrorText& c, std::ostream* os) { *os << c.Name; }

class ErrorBox : public ::testing::TestWithParam<TErrorText> {};

TEST_P(ErrorBox, ShowsTheMessageAndAPeriodUnderTheTitle)
{
    Application->SetTitle("zandrel");
    TBoxCatcher boxes;
    Exception e(GetParam().Message);
    Application->ShowException(&e);
    Application->SetTitle("win_tests");
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, GetParam().Shown);
    EXPECT_EQ(boxes.Boxes[0].Caption, L"zandrel");
    EXPECT_EQ(boxes.Boxes[0].Owner, Application->Handle());
}

template <class Text>
Text Repeated(const Text& Part, int Times)
{
    Text text;
    for (int i = 0; i < Times; ++i)
        text += Part;
    return text;
}

// Longer than the box keeps in place: its text comes from the heap.
const std::string LongMessage = Repeated<std::string>("ﾒﾓﾘ", 400);
const std::wstring LongShown = Repeated<std::wstring>(L"ﾒﾓﾘ", 400) + L".";

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBox,
                         ::testing::Values(TErrorText{"Plain", "abc", L"abc."},
                                           TErrorText{"EndingInAPeriod", "done.", L"done.."},
                                           TErrorText{"Empty", "", L"."},
                                           TErrorText{"Japanese", "ﾌｧｲﾙ Z:\\壁紙.bmp は開けません",
                                                      L"ﾌｧｲﾙ Z:\\壁紙.bmp は開けません."},
                                           TErrorText{"Long", LongMessage.c_str(),
                                                      LongShown.c_str()}),
                         RowName());

// This executable's import of MessageBoxW pointed at a recorder for the life of the object, which
// runs AtTheCall and then the real function. The box's own code disables its owner before it makes
// the box's window, so a hook on the box sees the owner disabled whoever disabled it: only the call
// itself shows the windows as the caller left them.
class TMessageBoxRecorder {
public:
    explicit TMessageBoxRecorder(std::function<void(HWND Owner)> AtTheCall)
        : atTheCall_(std::move(AtTheCall)),
          patch_("user32.dll", "MessageBoxW", reinterpret_cast<const void*>(&Record))
    {
        current_ = this;
    }
    ~TMessageBoxRecorder() { current_ = nullptr; }
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

    bool Installed() const { return patch_.Patched(); }

private:
    static int WINAPI Record(HWND Owner, LPCWSTR Text, LPCWSTR Caption, UINT Type)
    {
        current_->atTheCall_(Owner);
        return current_->patch_.Original<decltype(&MessageBoxW)>()(Owner, Text, Caption, Type);
    }

    static TMessageBoxRecorder* current_;
    std::function<void(HWND Owner)> atTheCall_;
    TImportPatch patch_;
};
TMessageBoxRecorder* TMessageBoxRecorder::current_ = nullptr;

// The thread's visible windows take no input while the box is up, and the window that was active
// is active again after it, in the order that keeps the activation in the program: the box's owner
// is left to the box, which disables it and enables it again before it goes, but only if it found
// it enabled; were the owner still disabled as the box went, Windows would activate another
// program's window (Wine activates the owner all the same). The other windows are disabled before
// the box and enabled again after it.
TEST(ErrorBoxWindows,
     TheOwnerIsLeftToTheBoxTheOtherVisibleWindowsTakeNoInputAndTheActiveOneComesBack)
{
    auto shown = std::make_unique<TForm>(Application);
    auto hidden = std::make_unique<TForm>(Application);
    auto disabled = std::make_unique<TForm>(Application);
    shown->SetBounds(0, 0, 40, 40);
    disabled->SetBounds(50, 0, 40, 40);
    hidden->Handle();
    disabled->Show();
    EnableWindow(disabled->Handle(), FALSE);
    // More than the box keeps in place; shown without activation, which takes Wine long.
    std::vector<std::unique_ptr<TForm>> many;
    for (int i = 0; i < 20; ++i) {
        many.push_back(std::make_unique<TForm>(Application));
        many.back()->SetBounds(100 + 10 * i, 0, 8, 8);
        ShowWindow(many.back()->Handle(), SW_SHOWNA);
    }
    shown->Show();
    SetActiveWindow(shown->Handle());
    ASSERT_EQ(GetActiveWindow(), shown->Handle());

    struct TEnabled {
        bool Shown = true, Application = true, Hidden = false, Disabled = true;
        long Many = -1;
    };
    const auto enabled = [&] {
        TEnabled e;
        e.Shown = IsWindowEnabled(shown->Handle()) != FALSE;
        e.Application = IsWindowEnabled(Application->Handle()) != FALSE;
        e.Hidden = IsWindowEnabled(hidden->Handle()) != FALSE;
        e.Disabled = IsWindowEnabled(disabled->Handle()) != FALSE;
        e.Many = long(std::count_if(many.begin(), many.end(), [](const std::unique_ptr<TForm>& f) {
            return IsWindowEnabled(f->Handle()) != FALSE;
        }));
        return e;
    };
    int calls = 0;
    HWND owner = nullptr;
    TEnabled atTheCall, whileUp;
    TMessageBoxRecorder recorder([&](HWND Owner) {
        ++calls;
        owner = Owner;
        atTheCall = enabled();
    });
    ASSERT_TRUE(recorder.Installed()) << "this executable imports no MessageBoxW from user32.dll";
    TBoxCatcher boxes;
    boxes.WhileShown = [&](HWND) { whileUp = enabled(); };
    Exception e("x");
    Application->ShowException(&e);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(owner, Application->Handle());

    EXPECT_TRUE(atTheCall.Application) << "the box's owner is disabled before the box is made";
    EXPECT_FALSE(atTheCall.Shown);
    EXPECT_EQ(atTheCall.Many, 0);
    EXPECT_TRUE(atTheCall.Hidden) << "a hidden window is left alone";
    EXPECT_FALSE(atTheCall.Disabled);

    EXPECT_FALSE(whileUp.Application) << "the box disables its owner";
    EXPECT_FALSE(whileUp.Shown);
    EXPECT_EQ(whileUp.Many, 0);
    EXPECT_TRUE(whileUp.Hidden);
    EXPECT_FALSE(whileUp.Disabled);

    const TEnabled after = enabled();
    EXPECT_TRUE(after.Application);
    EXPECT_TRUE(after.Shown);
    EXPECT_EQ(after.Many, long(many.size()));
    EXPECT_TRUE(after.Hidden);
    EXPECT_FALSE(after.Disabled) << "a window disabled before stays so";
    EXPECT_EQ(GetActiveWindow(), shown->Handle());
}

// A form 200 × 100 with a 40 × 30 image at (50, 20), its window hidden: input is sent to it.
struct TClickFixture {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TImage* Image = new TImage(Form.get());
    std::string Clicks;

    TClickFixture()
    {
        Form->SetName("Form");
        Image->SetName("Image");
        Image->SetParent(Form.get());
        Image->SetBounds(50, 20, 40, 30);
        Form->SetBounds(0, 0, 200, 100);
        Form->OnClick = [this](TObject* Sender) { Note(Sender); };
        Image->OnClick = [this](TObject* Sender) { Note(Sender); };
        Form->Handle();
    }
    void Note(TObject* Sender) { Clicks += dynamic_cast<TComponent*>(Sender)->Name() + " "; }
    void Send(UINT Msg, int X, int Y)
    {
        SendMessageW(Form->Handle(), Msg, Msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(X, Y));
    }
};

struct TMouseInput {
    UINT Msg;
    int X, Y;
};

struct TClickCase {
    const char* Name;
    std::vector<TMouseInput> Input;
    const char* Clicks;
    bool ImageHidden = false;
};

void PrintTo(const TClickCase& c, std::ostream* os) { *os << c.Name; }

class Click : public ::testing::TestWithParam<TClickCase> {};

TEST_P(Click, FollowsALeftPressOnAControlAndTheReleaseInsideIt)
{
    TClickFixture f;
    f.Image->SetVisible(!GetParam().ImageHidden);
    for (const TMouseInput& input : GetParam().Input) {
        f.Send(input.Msg, input.X, input.Y);
        if (input.Msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(GetCapture(), f.Form->Handle()) << "the press captures the mouse";
        }
    }
    EXPECT_EQ(f.Clicks, GetParam().Clicks);
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, Click,
    ::testing::Values(
        TClickCase{"OnTheImage", {{WM_LBUTTONDOWN, 60, 30}, {WM_LBUTTONUP, 89, 49}}, "Image "},
        TClickCase{
            "OnTheImageReleasedBesideIt", {{WM_LBUTTONDOWN, 60, 30}, {WM_LBUTTONUP, 90, 30}}, ""},
        TClickCase{"BesideTheImage", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 199, 99}}, "Form "},
        TClickCase{"BesideTheImageReleasedOnIt",
                   {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, 60, 30}},
                   "Form "},
        TClickCase{
            "ReleasedOutsideTheWindow", {{WM_LBUTTONDOWN, 10, 10}, {WM_LBUTTONUP, -5, 300}}, ""},
        TClickCase{"ReleaseWithoutAPress", {{WM_LBUTTONUP, 60, 30}}, ""},
        TClickCase{"RightButton", {{WM_RBUTTONDOWN, 60, 30}, {WM_RBUTTONUP, 60, 30}}, ""},
        TClickCase{"MiddleButton", {{WM_MBUTTONDOWN, 10, 10}, {WM_MBUTTONUP, 10, 10}}, ""},
        TClickCase{"TwoInARow",
                   {{WM_LBUTTONDOWN, 60, 30},
                    {WM_LBUTTONUP, 60, 30},
                    {WM_LBUTTONDOWN, 60, 30},
                    {WM_LBUTTONUP, 60, 30}},
                   "Image Image "},
        TClickCase{
            "OnAHiddenImage", {{WM_LBUTTONDOWN, 60, 30}, {WM_LBUTTONUP, 60, 30}}, "Form ", true}),
    RowName());

// Sets the thread's view of the modifier keys for the life of the object.
class TThreadModifiers {
public:
    explicit TThreadModifiers(const std::vector<int>& Held)
    {
        BYTE state[256];
        GetKeyboardState(state);
        for (int key : Held)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~TThreadModifiers()
    {
        BYTE state[256];
        GetKeyboardState(state);
        for (int key : {VK_SHIFT, VK_LSHIFT, VK_CONTROL, VK_LCONTROL, VK_MENU, VK_LMENU})
            state[key] = 0;
        SetKeyboardState(state);
    }
};

struct TKeyCase {
    const char* Name;
    UINT Msg;
    WORD Key;
    std::vector<int> Held; // as the thread sees the keyboard
    bool AltBit = false;   // bit 29 of the message: Alt was down
    bool Captured = false; // a press on the form holds the mouse
    bool Reaches;          // OnKeyDown runs
};

void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.Name; }

class KeyDown : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(KeyDown, ReachesOnKeyDownUnlessTheFormTakesItAsADialogKey)
{
    const TKeyCase& c = GetParam();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 50, 50);
    std::vector<WORD> keys;
    form->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
        keys.push_back(Key);
        Key = 0; // keeps the system's handling of Alt and F10 (menu mode) out of the test
    };
    const HWND window = form->Handle();
    if (c.Captured)
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    {
        TThreadModifiers modifiers(c.Held);
        PostMessageW(window, c.Msg, c.Key, 1 | (c.AltBit ? LPARAM(1) << 29 : 0));
        Application->ProcessMessages();
    }
    if (c.Captured)
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    if (c.Reaches) {
        EXPECT_EQ(keys, std::vector<WORD>{c.Key});
    } else {
        EXPECT_TRUE(keys.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    ::testing::Values(
        TKeyCase{"Tab", WM_KEYDOWN, VK_TAB, {}, false, false, false},
        TKeyCase{"ShiftTab", WM_KEYDOWN, VK_TAB, {VK_SHIFT, VK_LSHIFT}, false, false, false},
        TKeyCase{"CtrlTab", WM_KEYDOWN, VK_TAB, {VK_CONTROL, VK_LCONTROL}, false, false, true},
        TKeyCase{"AltTab", WM_SYSKEYDOWN, VK_TAB, {}, true, false, true},
        TKeyCase{"TabWhileTheMouseIsCaptured", WM_KEYDOWN, VK_TAB, {}, false, true, true},
        TKeyCase{"Enter", WM_KEYDOWN, VK_RETURN, {}, false, false, true},
        TKeyCase{"Escape", WM_KEYDOWN, VK_ESCAPE, {}, false, false, true},
        TKeyCase{"Left", WM_KEYDOWN, VK_LEFT, {}, false, false, true},
        TKeyCase{"Letter", WM_KEYDOWN, 'A', {}, false, false, true},
        TKeyCase{"Alt", WM_SYSKEYDOWN, VK_MENU, {}, true, false, true},
        TKeyCase{"F10", WM_SYSKEYDOWN, VK_F10, {}, false, false, true}),
    RowName());

struct TThrown {
    const char* Name;
    void (*Throw)();
    const wchar_t* Shown; // null: no box
};

void PrintTo(const TThrown& c, std::ostream* os) { *os << c.Name; }

class WindowProcedureBarrier : public ::testing::TestWithParam<TThrown> {};

TEST_P(WindowProcedureBarrier, ReportsAnExceptionFromAHandlerAndTheLoopGoesOn)
{
    TClickFixture f;
    int clicks = 0;
    f.Form->OnClick = [&](TObject*) {
        ++clicks;
        GetParam().Throw();
    };
    TBoxCatcher boxes;
    const HWND window = f.Form->Handle();
    for (int i = 0; i < 2; ++i) {
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    Application->ProcessMessages();
    EXPECT_EQ(clicks, 2);
    const std::size_t expected = GetParam().Shown ? 2 : 0;
    ASSERT_EQ(boxes.Boxes.size(), expected);
    for (const auto& box : boxes.Boxes)
        EXPECT_EQ(box.Text, GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Exceptions, WindowProcedureBarrier,
    ::testing::Values(TThrown{"Exception", [] { throw EReadError("boom"); }, L"boom."},
                      TThrown{"StdException", [] { throw std::runtime_error("std boom"); },
                              L"std boom."},
                      TThrown{"OutOfMemory", [] { throw std::bad_alloc(); }, L"ﾒﾓﾘが足りません."},
                      TThrown{"EAbortIsSilent", [] { throw EAbort("quiet"); }, nullptr},
                      TThrown{"AnythingElse", [] { throw 42; }, L"Unknown exception."}),
    RowName());

TEST(WindowProcedureBarrierCapture, TheReportCancelsAMouseCapture)
{
    TClickFixture f;
    f.Form->OnKeyDown = [](TObject*, WORD&, TShiftState) { throw Exception("key failed"); };
    TBoxCatcher boxes;
    f.Send(WM_LBUTTONDOWN, 10, 10);
    ASSERT_EQ(GetCapture(), f.Form->Handle());
    SendMessageW(f.Form->Handle(), WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
    f.Send(WM_LBUTTONUP, 10, 10);
    EXPECT_EQ(f.Clicks, "") << "the cancelled press makes no click";
}

TEST(WindowProcedureBarrierWithoutHandler, StillStopsTheExceptionAndTheWindowGoesOn)
{
    ASSERT_NE(TNativeWindow::ExceptionHandler(), nullptr) << "the application installs its report";
    struct TUninstalled {
        TNativeWindow::TExceptionHandler Installed = TNativeWindow::ExceptionHandler();
        TUninstalled() { TNativeWindow::SetExceptionHandler(nullptr); }
        ~TUninstalled() { TNativeWindow::SetExceptionHandler(Installed); }
    } uninstalled;
    TClickFixture f;
    int keys = 0;
    f.Form->OnKeyDown = [&](TObject*, WORD&, TShiftState) {
        ++keys;
        throw Exception("nobody to tell");
    };
    TBoxCatcher boxes;
    SendMessageW(f.Form->Handle(), WM_KEYDOWN, 'A', 1);
    SendMessageW(f.Form->Handle(), WM_KEYDOWN, 'B', 1);
    EXPECT_EQ(keys, 2);
    EXPECT_TRUE(boxes.Boxes.empty());
}

} // namespace
