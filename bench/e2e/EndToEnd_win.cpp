// The end-to-end benchmark, a Win32 driver run under Wine on a virtual display of 1920 × 1080:
// how long zandrel.exe takes from CreateProcess until its cover is up (visible, topmost, the size
// of the screen, and showing the wallpaper on a set of probe pixels read back from the screen), and
// the same for the baseline program, a topmost pop-up painted with one colour, the platform's
// floor; the processor time and the page faults that each spends until then; then, with the cover
// up, the processor time that each spends over 5 s of waiting, and its peak working set.
//
//   zandrel_e2e ZANDREL_EXE BASELINE_EXE OUT_JSON [RUNS [SEED]]
//
// RUNS runs of each program (21 unless given), in pairs, each pair in an order drawn at random
// (from SEED when given), so that both programs see the same machine and neither always comes
// second. On a shared machine one run says little: every figure is the median of its runs, with the
// quartiles beside it, and the machine's load average goes into the JSON with them.
//
// The wallpaper, a 1920 × 1080 24-bit BMP file, is written next to OUT_JSON and set, centred, in
// the session's registry for the time of the run; the values found there are put back at the end.
#include "Baseline.h"
#include "BmpBuilder.h"
#include "SavedRegistryValue_win.h"
#include "WindowsPath.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int PictureWidth = 1920, PictureHeight = 1080;
constexpr int DefaultRuns = 21;
// The processor time over 5 s of waiting is measured in the first pairs only: it is nearly always
// 0, and each costs 10 s of the run.
constexpr int WaitingRuns = 5;
constexpr DWORD WaitingMs = 5000;
constexpr double CoverLimitMs = 20000;

double NowMs()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A point of the screen and the colour (COLORREF) that the cover must show there.
struct TProbe {
    int X, Y;
    COLORREF Colour;
};

COLORREF ColorRef(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The corners, the middle and points between: a picture placed one pixel off, or only partly
// painted, fails at least one.
std::vector<TProbe> Probes(int width, int height, bool wallpaper)
{
    const int xs[] = {0, width / 4, width / 2, width - 1 - width / 4, width - 1};
    const int ys[] = {0, height / 3, height / 2, height - 1 - height / 3, height - 1};
    std::vector<TProbe> probes;
    for (const int y : ys)
        for (const int x : xs)
            probes.push_back({x, y, wallpaper ? ColorRef(bmp::Pattern(x, y)) : BaselineColour});
    return probes;
}

// Text in the code page, as the command line gives the paths.
void SetString(HKEY key, const char* name, const std::string& text)
{
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   DWORD(text.size() + 1));
}

struct TFindWindow {
    DWORD Process;
    HWND Found;
};

BOOL CALLBACK FindCover(HWND window, LPARAM param)
{
    auto* f = reinterpret_cast<TFindWindow*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != f->Process || !IsWindowVisible(window) ||
        !(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
        return TRUE;
    RECT r;
    GetWindowRect(window, &r);
    if (r.left > 0 || r.top > 0 || r.right < GetSystemMetrics(SM_CXSCREEN) ||
        r.bottom < GetSystemMetrics(SM_CYSCREEN))
        return TRUE;
    f->Found = window;
    return FALSE;
}

// The visible, topmost window of the process that covers the whole screen, if there is one.
HWND CoverOf(DWORD process)
{
    TFindWindow find{process, nullptr};
    EnumWindows(FindCover, reinterpret_cast<LPARAM>(&find));
    return find.Found;
}

bool ScreenShows(const std::vector<TProbe>& probes)
{
    HDC screen = GetDC(nullptr);
    bool all = true;
    for (const TProbe& p : probes)
        if (GetPixel(screen, p.X, p.Y) != p.Colour) {
            all = false;
            break;
        }
    ReleaseDC(nullptr, screen);
    return all;
}

// The window at the middle of the screen belongs to the process: nothing lies above the cover.
bool OnTop(DWORD process)
{
    POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
    DWORD owner = 0;
    GetWindowThreadProcessId(GetAncestor(WindowFromPoint(middle), GA_ROOT), &owner);
    return owner == process;
}

// The processor time, kernel and user, of the threads that the process has now, in Wine's figures.
// Summed thread by thread: Wine's GetProcessTimes of another process gives figures that do not
// move, while GetThreadTimes reads the thread's own from the system, counted in 10 ms.
double WineProcessorMs(DWORD process)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    auto ms = [](const FILETIME& t) {
        return double((ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    double total = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process)
            continue;
        if (HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID)) {
            FILETIME created, exited, kernel, user;
            if (GetThreadTimes(thread, &created, &exited, &kernel, &user))
                total += ms(kernel) + ms(user);
            CloseHandle(thread);
        }
    }
    CloseHandle(snapshot);
    return total;
}

// Linux's own figures of the process that Wine runs a Windows program in, read from /proc through
// Wine's Z: drive. Wine gives a thread's times in steps of 10 ms, a good part of what is measured,
// and leaves PageFaultCount at 0 (QueryThreadCycleTime gives 0 as well); the kernel counts each
// thread's time on the processor in nanoseconds (schedstat) and the process's page faults one by
// one (stat). On Windows there is no Z:\proc, and the figures fall back to the system's own.
namespace linux_proc {

std::string Read(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// The names in a folder of /proc that are numbers: processes, or a process's threads.
std::vector<long> Numbers(const std::string& folder)
{
    std::vector<long> numbers;
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return numbers;
    do {
        char* end = nullptr;
        const long n = std::strtol(entry.cFileName, &end, 10);
        if (n > 0 && *end == 0)
            numbers.push_back(n);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return numbers;
}

std::string Folder(long pid) { return "Z:\\proc\\" + std::to_string(pid); }

// The Linux process whose command line starts with exe, as Wine sets it (the Windows command line,
// split); 0 when there is none. Each file read here is a call to the wineserver, some 0.3 ms, and
// the machine has a few hundred processes: they are tried in the order in which the kernel hands
// out their numbers, from the one after `after` (the program found last) on, so that the process
// started since comes among the first.
long Find(const std::string& exe, long after)
{
    std::vector<long> pids = Numbers("Z:\\proc");
    constexpr long Wrap = 1L << 22; // the largest pid_max: numbers count up to it and start again
    std::sort(pids.begin(), pids.end(), [after](long a, long b) {
        return (a - after - 1 + Wrap) % Wrap < (b - after - 1 + Wrap) % Wrap;
    });
    for (const long pid : pids) {
        const std::string command = Read(Folder(pid) + "\\cmdline");
        if (_stricmp(command.c_str(), exe.c_str()) == 0) // up to the first NUL: the program
            return pid;
    }
    return 0;
}

// The time on the processor that the process's threads have had so far, and its page faults.
struct TFigures {
    double ProcessorMs = -1;
    double PageFaults = -1;
};

TFigures FiguresOf(long pid)
{
    TFigures figures;
    // stat: "pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt ...", the
    // name in parentheses may hold spaces.
    const std::string stat = Read(Folder(pid) + "\\stat");
    const std::size_t name = stat.rfind(')');
    unsigned long minor = 0, major = 0;
    if (name != std::string::npos &&
        std::sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %lu %*u %lu", &minor,
                    &major) == 2)
        figures.PageFaults = double(minor) + double(major);
    // schedstat: "time on the processor (ns), time waiting for it (ns), slices", per thread.
    double ns = 0;
    bool any = false;
    for (const long thread : Numbers(Folder(pid) + "\\task")) {
        const std::string line =
            Read(Folder(pid) + "\\task\\" + std::to_string(thread) + "\\schedstat");
        unsigned long long run = 0;
        if (std::sscanf(line.c_str(), "%llu", &run) == 1) {
            ns += double(run);
            any = true;
        }
    }
    if (any)
        figures.ProcessorMs = ns / 1e6;
    return figures;
}

// The load averages over 1, 5 and 15 minutes, as uptime gives them; empty where there is no /proc.
std::vector<double> LoadAverage()
{
    double load[3];
    if (std::sscanf(Read("Z:\\proc\\loadavg").c_str(), "%lf %lf %lf", &load[0], &load[1],
                    &load[2]) != 3)
        return {};
    return {load[0], load[1], load[2]};
}

} // namespace linux_proc

struct TRun {
    double CoverMs = -1;                // -1: the cover never came up within the limit
    double ProcessorToCoverMs = -1;     // the processor time that the program spent until then
    double WineProcessorToCoverMs = -1; // the same in Wine's figures, which count in 10 ms
    double PageFaultsToCover = -1;
    double SampleLagMs = -1; // from the cover's sighting to the reading of the figures above
    double ProcessorMs = -1; // over WaitingMs with the cover up, in the runs that wait
    double PeakWorkingSet = -1;
    bool LinuxFigures = false; // the processor time and the faults are Linux's, not Wine's
    bool Dismissed = false;    // ended by a key press (else it was terminated)
    DWORD ExitCode = 0;
};

void PressSpace()
{
    INPUT keys[2]{};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_SPACE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

// The processor time of the process so far: Linux's figure when the process was found there
// (linuxPid), Wine's otherwise.
double ProcessorMs(DWORD process, long linuxPid)
{
    return linuxPid ? linux_proc::FiguresOf(linuxPid).ProcessorMs : WineProcessorMs(process);
}

// One run of exe until its cover shows the probes. lastPid is the Linux process found last, where
// the search for this one starts; it becomes this one's.
TRun RunOnce(const std::string& exe, const std::vector<TProbe>& probes, bool measureWaiting,
             long& lastPid)
{
    TRun run;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::string commandLine = "\"" + exe + "\"";
    const double start = NowMs();
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        std::fprintf(stderr, "zandrel_e2e: cannot start %s (error %lu)\n", exe.c_str(),
                     GetLastError());
        return run;
    }
    // The driver asks nothing of the system until the program first waits for input: checking
    // from the start would keep the wineserver and the X server busy while the program needs them
    // (each check reads the window list, some 0.6 ms of the wineserver's time, and once the cover
    // is there 25 pixels back from the X server). Both programs draw their cover before they
    // first wait, so the checks then mostly pass at once; if they do not, they are made as fast
    // as they go, with a yield between, and a program that never waits is checked from the start.
    WaitForInputIdle(info.hProcess, DWORD(CoverLimitMs));
    long linuxPid = 0;
    while (NowMs() - start < CoverLimitMs) {
        const HWND cover = CoverOf(info.dwProcessId);
        if (cover && OnTop(info.dwProcessId) && ScreenShows(probes)) {
            const double seen = NowMs();
            run.CoverMs = seen - start;
            run.WineProcessorToCoverMs = WineProcessorMs(info.dwProcessId);
            linuxPid = linux_proc::Find(exe, lastPid);
            if (linuxPid) {
                lastPid = linuxPid;
                run.LinuxFigures = true;
                const linux_proc::TFigures figures = linux_proc::FiguresOf(linuxPid);
                run.ProcessorToCoverMs = figures.ProcessorMs;
                run.PageFaultsToCover = figures.PageFaults;
            } else {
                run.ProcessorToCoverMs = run.WineProcessorToCoverMs;
            }
            run.SampleLagMs = NowMs() - seen;
            break;
        }
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0)
            break; // it ended without showing its cover
        Sleep(0);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (run.CoverMs >= 0 && measureWaiting) {
        const double before = ProcessorMs(info.dwProcessId, linuxPid);
        Sleep(WaitingMs);
        const double after = ProcessorMs(info.dwProcessId, linuxPid);
        if (before >= 0 && after >= 0)
            run.ProcessorMs = after - before;
    }
    if (GetProcessMemoryInfo(info.hProcess, &memory, sizeof(memory))) {
        run.PeakWorkingSet = double(memory.PeakWorkingSetSize);
        // Windows counts them (soft faults included); Wine leaves the count at 0.
        if (run.PageFaultsToCover < 0 && memory.PageFaultCount > 0)
            run.PageFaultsToCover = double(memory.PageFaultCount);
    }
    if (run.CoverMs >= 0) {
        PressSpace();
        run.Dismissed = WaitForSingleObject(info.hProcess, 10000) == WAIT_OBJECT_0;
    }
    if (!run.Dismissed) {
        TerminateProcess(info.hProcess, 1);
        WaitForSingleObject(info.hProcess, 10000);
    }
    GetExitCodeProcess(info.hProcess, &run.ExitCode);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return run;
}

// The median and the quartiles of the values, each interpolated between the two values around it;
// all -1 when there are none.
struct TSpread {
    double Q1 = -1, Median = -1, Q3 = -1;
};

TSpread SpreadOfAll(std::vector<double> values)
{
    TSpread spread;
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const auto at = [&](double fraction) {
        const double position = fraction * double(values.size() - 1);
        const std::size_t below = std::size_t(position);
        const double above = below + 1 < values.size() ? values[below + 1] : values[below];
        return values[below] + (position - double(below)) * (above - values[below]);
    };
    spread.Q1 = at(0.25);
    spread.Median = at(0.5);
    spread.Q3 = at(0.75);
    return spread;
}

// The same of the figures that could be had: a value below 0 is one that could not.
TSpread SpreadOf(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    return SpreadOfAll(std::move(values));
}

double Median(const std::vector<double>& values) { return SpreadOf(values).Median; }

// A JSON object written field by field; numbers with three decimals.
class TJsonObject {
public:
    TJsonObject& Raw(const std::string& name, const std::string& value)
    {
        fields_.push_back("\"" + name + "\": " + value);
        return *this;
    }
    TJsonObject& Number(const std::string& name, double value) { return Raw(name, Text(value)); }
    TJsonObject& Numbers(const std::string& name, const std::vector<double>& values)
    {
        std::string list = "[";
        for (std::size_t i = 0; i < values.size(); ++i)
            list += (i ? ", " : "") + Text(values[i]);
        return Raw(name, list + "]");
    }
    // The values, and their median and quartiles as name_median, name_q1 and name_q3.
    TJsonObject& Spread(const std::string& name, const std::vector<double>& values,
                        const TSpread& s)
    {
        return Numbers(name, values)
            .Number(name + "_median", s.Median)
            .Number(name + "_q1", s.Q1)
            .Number(name + "_q3", s.Q3);
    }
    // The same of figures where -1 is one that could not be had.
    TJsonObject& Spread(const std::string& name, const std::vector<double>& values)
    {
        return Spread(name, values, SpreadOf(values));
    }
    TJsonObject& String(const std::string& name, const std::string& value)
    {
        return Raw(name, "\"" + value + "\"");
    }
    std::string Text(int indent) const
    {
        const std::string inner(std::size_t(indent) + 2, ' ');
        std::string text = "{\n";
        for (std::size_t i = 0; i < fields_.size(); ++i)
            text += inner + fields_[i] + (i + 1 < fields_.size() ? ",\n" : "\n");
        return text + std::string(std::size_t(indent), ' ') + "}";
    }

private:
    static std::string Text(double value)
    {
        char number[32];
        std::snprintf(number, sizeof number, "%.3f", value);
        return number;
    }
    std::vector<std::string> fields_;
};

std::vector<double> Field(const std::vector<TRun>& runs, double TRun::*field)
{
    std::vector<double> values;
    for (const TRun& r : runs)
        values.push_back(r.*field);
    return values;
}

std::string Summary(const std::vector<TRun>& runs, const char* clock)
{
    std::string dismissed = "[", exits = "[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        dismissed += std::string(i ? ", " : "") + (runs[i].Dismissed ? "true" : "false");
        exits += (i ? ", " : "") + std::to_string(runs[i].ExitCode);
    }
    return TJsonObject()
        .Spread("cover_ms", Field(runs, &TRun::CoverMs))
        .Spread("processor_ms_to_cover", Field(runs, &TRun::ProcessorToCoverMs))
        .String("processor_clock", clock)
        .Spread("wine_processor_ms_to_cover", Field(runs, &TRun::WineProcessorToCoverMs))
        .Spread("page_faults_to_cover", Field(runs, &TRun::PageFaultsToCover))
        .Spread("sample_lag_ms", Field(runs, &TRun::SampleLagMs))
        .Spread("processor_ms_over_5s", Field(runs, &TRun::ProcessorMs))
        .Spread("peak_working_set_bytes", Field(runs, &TRun::PeakWorkingSet))
        .Raw("dismissed_by_key", dismissed + "]")
        .Raw("exit_codes", exits + "]")
        .Text(2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: zandrel_e2e ZANDREL_EXE BASELINE_EXE OUT_JSON [RUNS [SEED]]\n");
        return 2;
    }
    const std::string zandrel = WindowsPath(std::string(argv[1]));
    const std::string baseline = WindowsPath(std::string(argv[2]));
    const std::string out = WindowsPath(std::string(argv[3]));
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : DefaultRuns;
    const unsigned seed =
        argc > 5 ? unsigned(std::strtoul(argv[5], nullptr, 10)) : unsigned(NowMs() * 1000);
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    if (W != PictureWidth || H != PictureHeight)
        std::fprintf(stderr, "zandrel_e2e: the screen is %dx%d, not %dx%d\n", W, H, PictureWidth,
                     PictureHeight);

    const std::string wallpaper = FolderOf(out) + "\\e2e-wallpaper-1920x1080.bmp";
    const bmp::Bytes file = bmp::Rgb24(PictureWidth, PictureHeight, bmp::Pattern);
    if (FILE* f = std::fopen(wallpaper.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    } else {
        std::fprintf(stderr, "zandrel_e2e: cannot write %s\n", wallpaper.c_str());
        return 1;
    }

    const std::vector<double> loadBefore = linux_proc::LoadAverage();
    std::vector<double> loadAtPairs;
    std::string order = "[";
    std::mt19937 random(seed);
    HKEY desktop = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &desktop, nullptr);
    std::vector<TRun> zandrelRuns, baselineRuns;
    {
        const SavedRegistryValue savedWallpaper(desktop, L"Wallpaper");
        const SavedRegistryValue savedTile(desktop, L"TileWallpaper");
        SetString(desktop, "Wallpaper", wallpaper);
        // Centred: the picture is the screen's size and covers it exactly.
        SetString(desktop, "TileWallpaper", "0");
        const std::vector<TProbe> picture = Probes(W, H, true), colour = Probes(W, H, false);
        // A first run of each, not counted, brings the programs and the file into the cache (and
        // finds where the numbers of Linux's processes stand).
        long lastPid = 0;
        RunOnce(baseline, colour, false, lastPid);
        RunOnce(zandrel, picture, false, lastPid);
        for (int i = 0; i < runs; ++i) {
            const std::vector<double> load = linux_proc::LoadAverage();
            loadAtPairs.push_back(load.empty() ? -1 : load[0]);
            const bool zandrelFirst = random() & 1;
            const bool wait = i < WaitingRuns;
            order += std::string(i ? ", " : "") + (zandrelFirst ? "\"ZB\"" : "\"BZ\"");
            if (zandrelFirst)
                zandrelRuns.push_back(RunOnce(zandrel, picture, wait, lastPid));
            baselineRuns.push_back(RunOnce(baseline, colour, wait, lastPid));
            if (!zandrelFirst)
                zandrelRuns.push_back(RunOnce(zandrel, picture, wait, lastPid));
            std::fprintf(stderr,
                         "pair %d (%s): baseline %.1f ms (processor %.1f ms, %.0f faults), "
                         "zandrel %.1f ms (processor %.1f ms, %.0f faults)\n",
                         i + 1, zandrelFirst ? "zandrel first" : "baseline first",
                         baselineRuns.back().CoverMs, baselineRuns.back().ProcessorToCoverMs,
                         baselineRuns.back().PageFaultsToCover, zandrelRuns.back().CoverMs,
                         zandrelRuns.back().ProcessorToCoverMs,
                         zandrelRuns.back().PageFaultsToCover);
        }
    }
    RegCloseKey(desktop);
    const std::vector<double> loadAfter = linux_proc::LoadAverage();

    const double fileBytes = double(file.size());
    const double pictureBytes = double(PictureWidth) * PictureHeight * 4;
    const double surfaceBytes = double(W) * H * 4;
    const auto over = [&](double TRun::*field) {
        return Median(Field(zandrelRuns, field)) - Median(Field(baselineRuns, field));
    };
    // The difference within each pair: the two runs of a pair see nearly the same machine.
    std::vector<double> pairDifferences;
    for (int i = 0; i < runs; ++i) {
        const TRun &z = zandrelRuns[std::size_t(i)], &b = baselineRuns[std::size_t(i)];
        if (z.CoverMs >= 0 && b.CoverMs >= 0)
            pairDifferences.push_back(z.CoverMs - b.CoverMs);
    }
    const bool linuxFigures = std::all_of(zandrelRuns.begin(), zandrelRuns.end(),
                                          [](const TRun& r) { return r.LinuxFigures; }) &&
                              std::all_of(baselineRuns.begin(), baselineRuns.end(),
                                          [](const TRun& r) { return r.LinuxFigures; });
    // Where the processor time comes from: the kernel's count of the threads' time on the
    // processor, in nanoseconds, or the system's, which under Wine counts in 10 ms.
    const char* clock = linuxFigures ? "schedstat" : "GetThreadTimes";
    const double budget = (fileBytes + pictureBytes + surfaceBytes) * 1.1 +
                          Median(Field(baselineRuns, &TRun::PeakWorkingSet));
    const std::string json =
        TJsonObject()
            .Raw("screen", "[" + std::to_string(W) + ", " + std::to_string(H) + "]")
            .Raw("runs", std::to_string(runs))
            .Raw("waiting_runs", std::to_string(std::min(runs, WaitingRuns)))
            .Raw("waiting_ms", std::to_string(WaitingMs))
            .Raw("seed", std::to_string(seed))
            .Raw("order", order + "]")
            .Number("file_bytes", fileBytes)
            .Number("picture_bytes", pictureBytes)
            .Number("surface_bytes", surfaceBytes)
            .Numbers("load_average_before", loadBefore)
            .Numbers("load_average_at_pairs", loadAtPairs)
            .Numbers("load_average_after", loadAfter)
            .Raw("baseline", Summary(baselineRuns, clock))
            .Raw("zandrel", Summary(zandrelRuns, clock))
            .Number("cover_ms_over_baseline_median", over(&TRun::CoverMs))
            .Spread("cover_ms_over_baseline_in_pairs", pairDifferences,
                    SpreadOfAll(pairDifferences))
            .Number("processor_ms_to_cover_over_baseline_median", over(&TRun::ProcessorToCoverMs))
            .Number("page_faults_to_cover_over_baseline_median", over(&TRun::PageFaultsToCover))
            .Number("peak_working_set_budget_bytes", budget)
            .Number("peak_working_set_over_baseline_bytes", over(&TRun::PeakWorkingSet))
            .Text(0) +
        "\n";
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "zandrel_e2e: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fwrite(json.data(), 1, json.size(), f);
    std::fclose(f);
    std::fputs(json.c_str(), stdout);
    DeleteFileA(wallpaper.c_str());
    const bool allUp = std::all_of(zandrelRuns.begin(), zandrelRuns.end(),
                                   [](const TRun& r) { return r.CoverMs >= 0; }) &&
                       std::all_of(baselineRuns.begin(), baselineRuns.end(),
                                   [](const TRun& r) { return r.CoverMs >= 0; });
    return allUp ? 0 : 1;
}
