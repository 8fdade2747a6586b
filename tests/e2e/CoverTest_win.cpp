// zandrel after a complete set-up: the picture it covers the screen with, the window that covers
// it, and the input that ends the run or leaves the cover up.
#include "ZandrelRun_win.h"
#include "RowName.h"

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

// How a case's file stores its picture, and the colour the picture shows at (x, y), 0x00RRGGBB.
struct Storage {
    bmp::Bytes (*File)(int width, int height);
    std::uint32_t (*Shows)(int x, int y);
};

std::vector<std::vector<std::uint32_t>> Rows(int width, int height,
                                             std::uint32_t (*value)(int x, int y))
{
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)].push_back(value(x, y));
    return rows;
}

// 256 colours, each its own (red is the index) and none of them grey.
std::uint32_t Colour8(std::uint32_t i) { return 0x00005A | (i << 16) | (((i * 89) & 0xFF) << 8); }
std::uint32_t Index8(int x, int y) { return std::uint32_t(x * 7 + y * 13) & 0xFF; }
// Two colours, neither black nor white: a brush that took the text and background colours for
// them would show.
constexpr std::uint32_t Mono[2] = {0xE0A030, 0x2080C0};
std::uint32_t Index1(int x, int y) { return std::uint32_t((x * 7 + y * 13) >> 2 ^ x >> 3) & 1; }
// One colour, for the one pixel of a 1 x 1 picture: no display's first black or white.
constexpr std::uint32_t OnePixel = 0xC04A1E;

const Storage Rgb24{[](int w, int h) { return bmp::Rgb24(w, h, bmp::Pattern); }, bmp::Pattern};
// Rows stored from the top down, which the header's negative height says.
const Storage Rgb24TopDown{[](int w, int h) {
                               return bmp::File(bmp::Info(w, -h, 24), {},
                                                bmp::PackRows(24, Rows(w, h, bmp::Pattern), true));
                           },
                           bmp::Pattern};
const Storage Indexed8{[](int w, int h) {
                           std::vector<std::uint32_t> table;
                           for (std::uint32_t i = 0; i < 256; ++i)
                               table.push_back(Colour8(i));
                           return bmp::File(bmp::Info(w, h, 8), bmp::Palette(table),
                                            bmp::PackRows(8, Rows(w, h, Index8)));
                       },
                       [](int x, int y) { return Colour8(Index8(x, y)); }};
const Storage Indexed1{[](int w, int h) {
                           return bmp::File(bmp::Info(w, h, 1), bmp::Palette({Mono[0], Mono[1]}),
                                            bmp::PackRows(1, Rows(w, h, Index1)));
                       },
                       [](int x, int y) { return Mono[Index1(x, y)]; }};
const Storage OneColour{
    [](int w, int h) { return bmp::Rgb24(w, h, [](int, int) { return OnePixel; }); },
    [](int, int) { return OnePixel; }};

// Pictures far larger than the screen in files of a few MiB at most: 1 bit packed as it is made,
// and RLE8 runs of 255 pixels, each run of its own colour of a table of 255 (so that the picture
// keeps its 8 bits: the pixels a stream skips take the index past the table's colours).
const Storage Indexed1Large{
    [](int w, int h) {
        bmp::Bytes pixels;
        const std::size_t stride = (std::size_t(w) + 31) / 32 * 4;
        for (int y = h - 1; y >= 0; --y) {
            const std::size_t row = pixels.size();
            pixels.resize(row + stride);
            for (int x = 0; x < w; ++x)
                pixels[row + std::size_t(x) / 8] |= std::uint8_t(Index1(x, y) << (7 - x % 8));
        }
        return bmp::File(bmp::Info(w, h, 1), bmp::Palette({Mono[0], Mono[1]}), pixels);
    },
    [](int x, int y) { return Mono[Index1(x, y)]; }};
std::uint32_t RunIndex(int x, int y) { return std::uint32_t(x / 255 + y * 3) % 255; }
const Storage Rle8Runs{[](int w, int h) {
                           std::vector<std::uint32_t> table;
                           for (std::uint32_t i = 0; i < 255; ++i)
                               table.push_back(Colour8(i));
                           return bmp::File(bmp::Info(w, h, 8, BI_RLE8, 255), bmp::Palette(table),
                                            bmp::RleRuns(w, h, RunIndex));
                       },
                       [](int x, int y) { return Colour8(RunIndex(x, y)); }};

struct PictureCase {
    const char* Name;
    int Width;
    int Height;
    const wchar_t* TileWallpaper;
    const Storage* Stored = &Rgb24;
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

// What the screen shows of the case's picture laid out as the desktop lays it out.
std::function<std::uint32_t(int, int)> Expected(const PictureCase& c)
{
    const int W = ScreenWidth(), H = ScreenHeight(), w = c.Width, h = c.Height;
    const auto picture = c.Stored->Shows;
    if (std::wstring(c.TileWallpaper) != L"0")
        return [=](int x, int y) { return picture(x % w, y % h); };
    // The copy's corner: the halving rounds toward zero, as C++'s division does.
    const int x0 = (W - w) / 2, y0 = (H - h) / 2;
    const std::uint32_t fill = Rgb(TestBackground);
    return [=](int x, int y) {
        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        return inside ? picture(x - x0, y - y0) : fill;
    };
}

// Writes the case's file and names it in the settings; gives the file's path when it lies outside
// the tests' own folder, for the test to remove it, and nothing otherwise.
std::wstring SetWallpaper(DesktopSettings& settings, const PictureCase& c, const std::wstring& file)
{
    const bmp::Bytes picture = c.Stored->File(c.Width, c.Height);
    std::wstring path, outside;
    if (c.InTheSystemFolder) {
        outside = WriteFileAt(NativeSystemFolder() + L"\\" + file, picture);
        path = WindowsFolder() + L"\\system32\\" + file;
    } else {
        path = WriteTestFile(file, picture);
    }
    settings.SetString(L"Wallpaper", c.Named ? c.Named(path) : path);
    settings.SetString(L"TileWallpaper", c.TileWallpaper);
    return outside;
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
    OutsideTheTestsFolder = SetWallpaper(Settings, c, file);
    Start(c.Arguments);
    HWND form = WaitForForm();
    ASSERT_NE(form, nullptr) << "no active window owned by the application window:" << Windows();
    ExpectCovering(form, Windows());

    const int W = ScreenWidth(), H = ScreenHeight();
    EXPECT_TRUE(ScreenShows(RECT{0, 0, W, H}, Expected(c), c.Name));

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
// Whatever the depth and the order of the rows in the file, the picture shows as the file gives it.
const PictureCase Pictures[] = {
    {"centred", 641, 480, L"0"},
    {"centred_larger_than_the_screen", 1601, 1201, L"0"},
    {"tiled", 300, 200, L"1"},
    // 28 x 34 copies, the last column cut to 25 columns and the last row to 9 rows; 37 pixels of
    // 1 bit make rows of 5 bytes, padded to 8.
    {"tiled_1_bit", 37, 23, L"1", &Indexed1},
    {"centred_8_bit", 641, 480, L"0", &Indexed8},
    {"tiled_1_x_1", 1, 1, L"1", &OneColour},
    {"centred_top_down", 641, 480, L"0", &Rgb24TopDown},
    {"tiled_top_down", 300, 200, L"1", &Rgb24TopDown},
    // One copy in each row, the last row cut to 168 rows.
    {"tiled_wider_than_the_screen", 1100, 300, L"1"},
    // One copy at (0, 0), cut at the right and the bottom.
    {"tiled_larger_than_the_screen", 1601, 1201, L"1"},
    // Pictures that no pattern brush is made of, each copy painted as far as it shows: one row of
    // 2^26 pixels (the widest picture there is) in every row of the screen, at 1 bit and as RLE8;
    // two rows of copies of a picture 8100 pixels wide; four columns of copies of one 3000 rows
    // high. The same wide picture centred.
    {"tiled_a_row_of_2_26_pixels_at_1_bit", 1 << 26, 1, L"1", &Indexed1Large},
    {"tiled_a_row_of_2_26_pixels_RLE8", 1 << 26, 1, L"1", &Rle8Runs},
    {"tiled_RLE8_far_wider_than_the_screen", 8100, 767, L"1", &Rle8Runs},
    {"tiled_far_taller_than_the_screen", 257, 3000, L"1", &Indexed8},
    {"centred_RLE8_far_wider_than_the_screen", 8100, 767, L"0", &Rle8Runs},
    {"centred_with_arguments_on_the_command_line", 641, 480, L"0", &Rgb24,
     L"/s /p 123 Z:\\no\\such.bmp"},
    // The path goes through the registry's and the file system's UTF-16 calls.
    {"tiled_from_a_path_in_japanese", 300, 200, L"1", &Rgb24, L"", L"壁紙 ﾃｽﾄ.bmp"},
    {"centred_from_a_path_mixing_Cyrillic_CJK_and_U_1F5BC", 641, 480, L"0", &Rgb24, L"",
     L"Обои 壁紙 🖼.bmp"},
    // An NTFS name may hold a surrogate without its pair.
    {"tiled_from_a_path_with_an_unpaired_surrogate", 300, 200, L"1", &Rgb24, L"",
     L"壁紙 \xDC00.bmp", true},
    // Windows counts MAX_PATH in the full path it builds, not in the name as given.
    {"centred_from_a_path_longer_than_MAX_PATH_that_resolves_shorter", 641, 480, L"0", &Rgb24, L"",
     nullptr, false, ALongWayTo},
    // Under 64-bit Windows the file is in the 64-bit system folder, which the desktop shows: the
    // one open of the wallpaper is not sent to the 32-bit programs' SysWOW64.
    {"tiled_from_the_system_folder", 300, 200, L"1", &Rgb24, L"", L"zandrel-e2e-wallpaper.bmp",
     false, nullptr, true},
};

INSTANTIATE_TEST_SUITE_P(Wallpapers, PictureTest, ::testing::ValuesIn(Pictures), RowName());

class CoverTest : public ZandrelTest, public ::testing::WithParamInterface<PictureCase> {};

// The cover stays above a window activated after it, and what a later topmost window hid of it
// shows the picture again once that window is gone. (Wine shows it again from its own copy of the
// window's pixels, without asking the window to paint.) A part that the system asks it to paint
// again, across the edges of the copy and the fill or of four copies, it paints as it was.
TEST_P(CoverTest, StaysAboveLaterWindowsAndRepaintsWhatWasHidAndWhatTheSystemAsksFor)
{
    const PictureCase& c = GetParam();
    SetWallpaper(Settings, c, Widen(c.Name) + L".bmp");
    Start();
    HWND form = WaitForForm();
    ASSERT_NE(form, nullptr) << Windows();
    const RECT screen{0, 0, ScreenWidth(), ScreenHeight()};
    const auto picture = Expected(c);
    const std::string name = std::string("cover_") + c.Name;
    ASSERT_TRUE(ScreenShows(screen, picture, name + "_before"));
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
        // In a colour of neither the picture nor the fill, over the edges of both: (100, 100) to
        // (300, 250).
        Process above(ProbeExe(), L"--colour FF00FF");
        ASSERT_TRUE(WaitUntil([&] {
            HWND window = FindOwnedWindow(above, nullptr);
            return window && GetForegroundWindow() == window;
        }));
        ASSERT_TRUE(ScreenShows(
            RECT{100, 100, 300, 250}, [](int, int) { return 0xFF00FFu; }, name + "_hidden"));
        Tap(VK_ESCAPE);
        ASSERT_EQ(above.WaitForExit(), DWORD(0x10000 | VK_ESCAPE));
    }
    EXPECT_TRUE(ScreenShows(screen, picture, name + "_after"));
    const RECT part{150, 100, 350, 250};
    ASSERT_TRUE(InvalidateRect(form, &part, FALSE));
    EXPECT_TRUE(WaitUntil([&] { return !GetUpdateRect(form, nullptr, FALSE); }))
        << "the form did not paint the part it was asked to";
    EXPECT_TRUE(ScreenShows(screen, picture, name + "_repainted"));
    EXPECT_TRUE(Zandrel->Running());
    MoveMouse(ScreenWidth() / 2, ScreenHeight() / 2);
    Press(Button::Left);
    Release(Button::Left);
    EXPECT_TRUE(EndsWithExitCode0());
}

// On the 1024 x 768 test display the copy lies at (191, 144); the tiles' edges at x = 300 and
// y = 200 cross the part painted again.
const PictureCase Covers[] = {{"centred", 641, 480, L"0"}, {"tiled", 300, 200, L"1"}};

INSTANTIATE_TEST_SUITE_P(Pictures, CoverTest, ::testing::ValuesIn(Covers), RowName());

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

INSTANTIATE_TEST_SUITE_P(Input, IgnoredInputTest, ::testing::ValuesIn(Ignored), RowName());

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

INSTANTIATE_TEST_SUITE_P(Keys, DismissingKeyTest, ::testing::ValuesIn(Dismissing), RowName());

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
