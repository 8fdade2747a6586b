// zandrel after a complete set-up: the picture it covers the screen with, the window that covers
// it, and the input that ends the run or leaves the cover up.
#include "ZandrelRun_win.h"

#include <gtest/gtest.h>

#include <optional>

using namespace e2e;

namespace {

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// What a covering run shows the user, whatever the picture: the application window titled
// "zandrel" with no size, and, owned by it, an active borderless topmost window over the whole
// primary display; the cursor hidden.
void ExpectCovering(HWND form, const std::string& windows)
{
    SCOPED_TRACE("zandrel's windows:" + windows);
    HWND app = GetWindow(form, GW_OWNER);
    EXPECT_EQ(Narrow(WindowText(app)), "zandrel");
    const RECT a = WindowRect(app);
    EXPECT_TRUE(IsWindowVisible(app));
    EXPECT_EQ(a.right - a.left, 0);
    EXPECT_EQ(a.bottom - a.top, 0);

    const RECT r = WindowRect(form);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, ScreenWidth());
    EXPECT_EQ(r.bottom, ScreenHeight());
    EXPECT_TRUE(IsTopmost(form));
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0);
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, ScreenWidth());
    EXPECT_EQ(client.bottom, ScreenHeight());
    EXPECT_EQ(GetForegroundWindow(), form);
    EXPECT_FALSE(CursorShowing());
}

// -----------------------------------------------------------------------------------------------

struct PictureCase {
    const char* Name;
    int Width;
    int Height;
    const wchar_t* TileWallpaper;
    const wchar_t* Arguments = L"";
    const wchar_t* FileName = nullptr; // the case's name when not given
    // The name may be one that Wine's file system cannot hold: the case is then skipped.
    bool NameMayBeRefused = false;
    // The path the Wallpaper value gives for the file's path; the file's path when not given.
    std::wstring (*Named)(const std::wstring& path) = nullptr;
    // The file is in the system folder rather than the tests' own.
    bool InTheSystemFolder = false;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.Name; }

std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = L"";
    GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}

// The system folder as the desktop's own programs see it, for the driver to write in: under 64-bit
// Windows the driver, a 32-bit program like zandrel, has its opens of System32 sent to SysWOW64,
// and reaches the 64-bit system folder as Sysnative.
std::wstring NativeSystemFolder()
{
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    return WindowsFolder() + (wow64 ? L"\\Sysnative" : L"\\System32");
}

class PictureTest : public ZandrelTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    void TearDown() override
    {
        ZandrelTest::TearDown();
        if (!OutsideTheTestsFolder.empty())
            DeleteFileW(OutsideTheTestsFolder.c_str());
    }

    std::wstring OutsideTheTestsFolder; // a file the test wrote there, removed after it
};

TEST_P(PictureTest, CoversTheScreenWithTheWallpaperAsTheDesktopLaysItOut)
{
    const PictureCase& c = GetParam();
    const std::wstring file = c.FileName ? c.FileName : Widen(c.Name) + L".bmp";
    if (c.NameMayBeRefused) {
        const std::string refused = WhyTheFileCannotBeMade(file);
        if (!refused.empty())
            GTEST_SKIP() << refused;
    }
    const bmp::Bytes picture = bmp::Rgb24(c.Width, c.Height, bmp::Pattern);
    std::wstring path;
    if (c.InTheSystemFolder) {
        OutsideTheTestsFolder = WriteFileAt(NativeSystemFolder() + L"\\" + file, picture);
        path = WindowsFolder() + L"\\system32\\" + file;
    } else {
        path = WriteTestFile(file, picture);
    }
    Settings.SetString(L"Wallpaper", c.Named ? c.Named(path) : path);
    Settings.SetString(L"TileWallpaper", c.TileWallpaper);
    Start(c.Arguments);
    HWND form = WaitForForm();
    ASSERT_NE(form, nullptr) << "no active window owned by the application window:" << Windows();
    ExpectCovering(form, Windows());

    const int W = ScreenWidth(), H = ScreenHeight(), w = c.Width, h = c.Height;
    std::function<std::uint32_t(int, int)> expected;
    if (std::wstring(c.TileWallpaper) == L"0") {
        // The copy's corner: the halving rounds toward zero, as C++'s division does.
        const int x0 = (W - w) / 2, y0 = (H - h) / 2;
        const std::uint32_t fill = Rgb(TestBackground);
        expected = [=](int x, int y) {
            const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
            return inside ? bmp::Pattern(x - x0, y - y0) : fill;
        };
    } else {
        expected = [=](int x, int y) { return bmp::Pattern(x % w, y % h); };
    }
    EXPECT_TRUE(ScreenShows(RECT{0, 0, W, H}, expected, c.Name));

    MoveMouse(W / 2, H / 2);
    Press(Button::Left);
    Release(Button::Left);
    EXPECT_TRUE(EndsWithExitCode0());
}

// The path lengthened past MAX_PATH with steps that Windows takes out as it builds the full path:
// into a folder, which need not exist, and back, with / for \.
std::wstring ALongWayTo(const std::wstring& path)
{
    const std::size_t slash = path.rfind(L'\\');
    std::wstring way = path.substr(0, slash);
    while (way.size() < 2 * MAX_PATH)
        way += L"/no-such-folder/..";
    return way + path.substr(slash);
}

// On the 1024 x 768 test display: 641 x 480 centred lies at (191, 144), with one column more of
// fill on the right than on the left; 1601 x 1201 centred at (-288, -216), cut on every side, one
// column more on the right and one row more at the bottom; 300 x 200 tiled makes 4 x 4 copies,
// the last column and row cut to 124 columns and 168 rows.
const PictureCase Pictures[] = {
    {"centred", 641, 480, L"0"},
    {"centred_larger_than_the_screen", 1601, 1201, L"0"},
    {"tiled", 300, 200, L"1"},
    {"centred_with_arguments_on_the_command_line", 641, 480, L"0", L"/s /p 123 Z:\\no\\such.bmp"},
    // The path goes through the registry's and the file system's UTF-16 calls.
    {"tiled_from_a_path_in_japanese", 300, 200, L"1", L"", L"壁紙 ﾃｽﾄ.bmp"},
    {"centred_from_a_path_mixing_Cyrillic_CJK_and_U_1F5BC", 641, 480, L"0", L"",
     L"Обои 壁紙 🖼.bmp"},
    // An NTFS name may hold a surrogate without its pair.
    {"tiled_from_a_path_with_an_unpaired_surrogate", 300, 200, L"1", L"", L"壁紙 \xDC00.bmp", true},
    // Windows counts MAX_PATH in the full path it builds, not in the name as given.
    {"centred_from_a_path_longer_than_MAX_PATH_that_resolves_shorter", 641, 480, L"0", L"", nullptr,
     false, ALongWayTo},
    // Under 64-bit Windows the file is in the 64-bit system folder, which the desktop shows: the
    // one open of the wallpaper is not sent to the 32-bit programs' SysWOW64.
    {"tiled_from_the_system_folder", 300, 200, L"1", L"", L"zandrel-e2e-wallpaper.bmp", false,
     nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Wallpapers, PictureTest, ::testing::ValuesIn(Pictures),
                         [](const auto& info) { return std::string(info.param.Name); });

using CoverTest = ZandrelTest;

// The cover stays above a window activated after it; what a later topmost window hid of it shows
// the picture again once that window is gone.
TEST_F(CoverTest, StaysAboveLaterWindowsAndRepaintsWhatATopmostOneHid)
{
    Settings.SetString(L"Wallpaper",
                       WriteTestFile(L"tiles.bmp", bmp::Rgb24(300, 200, bmp::Pattern)));
    Settings.SetString(L"TileWallpaper", L"1");
    Start();
    HWND form = WaitForForm();
    ASSERT_NE(form, nullptr) << Windows();
    const RECT screen{0, 0, ScreenWidth(), ScreenHeight()};
    const RECT probeArea{100, 100, 300, 250};
    const auto picture = [](int x, int y) { return bmp::Pattern(x % 300, y % 200); };
    ASSERT_TRUE(ScreenShows(screen, picture, "tiles_before"));
    {
        Process later(ProbeExe(), L"--not-topmost");
        HWND window = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            window = FindOwnedWindow(later, nullptr);
            return window && GetForegroundWindow() == window;
        }));
        // Only the window list tells: on an X server without a window manager Wine puts the
        // newly active window on top on the screen, whatever the topmost flags say (two of the
        // driver's own probes show the same).
        const std::vector<HWND> z = VisibleWindowsInZOrder();
        ASSERT_FALSE(z.empty());
        EXPECT_EQ(z.front(), form);
    }
    {
        Process above(ProbeExe());
        ASSERT_TRUE(WaitUntil([&] {
            HWND window = FindOwnedWindow(above, nullptr);
            return window && GetForegroundWindow() == window;
        }));
        const std::uint32_t probeColour = Rgb(TestBackground);
        ASSERT_TRUE(ScreenShows(
            probeArea, [=](int, int) { return probeColour; }, "tiles_hidden"));
        Tap(VK_ESCAPE);
        ASSERT_EQ(above.WaitForExit(), DWORD(0x10000 | VK_ESCAPE));
    }
    EXPECT_TRUE(ScreenShows(screen, picture, "tiles_after"));
    EXPECT_TRUE(Zandrel->Running());
    MoveMouse(ScreenWidth() / 2, ScreenHeight() / 2);
    Press(Button::Left);
    Release(Button::Left);
    EXPECT_TRUE(EndsWithExitCode0());
}

// -----------------------------------------------------------------------------------------------

// A run over a small centred picture; the input decides how it goes on.
class DismissalTest : public ZandrelTest {
protected:
    // Starts zandrel, with a key held on the keyboard from before the start when asked, and
    // waits for the cover.
    HWND StartCovering(const char* heldBeforeStart = nullptr, WORD heldVk = 0)
    {
        Settings.SetString(L"Wallpaper",
                           WriteTestFile(L"small.bmp", bmp::Rgb24(64, 48, bmp::Pattern)));
        Settings.SetString(L"TileWallpaper", L"0");
        if (heldBeforeStart)
            Held.emplace(heldBeforeStart, heldVk);
        Start();
        HWND form = WaitForForm();
        if (form)
            MoveMouse(ScreenWidth() / 2, ScreenHeight() / 2);
        return form;
    }

    void TearDown() override
    {
        ZandrelTest::TearDown();
        Held.reset();
    }

    std::optional<XKeyHold> Held;
};

TEST_F(DismissalTest, ALeftClickEndsTheRunAtTheReleaseNotAtThePress)
{
    HWND form = StartCovering();
    ASSERT_NE(form, nullptr) << Windows();
    ASSERT_TRUE(PressTakesTheCapture(form));
    EXPECT_TRUE(Zandrel->Running());
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_FALSE(CursorShowing());
    Release(Button::Left);
    EXPECT_TRUE(CursorShowsAgain(form, true));
    EXPECT_TRUE(EndsWithExitCode0());
}

// The run ends as after a dismissal, but nothing shows the cursor again.
TEST_F(DismissalTest, ACloseRequestToTheApplicationWindowEndsTheRun)
{
    HWND form = StartCovering();
    ASSERT_NE(form, nullptr) << Windows();
    PostMessageW(GetWindow(form, GW_OWNER), WM_CLOSE, 0, 0);
    EXPECT_TRUE(CursorShowsAgain(form, false));
    EXPECT_TRUE(EndsWithExitCode0());
}

struct InputCase {
    const char* Name;
    const char* HeldBeforeStart; // an X key name, or nullptr
    WORD HeldVk;
    void (*Give)();
    void (*BeforeStart)() = nullptr;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.Name; }

void RightClick()
{
    Press(Button::Right);
    Release(Button::Right);
}
void MiddleClick()
{
    Press(Button::Middle);
    Release(Button::Middle);
}
void TapTab() { Tap(VK_TAB); }

class IgnoredInputTest : public DismissalTest, public ::testing::WithParamInterface<InputCase> {};

// Input is handled in the order it was given: once the press that follows the ignored input has
// been taken, the ignored input has been too, and the cover must still be up with the cursor
// hidden (a dismissal shows it first).
TEST_P(IgnoredInputTest, LeavesTheCoverUp)
{
    if (GetParam().BeforeStart)
        GetParam().BeforeStart();
    HWND form = StartCovering(GetParam().HeldBeforeStart, GetParam().HeldVk);
    ASSERT_NE(form, nullptr) << Windows();
    GetParam().Give();
    ASSERT_TRUE(PressTakesTheCapture(form));
    EXPECT_TRUE(Zandrel->Running());
    EXPECT_FALSE(CursorShowing());
    EXPECT_TRUE(IsWindowVisible(form));
    Release(Button::Left);
    EXPECT_TRUE(EndsWithExitCode0());
}

// Shift is held from before the start: its own key-down would end the run. The left button goes
// down before the start (through Wine alone, so that its release comes in order with the press
// after it) and comes up over the cover.
const InputCase Ignored[] = {
    {"right_click", nullptr, 0, RightClick},
    {"middle_click", nullptr, 0, MiddleClick},
    {"Tab", nullptr, 0, TapTab},
    {"Shift_Tab", "Shift_L", VK_SHIFT, TapTab},
    {"left_release_of_a_press_from_before_the_start", nullptr, 0, [] { Release(Button::Left); },
     [] { Press(Button::Left); }},
};

INSTANTIATE_TEST_SUITE_P(Input, IgnoredInputTest, ::testing::ValuesIn(Ignored),
                         [](const auto& info) { return std::string(info.param.Name); });

class DismissingKeyTest : public DismissalTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(DismissingKeyTest, EndsTheRun)
{
    HWND form = StartCovering(GetParam().HeldBeforeStart, GetParam().HeldVk);
    ASSERT_NE(form, nullptr) << Windows();
    GetParam().Give();
    EXPECT_TRUE(CursorShowsAgain(form, true));
    EXPECT_TRUE(EndsWithExitCode0());
}

// Ctrl is held from before the start, so that the only key-down the cover sees is Tab's: the
// Ctrl that decides is the keyboard's, not one the program was told of.
const InputCase Dismissing[] = {
    {"Ctrl_Tab", "Control_L", VK_CONTROL, TapTab}, {"Alt", nullptr, 0, [] { Tap(VK_MENU); }},
    {"F10", nullptr, 0, [] { Tap(VK_F10); }},      {"Esc", nullptr, 0, [] { Tap(VK_ESCAPE); }},
    {"Enter", nullptr, 0, [] { Tap(VK_RETURN); }}, {"left_arrow", nullptr, 0, [] { Tap(VK_LEFT); }},
    {"letter_Q", nullptr, 0, [] { Tap('Q'); }},
};

INSTANTIATE_TEST_SUITE_P(Keys, DismissingKeyTest, ::testing::ValuesIn(Dismissing),
                         [](const auto& info) { return std::string(info.param.Name); });

// While the left button is held after a press on the cover, Tab is not taken as a dialog key.
TEST_F(DismissalTest, TabEndsTheRunWhileTheLeftButtonIsHeld)
{
    HWND form = StartCovering();
    ASSERT_NE(form, nullptr) << Windows();
    ASSERT_TRUE(PressTakesTheCapture(form));
    Tap(VK_TAB);
    EXPECT_TRUE(EndsWithExitCode0());
}

} // namespace
