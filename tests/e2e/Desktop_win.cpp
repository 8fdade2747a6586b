// The driver's side of the desktop: settings, processes, windows, input and the screen.
#include "Desktop_win.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <thread>

namespace e2e {

bool WaitUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    std::wstring out(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0),
                     L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()));
    return out;
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    std::string out(WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                        nullptr, nullptr),
                    '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), int(out.size()),
                        nullptr, nullptr);
    return out;
}

std::wstring WriteFileAt(const std::wstring& path, const std::vector<std::uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot write " + Narrow(path));
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write " + Narrow(path));
    return path;
}

// ---------------------------------------------------------------------------------------------

namespace {

HKEY OpenDesktopKey()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open HKCU\\Control Panel\\Desktop");
    return key;
}

} // namespace

DesktopSettings::DesktopSettings()
    : Key_(OpenDesktopKey()), Wallpaper_(Key_, L"Wallpaper"), TileWallpaper_(Key_, L"TileWallpaper")
{
}

DesktopSettings::~DesktopSettings() { RegCloseKey(Key_); }

void DesktopSettings::SetString(const wchar_t* name, const std::wstring& value)
{
    const std::size_t bytes = (value.size() + 1) * sizeof(wchar_t);
    if (RegSetValueExW(Key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD(bytes)) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + Narrow(name));
}

void DesktopSettings::SetDword(const wchar_t* name, DWORD value)
{
    if (RegSetValueExW(Key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value) != ERROR_SUCCESS)
        throw std::runtime_error("cannot set " + Narrow(name));
}

BackgroundColour::BackgroundColour(COLORREF colour) : Saved_(GetSysColor(COLOR_BACKGROUND))
{
    const INT element = COLOR_BACKGROUND;
    SetSysColors(1, &element, &colour);
}

BackgroundColour::~BackgroundColour()
{
    const INT element = COLOR_BACKGROUND;
    SetSysColors(1, &element, &Saved_);
}

// ---------------------------------------------------------------------------------------------

namespace {

struct WindowSearch {
    DWORD Pid;
    std::vector<HWND> Found;
};

BOOL CALLBACK CollectWindowsOf(HWND window, LPARAM param)
{
    auto& s = *reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == s.Pid)
        s.Found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectVisibleWindows(HWND window, LPARAM param)
{
    RECT r{};
    GetWindowRect(window, &r);
    if (IsWindowVisible(window) && r.right > r.left && r.bottom > r.top)
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    return TRUE;
}

BOOL CALLBACK DescribeChild(HWND child, LPARAM param)
{
    auto& s = *reinterpret_cast<std::wstring*>(param);
    s += L"[" + ClassName(child) + L" id " + std::to_wstring(GetDlgCtrlID(child)) + L" \"" +
         WindowText(child) + L"\"] ";
    return TRUE;
}

} // namespace

Process::Process(const std::wstring& exe, const std::wstring& arguments,
                 const std::wstring& directory)
{
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &Info_))
        throw std::runtime_error("cannot start " + Narrow(exe) + ": error " +
                                 std::to_string(GetLastError()));
}

Process::~Process()
{
    if (Running()) {
        TerminateProcess(Info_.hProcess, 1);
        WaitForSingleObject(Info_.hProcess, 10000);
    }
    CloseHandle(Info_.hThread);
    CloseHandle(Info_.hProcess);
}

bool Process::Running() const { return WaitForSingleObject(Info_.hProcess, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> Process::WaitForExit(std::chrono::milliseconds limit) const
{
    if (WaitForSingleObject(Info_.hProcess, DWORD(limit.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(Info_.hProcess, &code);
    return code;
}

std::vector<HWND> Process::TopLevelWindows() const
{
    WindowSearch search{Info_.dwProcessId, {}};
    EnumWindows(CollectWindowsOf, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

std::vector<std::wstring> Process::Modules() const
{
    std::vector<std::wstring> modules;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, Info_.dwProcessId);
    if (snapshot == INVALID_HANDLE_VALUE)
        return modules;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more;
         more = Module32NextW(snapshot, &module))
        modules.push_back(module.szExePath);
    CloseHandle(snapshot);
    return modules;
}

// ---------------------------------------------------------------------------------------------

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ClassName(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

RECT WindowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

bool IsTopmost(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

std::vector<HWND> VisibleWindowsInZOrder()
{
    std::vector<HWND> found;
    EnumWindows(CollectVisibleWindows, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND FindOwnedWindow(const Process& process, HWND owner)
{
    for (HWND w : process.TopLevelWindows())
        if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == owner && ClassName(w) != L"#32770")
            return w;
    return nullptr;
}

HWND FindApplicationWindow(const Process& process)
{
    for (HWND w : process.TopLevelWindows()) {
        const RECT r = WindowRect(w);
        if (GetWindow(w, GW_OWNER) == nullptr && r.right == r.left && r.bottom == r.top)
            return w;
    }
    return nullptr;
}

HWND FindMessageBox(const Process& process)
{
    for (HWND w : process.TopLevelWindows())
        if (IsWindowVisible(w) && ClassName(w) == L"#32770")
            return w;
    return nullptr;
}

// Wine's message box keeps its text in a static control of the same id as Windows' (0xFFFF).
std::wstring MessageBoxText(HWND box)
{
    wchar_t text[4096] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 4096);
    return text;
}

namespace {

BOOL CALLBACK FindIconStatic(HWND child, LPARAM param)
{
    if (ClassName(child) == L"Static" &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child)) {
        *reinterpret_cast<HWND*>(param) = child;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND MessageBoxIcon(HWND box)
{
    HWND icon = nullptr;
    EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&icon));
    return icon;
}

std::wstring DescribeWindows(const Process& process)
{
    std::wstring out;
    wchar_t line[512];
    for (HWND w : process.TopLevelWindows()) {
        const RECT r = WindowRect(w);
        swprintf(line, 512,
                 L"\n  %p %ls \"%ls\" (%ld,%ld)-(%ld,%ld) owner %p%ls style %08lx exstyle %08lx",
                 static_cast<void*>(w), ClassName(w).c_str(), WindowText(w).c_str(), r.left, r.top,
                 r.right, r.bottom, static_cast<void*>(GetWindow(w, GW_OWNER)),
                 IsWindowVisible(w) ? L" visible" : L" hidden", GetWindowLongW(w, GWL_STYLE),
                 GetWindowLongW(w, GWL_EXSTYLE));
        out += line;
        if (ClassName(w) == L"#32770")
            out += L" saying \"" + MessageBoxText(w) + L"\"";
    }
    wchar_t fg[64];
    swprintf(fg, 64, L"\n  foreground %p", static_cast<void*>(GetForegroundWindow()));
    return out + fg;
}

std::wstring DescribeChildren(HWND window)
{
    std::wstring out;
    EnumChildWindows(window, DescribeChild, reinterpret_cast<LPARAM>(&out));
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

void Send(INPUT input)
{
    if (SendInput(1, &input, sizeof input) != 1)
        throw std::runtime_error("SendInput failed: error " + std::to_string(GetLastError()));
}

void SendButton(Button button, bool down)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    switch (button) {
    case Button::Left: in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
    case Button::Right: in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
    case Button::Middle:
        in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
        break;
    }
    Send(in);
}

void SendKey(WORD vk, bool up)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_RCONTROL:
    case VK_RMENU: in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY; break;
    default: break;
    }
    if (up)
        in.ki.dwFlags |= KEYEVENTF_KEYUP;
    Send(in);
}

} // namespace

void MoveMouse(int x, int y)
{
    // Absolute coordinates are in 1/65536 of the primary display; the rounding lands on the pixel.
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
    in.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(in);
}

void Press(Button button) { SendButton(button, true); }
void Release(Button button) { SendButton(button, false); }
void KeyDown(WORD vk) { SendKey(vk, false); }
void KeyUp(WORD vk) { SendKey(vk, true); }
void Tap(WORD vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

void ReleaseAll()
{
    for (WORD vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_LCONTROL, VK_LMENU})
        if (GetAsyncKeyState(vk) < 0)
            KeyUp(vk);
    if (GetAsyncKeyState(VK_LBUTTON) < 0)
        Release(Button::Left);
    if (GetAsyncKeyState(VK_RBUTTON) < 0)
        Release(Button::Right);
    if (GetAsyncKeyState(VK_MBUTTON) < 0)
        Release(Button::Middle);
}

std::string HostPath(const std::wstring& path)
{
    if (path.size() < 2 || (path[0] != L'Z' && path[0] != L'z') || path[1] != L':')
        return {};
    std::string host = Narrow(path.substr(2));
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

namespace {

// The whole text of a file; empty when there is none.
std::string ReadText(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(file);
    return text;
}

} // namespace

HostCommand RunOnHost(const std::string& command, std::chrono::milliseconds limit)
{
    // Wine starts a Unix program given by its Z: path as it starts a Windows one, but the handle
    // it gives for it cannot be waited on: the shell leaves the command's exit status in a file
    // when the command has ended, written beside it and then renamed so that it is whole once it
    // is there, and that file is what is waited for. The files' names are the driver's own, as
    // another driver may be running commands at the same time.
    static int runs = 0;
    const std::wstring folder = WindowsPath(Widen(E2E_FILES_DIR));
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring base = folder + L"\\host-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++runs);
    const std::wstring status = base + L".status", errors = base + L".errors";
    DeleteFileW(status.c_str());
    DeleteFileW(errors.c_str());
    const std::wstring hostBase = Widen(HostPath(base));
    std::wstring commandLine = L"Z:\\bin\\sh -c \"(" + Widen(command) + L") 2>" + hostBase +
                               L".errors; echo $? >" + hostBase + L".part && mv " + hostBase +
                               L".part " + hostBase + L".status\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    HostCommand run;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
        run.Errors = "cannot start /bin/sh: Win32 error " + std::to_string(GetLastError());
        return run;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    if (WaitUntil([&] { return GetFileAttributesW(status.c_str()) != INVALID_FILE_ATTRIBUTES; },
                  limit))
        run.Status = std::atoi(ReadText(status).c_str());
    run.Errors = ReadText(errors);
    while (!run.Errors.empty() && (run.Errors.back() == '\n' || run.Errors.back() == '\r'))
        run.Errors.pop_back();
    DeleteFileW(status.c_str());
    DeleteFileW(errors.c_str());
    return run;
}

namespace {

void RunXdotool(const std::string& arguments)
{
    const HostCommand run = RunOnHost(E2E_XDOTOOL " " + arguments);
    if (run.Status != 0)
        throw std::runtime_error("xdotool " + arguments + " did not succeed" +
                                 (run.Errors.empty() ? "" : ": " + run.Errors));
}

} // namespace

XKeyHold::XKeyHold(const char* keysym, WORD vk) : Keysym_(keysym), Vk_(vk)
{
    RunXdotool("keydown " + Keysym_);
}

XKeyHold::~XKeyHold()
{
    try {
        RunXdotool("keyup " + Keysym_);
        KeyUp(Vk_);
    } catch (const std::exception&) {
        // Nothing more can be done from a destructor; the next hold of the key releases it first.
    }
}

HWND MouseCaptureOf(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info))
        return nullptr;
    return info.hwndCapture;
}

bool CursorShowing()
{
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info))
        throw std::runtime_error("GetCursorInfo failed");
    return (info.flags & CURSOR_SHOWING) != 0;
}

// ---------------------------------------------------------------------------------------------

Screenshot CaptureScreen()
{
    Screenshot shot;
    shot.Width = GetSystemMetrics(SM_CXSCREEN);
    shot.Height = GetSystemMetrics(SM_CYSCREEN);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = shot.Width;
    bi.bmiHeader.biHeight = -shot.Height; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    const BOOL copied = BitBlt(memory, 0, 0, shot.Width, shot.Height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    if (copied) {
        const auto* p = static_cast<const std::uint32_t*>(bits);
        shot.Pixels.assign(p, p + std::size_t(shot.Width) * shot.Height);
        for (std::uint32_t& px : shot.Pixels)
            px &= 0xFFFFFF;
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied)
        throw std::runtime_error("BitBlt from the screen failed");
    return shot;
}

std::uint32_t AsShown(std::uint32_t colour)
{
    static const int depth = [] {
        HDC screen = GetDC(nullptr);
        const int bits = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        return bits;
    }();
    if (depth != 16)
        return colour;
    const std::uint32_t r = (colour >> 19) & 0x1F, g = (colour >> 10) & 0x3F,
                        b = (colour >> 3) & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

std::uint32_t Rgb(COLORREF colour)
{
    return (std::uint32_t(GetRValue(colour)) << 16) | (std::uint32_t(GetGValue(colour)) << 8) |
           GetBValue(colour);
}

} // namespace e2e
