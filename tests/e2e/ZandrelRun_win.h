// What every end-to-end test of zandrel shares: where the program and the tests' files are, and a
// fixture that sets the desktop up, starts zandrel, finds its windows and leaves nothing behind.
#pragma once

#include "BmpBuilder.h"
#include "Desktop_win.h"
#include "HideRecord_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e {

// zandrel.exe, and the variants the tests build of it: the start without memory (zandrel_oom), on
// a desktop that refuses its application window (zandrel_refused), with a contract that breaks
// once the cover is up (zandrel_broken); and the probe that the driver starts beside them.
const std::wstring& ZandrelExe();
const std::wstring& ZandrelOomExe();
const std::wstring& ZandrelRefusedExe();
const std::wstring& ZandrelBrokenExe();
const std::wstring& ProbeExe();
// The folder of the tests' files, in the build tree, or the one that the environment variable
// E2E_FILES_DIR names for a run beside another; made when first asked for.
const std::wstring& FilesDir();
// Writes a file into FilesDir() and gives its path.
std::wstring WriteTestFile(const std::wstring& name, const bmp::Bytes& bytes);
// Why a file of that name cannot be made in FilesDir() (the file system refuses the name, say),
// with the Win32 error; empty when it can, and then the file exists, empty.
std::string WhyTheFileCannotBeMade(const std::wstring& name);

// The desktop colour the tests set, so that a fill in the prefix's own colour shows.
constexpr COLORREF TestBackground = RGB(0x3A, 0x6E, 0xA5);

// The pixels of a capture that differ from what is expected, with the first few of them; the
// colours expected are those painted, which the screen shows as AsShown says.
struct Mismatches {
    long Count = 0;
    std::string First;
};
Mismatches Compare(const Screenshot& shot, const RECT& area,
                   const std::function<std::uint32_t(int x, int y)>& expected);
// Polls the screen until the area shows what is expected (each pixel 0x00RRGGBB); on a timeout
// the last capture is saved beside the tests' files and the failure names it.
::testing::AssertionResult ScreenShows(const RECT& area,
                                       const std::function<std::uint32_t(int x, int y)>& expected,
                                       const std::string& name);

bool WhollyOnScreen(HWND window);
// The pixels of a message box's icon as the screen shows it, once it has been painted (two
// captures alike, in more than one colour); empty when the box has no icon, when the icon is not
// wholly on the screen or when it never settles.
std::vector<std::uint32_t> IconPixels(HWND box);
// The same for the icon that MB_ICONSTOP gives, from a box of the probe program; taken once.
const std::vector<std::uint32_t>& StopIconPixels();

// How the windows of a thread leave the screen, as a hook in that thread records it
// (HideRecord_win.h); one at a time.
class HideWatch {
public:
    explicit HideWatch(DWORD thread);
    ~HideWatch();
    HideWatch(const HideWatch&) = delete;
    HideWatch& operator=(const HideWatch&) = delete;

    // The first entry for the window, once the hook has made it.
    std::optional<HideRecord::Entry> FirstFor(HWND window) const;

private:
    HHOOK Hook_;
};

class ZandrelTest : public ::testing::Test {
protected:
    void Start(const std::wstring& arguments = L"", const std::wstring& exe = ZandrelExe(),
               const std::wstring& directory = L"");
    // The application window once it has its title; nullptr after the wait.
    HWND WaitForApplicationWindow();
    // The form: the visible window that the application window owns, once it is active.
    HWND WaitForForm();
    // The error box, once it is up.
    HWND WaitForErrorBox();
    // Waits for the end of the run after a dismissal; on bare X, hiding the focused window on
    // exit can take Wine about two seconds (it waits for a window manager to answer).
    ::testing::AssertionResult EndsWithExitCode0();
    // A left press on the form: the form takes the mouse capture for the click that the release
    // would complete; fails when the run ends instead.
    ::testing::AssertionResult PressTakesTheCapture(HWND form);
    // Whether the cursor shows for zandrel's thread when the form, still the foreground window,
    // leaves the screen after the input just given (as the hook in zandrel's thread saw it).
    ::testing::AssertionResult CursorShowsAgain(HWND form, bool expected);
    std::string Windows() const { return Narrow(DescribeWindows(*Zandrel)); }

    void TearDown() override;

    DesktopSettings Settings;
    BackgroundColour Background{TestBackground};
    std::unique_ptr<Process> Zandrel;
    std::unique_ptr<HideWatch> Hides;
};

} // namespace e2e
