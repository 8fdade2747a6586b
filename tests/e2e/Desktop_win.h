// The driver's side of the desktop: what a user sees of another program, and the input a user
// gives it, through the Win32 calls a test program may make from outside that program.
#pragma once

#include "SavedRegistryValue_win.h"
#include "WindowsPath.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Polls cond every 20 ms until it holds or the limit passes; gives whether it held at the end.
bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 15s);

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

// Writes the file at path, replacing any that is there, and gives the path; std::runtime_error
// when it cannot.
std::wstring WriteFileAt(const std::wstring& path, const std::vector<std::uint8_t>& bytes);

// The two wallpaper values under HKCU\Control Panel\Desktop, saved when made and put back, type,
// data and absence alike, when destroyed.
class DesktopSettings {
public:
    DesktopSettings();
    ~DesktopSettings();
    DesktopSettings(const DesktopSettings&) = delete;
    DesktopSettings& operator=(const DesktopSettings&) = delete;

    void SetString(const wchar_t* name, const std::wstring& value);
    void SetDword(const wchar_t* name, DWORD value);

private:
    HKEY Key_;
    SavedRegistryValue Wallpaper_, TileWallpaper_; // put back with handles of their own
};

// The desktop background colour (COLOR_BACKGROUND), changed for the life of the object.
class BackgroundColour {
public:
    explicit BackgroundColour(COLORREF colour);
    ~BackgroundColour();
    BackgroundColour(const BackgroundColour&) = delete;
    BackgroundColour& operator=(const BackgroundColour&) = delete;

private:
    COLORREF Saved_;
};

// A program started by the driver, in the driver's current folder unless given another. The
// destructor ends it if it is still running, so that a failed test leaves nothing on the screen
// for the next one.
class Process {
public:
    Process(const std::wstring& exe, const std::wstring& arguments = L"",
            const std::wstring& directory = L"");
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    HANDLE Handle() const { return Info_.hProcess; }
    DWORD Id() const { return Info_.dwProcessId; }
    DWORD ThreadId() const { return Info_.dwThreadId; }
    bool Running() const;
    // The exit code once the process has ended within the limit.
    std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit = 20s) const;
    // Its top-level windows, hidden ones included, in z-order from the top.
    std::vector<HWND> TopLevelWindows() const;
    // The paths of the modules it has loaded, the executable's first.
    std::vector<std::wstring> Modules() const;

private:
    PROCESS_INFORMATION Info_{};
};

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
RECT WindowRect(HWND window);
bool IsTopmost(HWND window);
// The visible top-level windows of any process with an area, in z-order from the top.
std::vector<HWND> VisibleWindowsInZOrder();

// The visible top-level window of the process that is owned by owner (nullptr: by nobody) and is
// not a dialog box; nullptr when there is none.
HWND FindOwnedWindow(const Process& process, HWND owner);
// The application window: the process's unowned top-level window of zero size.
HWND FindApplicationWindow(const Process& process);
// A visible message box (#32770) of the process; nullptr when none is up.
HWND FindMessageBox(const Process& process);
// The text of a message box, as its static control holds it.
std::wstring MessageBoxText(HWND box);
// The static control that shows a message box's icon; nullptr when it has none.
HWND MessageBoxIcon(HWND box);
// The process's top-level windows with their class, text, place, owner and styles, for a failure
// message.
std::wstring DescribeWindows(const Process& process);
// What a message box holds, for a failure message: its controls with their ids and texts.
std::wstring DescribeChildren(HWND window);

// Input, as the hardware would give it, through SendInput.
enum class Button { Left, Right, Middle };
void MoveMouse(int x, int y);
void Press(Button button);
void Release(Button button);
void KeyDown(WORD vk);
void KeyUp(WORD vk);
void Tap(WORD vk);
// Lets go of every modifier and mouse button, whatever a test left held.
void ReleaseAll();

// A command of the host's shell, run by /bin/sh -c, which Wine starts by its Z: path. Status: the
// command's exit status once it has ended within the limit; none when it could not be started or
// had not ended by then. Errors: what it wrote to its standard error (or why it did not start).
struct HostCommand {
    std::optional<int> Status;
    std::string Errors;
};
HostCommand RunOnHost(const std::string& command, std::chrono::milliseconds limit = 10s);
// The host's path of a path on drive Z:, where Wine shows the host's root; empty for another drive.
std::string HostPath(const std::wstring& path);

// A key held down on the X server itself (by xdotool, through XTest) for the life of the object.
// Wine takes a program's keyboard state from the X server when its window gets the focus: a key
// pressed through SendInput before a program starts is up again for it, one held on the X server
// stays down. keysym: an X key name, "Control_L", "Shift_L".
class XKeyHold {
public:
    // vk: the same key for Win32, let go of through SendInput too when the hold ends, so that the
    // key state Wine keeps for the desktop does not stay down after the X server's is up.
    XKeyHold(const char* keysym, WORD vk);
    ~XKeyHold();
    XKeyHold(const XKeyHold&) = delete;
    XKeyHold& operator=(const XKeyHold&) = delete;

private:
    std::string Keysym_;
    WORD Vk_;
};

// The window that holds the mouse capture in a thread of another process; nullptr when none.
HWND MouseCaptureOf(DWORD thread);

// Whether the cursor shows, as GetCursorInfo reports it for the foreground thread.
bool CursorShowing();

// The screen as the user sees it, 0x00RRGGBB per pixel, rows from the top.
struct Screenshot {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;
    std::uint32_t At(int x, int y) const { return Pixels[std::size_t(y) * Width + x]; }
};
Screenshot CaptureScreen();
std::uint32_t Rgb(COLORREF colour); // a COLORREF as 0x00RRGGBB
// A colour (0x00RRGGBB) as CaptureScreen gives it back once GDI has painted it on the screen: on a
// screen of 24 or 32 bits a pixel, the colour itself. On one of 16 bits (5-6-5), Wine keeps the
// top 5 bits of red and of blue and the top 6 of green, dropping the rest, and the capture into 32
// bits widens each channel again by repeating its top bits below them: a 5-bit level L reads back
// as L << 3 | L >> 2 (0, 8, 16, 24, 33, ..., 247, 255), a 6-bit one as L << 2 | L >> 4 (0, 4, ...,
// 60, 65, ..., 255). So found by painting every value of each channel on a 16-bit Xvfb display,
// from a 24-bit DIB (SetDIBitsToDevice, StretchDIBits, a BitBlt from a DIB section, a pattern
// brush), an 8-bit one and solid brushes, and capturing it: every way gave the same.
std::uint32_t AsShown(std::uint32_t colour);

} // namespace e2e
