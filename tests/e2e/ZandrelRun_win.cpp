// What every end-to-end test shares: the files, and the fixture that starts and watches zandrel.
#include "ZandrelRun_win.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace e2e {

// The programs, by their Windows paths, each made once from the path under Z: that the build gives.
namespace {
std::wstring ProgramAt(const char* BuildPath) { return WindowsPath(Widen(BuildPath)); }
} // namespace
const std::wstring& ZandrelExe()
{
    static const std::wstring path = ProgramAt(E2E_ZANDREL_EXE);
    return path;
}
const std::wstring& ZandrelOomExe()
{
    static const std::wstring path = ProgramAt(E2E_ZANDREL_OOM_EXE);
    return path;
}
const std::wstring& ZandrelRefusedExe()
{
    static const std::wstring path = ProgramAt(E2E_ZANDREL_REFUSED_EXE);
    return path;
}
const std::wstring& ZandrelBrokenExe()
{
    static const std::wstring path = ProgramAt(E2E_ZANDREL_BROKEN_EXE);
    return path;
}
const std::wstring& ProbeExe()
{
    static const std::wstring path = ProgramAt(E2E_PROBE_EXE);
    return path;
}

const std::wstring& FilesDir()
{
    static const std::wstring path = [] {
        wchar_t given[MAX_PATH] = L"";
        const DWORD length = GetEnvironmentVariableW(L"E2E_FILES_DIR", given, MAX_PATH);
        std::wstring p = WindowsPath(length > 0 && length < MAX_PATH ? std::wstring(given)
                                                                     : Widen(E2E_FILES_DIR));
        CreateDirectoryW(p.c_str(), nullptr);
        return p;
    }();
    return path;
}

std::wstring WriteTestFile(const std::wstring& name, const bmp::Bytes& bytes)
{
    return WriteFileAt(FilesDir() + L"\\" + name, bytes);
}

std::string WhyTheFileCannotBeMade(const std::wstring& name)
{
    const std::wstring path = FilesDir() + L"\\" + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "the file system does not take the name " + ::testing::PrintToString(name) +
               ": CreateFileW failed with Win32 error " + std::to_string(GetLastError());
    CloseHandle(file);
    return {};
}

Mismatches Compare(const Screenshot& shot, const RECT& area,
                   const std::function<std::uint32_t(int x, int y)>& expected)
{
    Mismatches m;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t want = AsShown(expected(x, y));
            const std::uint32_t got = shot.At(x, y);
            if (got == want)
                continue;
            if (++m.Count <= 5) {
                char line[96];
                std::snprintf(line, sizeof line, " (%d,%d) is %06X, not %06X;", x, y, unsigned(got),
                              unsigned(want));
                m.First += line;
            }
        }
    return m;
}

::testing::AssertionResult ScreenShows(const RECT& area,
                                       const std::function<std::uint32_t(int x, int y)>& expected,
                                       const std::string& name)
{
    Screenshot shot;
    Mismatches m;
    // The window paints once the program's message loop runs: poll until it has.
    WaitUntil(
        [&] {
            shot = CaptureScreen();
            m = Compare(shot, area, expected);
            return m.Count == 0;
        },
        10s);
    if (m.Count == 0)
        return ::testing::AssertionSuccess();
    const std::wstring saved = WriteTestFile(
        Widen(name) + L"-screen.bmp",
        bmp::Rgb24(shot.Width, shot.Height, [&](int x, int y) { return shot.At(x, y); }));
    return ::testing::AssertionFailure()
           << m.Count << " pixels differ:" << m.First << " the screen is in " << Narrow(saved);
}

bool WhollyOnScreen(HWND window)
{
    const RECT r = WindowRect(window);
    return r.left >= 0 && r.top >= 0 && r.right <= GetSystemMetrics(SM_CXSCREEN) &&
           r.bottom <= GetSystemMetrics(SM_CYSCREEN);
}

std::vector<std::uint32_t> IconPixels(HWND box)
{
    HWND icon = MessageBoxIcon(box);
    if (!icon || !WhollyOnScreen(icon))
        return {};
    const RECT r = WindowRect(icon);
    const auto grab = [&] {
        const Screenshot shot = CaptureScreen();
        std::vector<std::uint32_t> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(shot.At(x, y));
        return pixels;
    };
    std::vector<std::uint32_t> last = grab(), now;
    const bool settled = WaitUntil(
        [&] {
            now = grab();
            const bool same = now == last && !now.empty() &&
                              std::find_if(now.begin(), now.end(), [&](std::uint32_t p) {
                                  return p != now.front();
                              }) != now.end();
            last = now;
            return same;
        },
        5s);
    return settled ? now : std::vector<std::uint32_t>{};
}

const std::vector<std::uint32_t>& StopIconPixels()
{
    static const std::vector<std::uint32_t> pixels = [] {
        Process probe(ProbeExe(), L"--box stop");
        HWND box = nullptr;
        WaitUntil([&] {
            box = FindMessageBox(probe);
            return box && GetForegroundWindow() == box;
        });
        std::vector<std::uint32_t> p = box ? IconPixels(box) : std::vector<std::uint32_t>{};
        if (box)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        return p;
    }();
    return pixels;
}

namespace {

// The memory that the hook writes in, made once for the driver's life.
HideRecord& SharedHideRecord()
{
    static HideRecord* const record = [] {
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(HideRecord), HideRecordName);
        void* view =
            mapping ? MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(HideRecord)) : nullptr;
        if (!view)
            throw std::runtime_error("cannot share memory with the hook: error " +
                                     std::to_string(GetLastError()));
        return static_cast<HideRecord*>(view);
    }();
    return *record;
}

} // namespace

HideWatch::HideWatch(DWORD thread)
{
    static const HMODULE module = LoadLibraryW(WindowsPath(Widen(E2E_HIDE_HOOK_DLL)).c_str());
    const auto proc = module ? reinterpret_cast<HOOKPROC>(
                                   reinterpret_cast<void*>(GetProcAddress(module, HideHookProc)))
                             : nullptr;
    if (!proc)
        throw std::runtime_error("cannot load the hook " E2E_HIDE_HOOK_DLL);
    HideRecord& record = SharedHideRecord();
    InterlockedExchange(&record.Count, 0);
    Hook_ = SetWindowsHookExW(WH_CALLWNDPROC, proc, module, thread);
    if (!Hook_)
        throw std::runtime_error("cannot set the hook: error " + std::to_string(GetLastError()));
}

HideWatch::~HideWatch() { UnhookWindowsHookEx(Hook_); }

std::optional<HideRecord::Entry> HideWatch::FirstFor(HWND window) const
{
    const HideRecord& record = SharedHideRecord();
    const LONG count = std::min<LONG>(record.Count, LONG(std::size(record.Entries)));
    for (LONG i = 0; i < count; ++i)
        if (record.Entries[i].Window == DWORD(reinterpret_cast<UINT_PTR>(window)))
            return record.Entries[i];
    return std::nullopt;
}

void ZandrelTest::Start(const std::wstring& arguments, const std::wstring& exe,
                        const std::wstring& directory)
{
    Zandrel = std::make_unique<Process>(exe, arguments, directory);
    Hides = std::make_unique<HideWatch>(Zandrel->ThreadId());
}

HWND ZandrelTest::WaitForApplicationWindow()
{
    HWND app = nullptr;
    WaitUntil([&] {
        app = FindApplicationWindow(*Zandrel);
        return app && WindowText(app) == L"zandrel";
    });
    return app;
}

HWND ZandrelTest::WaitForForm()
{
    HWND form = nullptr;
    WaitUntil([&] {
        HWND app = FindApplicationWindow(*Zandrel);
        form = app ? FindOwnedWindow(*Zandrel, app) : nullptr;
        return form && GetForegroundWindow() == form;
    });
    return form && GetForegroundWindow() == form ? form : nullptr;
}

HWND ZandrelTest::WaitForErrorBox()
{
    HWND box = nullptr;
    WaitUntil([&] { return (box = FindMessageBox(*Zandrel)) != nullptr; });
    return box;
}

::testing::AssertionResult ZandrelTest::EndsWithExitCode0()
{
    const std::optional<DWORD> code = Zandrel->WaitForExit(20s);
    if (!code)
        return ::testing::AssertionFailure()
               << "zandrel is still running; its windows:" << Windows();
    if (*code != 0)
        return ::testing::AssertionFailure() << "zandrel ended with exit code " << *code;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ZandrelTest::PressTakesTheCapture(HWND form)
{
    // A capture still held from an earlier press would pass for this one's.
    if (!WaitUntil([&] { return MouseCaptureOf(Zandrel->ThreadId()) != form; }))
        return ::testing::AssertionFailure() << "the form kept the capture of an earlier press";
    Press(Button::Left);
    WaitUntil([&] { return MouseCaptureOf(Zandrel->ThreadId()) == form || !Zandrel->Running(); });
    if (!Zandrel->Running())
        return ::testing::AssertionFailure()
               << "zandrel ended: the press, or the input before it, ended the run";
    if (MouseCaptureOf(Zandrel->ThreadId()) != form)
        return ::testing::AssertionFailure() << "the press on the form did not capture the mouse";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ZandrelTest::CursorShowsAgain(HWND form, bool expected)
{
    std::optional<HideRecord::Entry> hide;
    WaitUntil([&] { return (hide = Hides->FirstFor(form)) || !Zandrel->Running(); }, 20s);
    if (!hide)
        hide = Hides->FirstFor(form); // made before the run ended
    if (!hide)
        return ::testing::AssertionFailure()
               << "the hook in zandrel's thread saw the form neither hidden nor destroyed";
    if (!hide->Foreground)
        return ::testing::AssertionFailure() << "the form was not the foreground window";
    if (bool(hide->CursorShowing) != expected)
        return ::testing::AssertionFailure()
               << "the cursor " << (hide->CursorShowing ? "showed" : "stayed hidden")
               << " while the form was the foreground window";
    return ::testing::AssertionSuccess();
}

void ZandrelTest::TearDown()
{
    ReleaseAll();
    Zandrel.reset();
    Hides.reset();
}

} // namespace e2e
