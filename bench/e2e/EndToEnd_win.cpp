// The end-to-end benchmark, a Win32 driver run under Wine on a virtual display of 1920 × 1080:
// how long zandrel.exe takes from CreateProcess until its cover is up (visible, topmost, the size
// of the screen, and showing the wallpaper on a set of probe pixels read back from the screen), and
// the same for the baseline program, a topmost pop-up painted with one colour, the platform's
// floor; then, with the cover up, the processor time that each spends over 5 s of waiting and its
// peak working set. The runs of the two programs alternate, so that both see the same machine.
//
//   zandrel_e2e ZANDREL_EXE BASELINE_EXE OUT_JSON [RUNS]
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
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int PictureWidth = 1920, PictureHeight = 1080;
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

// The processor time, kernel and user, of the threads that the process has now. Summed thread by
// thread: Wine's GetProcessTimes of another process gives figures that do not move, while
// GetThreadTimes reads the thread's own from the system.
double ProcessorMs(DWORD process)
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

struct TRun {
    double CoverMs = -1;            // -1: the cover never came up within the limit
    double ProcessorToCoverMs = -1; // the processor time that the program spent until then
    double ProcessorMs = -1;        // over WaitingMs with the cover up
    double PeakWorkingSet = -1;
    bool Dismissed = false; // ended by a key press (else it was terminated)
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

TRun RunOnce(const std::string& exe, const std::vector<TProbe>& probes, bool measureWaiting)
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
    // Polled as fast as the checks go, with a yield between: each looks at the window list and
    // reads a few pixels back from the X server, well under a millisecond.
    while (NowMs() - start < CoverLimitMs) {
        const HWND cover = CoverOf(info.dwProcessId);
        if (cover && OnTop(info.dwProcessId) && ScreenShows(probes)) {
            run.CoverMs = NowMs() - start;
            run.ProcessorToCoverMs = ProcessorMs(info.dwProcessId);
            break;
        }
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0)
            break; // it ended without showing its cover
        Sleep(0);
    }
    if (run.CoverMs >= 0 && measureWaiting) {
        const double before = ProcessorMs(info.dwProcessId);
        Sleep(WaitingMs);
        const double after = ProcessorMs(info.dwProcessId);
        if (before >= 0 && after >= 0)
            run.ProcessorMs = after - before;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(info.hProcess, &memory, sizeof(memory)))
        run.PeakWorkingSet = double(memory.PeakWorkingSetSize);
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

double Median(std::vector<double> values)
{
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }),
                 values.end());
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string List(const std::vector<TRun>& runs, double TRun::*field)
{
    std::string out = "[";
    for (std::size_t i = 0; i < runs.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%s%.3f", i ? ", " : "", runs[i].*field);
        out += number;
    }
    return out + "]";
}

std::string Summary(const std::vector<TRun>& runs)
{
    std::string dismissed = "[";
    for (std::size_t i = 0; i < runs.size(); ++i)
        dismissed += std::string(i ? ", " : "") + (runs[i].Dismissed ? "true" : "false");
    dismissed += "]";
    std::string exits = "[";
    for (std::size_t i = 0; i < runs.size(); ++i)
        exits += (i ? ", " : "") + std::to_string(runs[i].ExitCode);
    exits += "]";
    auto median = [&](double TRun::*field) {
        std::vector<double> v;
        for (const TRun& r : runs)
            v.push_back(r.*field);
        return Median(v);
    };
    char text[2048];
    std::snprintf(text, sizeof text,
                  "{\n    \"cover_ms\": %s,\n    \"cover_ms_median\": %.3f,\n"
                  "    \"processor_ms_to_cover\": %s,\n"
                  "    \"processor_ms_to_cover_median\": %.3f,\n"
                  "    \"processor_ms_over_5s\": %s,\n    \"processor_ms_over_5s_median\": %.3f,\n"
                  "    \"peak_working_set_bytes\": %s,\n"
                  "    \"peak_working_set_bytes_median\": %.0f,\n"
                  "    \"dismissed_by_key\": %s,\n    \"exit_codes\": %s\n  }",
                  List(runs, &TRun::CoverMs).c_str(), median(&TRun::CoverMs),
                  List(runs, &TRun::ProcessorToCoverMs).c_str(), median(&TRun::ProcessorToCoverMs),
                  List(runs, &TRun::ProcessorMs).c_str(), median(&TRun::ProcessorMs),
                  List(runs, &TRun::PeakWorkingSet).c_str(), median(&TRun::PeakWorkingSet),
                  dismissed.c_str(), exits.c_str());
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: zandrel_e2e ZANDREL_EXE BASELINE_EXE OUT_JSON [RUNS]\n");
        return 2;
    }
    const std::string zandrel = WindowsPath(std::string(argv[1]));
    const std::string baseline = WindowsPath(std::string(argv[2]));
    const std::string out = WindowsPath(std::string(argv[3]));
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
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
        // A first run of each, not counted, brings the programs and the file into the cache.
        RunOnce(baseline, colour, false);
        RunOnce(zandrel, picture, false);
        for (int i = 0; i < runs; ++i) {
            baselineRuns.push_back(RunOnce(baseline, colour, true));
            zandrelRuns.push_back(RunOnce(zandrel, picture, true));
            std::fprintf(stderr, "run %d: baseline %.1f ms, zandrel %.1f ms\n", i + 1,
                         baselineRuns.back().CoverMs, zandrelRuns.back().CoverMs);
        }
    }
    RegCloseKey(desktop);

    const double fileBytes = double(file.size());
    const double pictureBytes = double(PictureWidth) * PictureHeight * 4;
    const double surfaceBytes = double(W) * H * 4;
    std::vector<double> zc, bc, zw, bw;
    for (const TRun& r : zandrelRuns) {
        zc.push_back(r.CoverMs);
        zw.push_back(r.PeakWorkingSet);
    }
    for (const TRun& r : baselineRuns) {
        bc.push_back(r.CoverMs);
        bw.push_back(r.PeakWorkingSet);
    }
    const double budget = (fileBytes + pictureBytes + surfaceBytes) * 1.1 + Median(bw);
    char head[1024];
    std::snprintf(head, sizeof head,
                  "{\n  \"screen\": [%d, %d],\n  \"runs\": %d,\n  \"waiting_ms\": %lu,\n"
                  "  \"file_bytes\": %.0f,\n  \"picture_bytes\": %.0f,\n"
                  "  \"surface_bytes\": %.0f,\n",
                  W, H, runs, WaitingMs, fileBytes, pictureBytes, surfaceBytes);
    char tail[1024];
    std::snprintf(tail, sizeof tail,
                  "  \"cover_ms_over_baseline_median\": %.3f,\n"
                  "  \"peak_working_set_budget_bytes\": %.0f,\n"
                  "  \"peak_working_set_over_baseline_bytes\": %.0f\n}\n",
                  Median(zc) - Median(bc), budget, Median(zw) - Median(bw));
    const std::string json = std::string(head) + "  \"baseline\": " + Summary(baselineRuns) +
                             ",\n  \"zandrel\": " + Summary(zandrelRuns) + ",\n" + tail;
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
