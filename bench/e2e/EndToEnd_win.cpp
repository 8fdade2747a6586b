// The end-to-end benchmark, a Win32 driver run under Wine on a virtual display: what the user
// waits for when zandrel.exe starts, against the plain GDI program that does the same job with
// nothing but the platform (GdiProgram_win.cpp), the same program in zandrel's windows (the
// structure-matched GDI program, the same file built with GDI_STRUCTURE) and the baseline, one
// topmost pop-up of one colour (Baseline_win.cpp), the platform's floor. For each case (a
// wallpaper file and its placement), each program is timed from CreateProcess until its cover is
// up: a visible topmost window of the process over the whole screen, nothing above it, and every
// probe pixel read back from the screen as the case's picture gives it. Then the processor time
// and the page faults that the program has spent until then (Linux's figures), its peak working
// set, and a click that must end it.
//
//   zandrel_e2e --out JSON [--zandrel EXE] [--gdi EXE] [--structure EXE] [--baseline EXE]
//               [--before EXE] [--rounds N] [--cases NAME,NAME...] [--seed N]
//
// --before adds another build of zandrel.exe (an earlier one), run in the same rounds as the
// others, so that the two are measured on the same machine at the same moments. Once a program's
// cover is up, the driver also times how long a repaint of all of it takes. Three cases of
// pictures far larger than the screen run only when --cases names them.
//
// Each round runs every case once, the cases in an order drawn at random, and for each case the
// programs in an order drawn at random, so that all see the same machine and none always comes
// first. A round before the first, not recorded, brings the programs and the files into the
// system's cache. Every run goes into the JSON (bench/report.py takes the medians), with the
// machine's load average at each round. The wallpaper files are written beside the JSON; the
// registry's wallpaper values and the desktop colour are put back at the end.
#include "Baseline.h"
#include "BenchFiles.h"
#include "Desktop_win.h"
#include "LinuxProcess_win.h"

#include <windows.h>
#include <psapi.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using Colours = std::function<std::uint32_t(int x, int y)>; // 0x00RRGGBB

constexpr int DefaultRounds = 15;
constexpr int RepaintRounds = 5;
constexpr double CoverLimitMs = 20000;
constexpr auto ExitLimit = std::chrono::seconds(10);
// The desktop colour (COLOR_BACKGROUND) of the run: neither the baseline's nor a picture's.
constexpr COLORREF DesktopColour = RGB(0x3A, 0x6E, 0xA5);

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

// ---- The cases

// The 24-bit pictures: neighbouring pixels all differ, so that a copy one pixel off shows, and the
// first pixel, all that a 1 × 1 tile has, is neither black nor a colour of the desktop.
std::uint32_t PictureColour(int x, int y) { return bmp::Pattern(x, y) ^ 0x80C040; }

// How a case's file stores its picture: 24 bits, 8 bits with a colour table (bench::Pal8), or
// RLE8 runs of 255 pixels (bench::Runs8).
enum class TStored { Rgb24, Pal8, Runs8 };

struct TCase {
    const char* Name;
    int Width, Height;
    bool Tiled;
    TStored Stored = TStored::Rgb24;
    // Run only when named: pictures far larger than the screen, for what painting them costs.
    bool OnlyWhenNamed = false;

    std::uint32_t Colour(int x, int y) const
    {
        switch (Stored) {
        case TStored::Pal8: return bench::Palette256Colour(bench::Pal8Index(x, y));
        case TStored::Runs8: return bench::Palette256Colour(bench::RunIndex(x, y));
        case TStored::Rgb24: break;
        }
        return PictureColour(x, y);
    }
    bmp::Bytes File() const
    {
        switch (Stored) {
        case TStored::Pal8: return bench::Pal8(Width, Height);
        case TStored::Runs8: return bench::Runs8(Width, Height);
        case TStored::Rgb24: break;
        }
        return bmp::Rgb24(Width, Height, PictureColour);
    }
    int Bits() const { return Stored == TStored::Rgb24 ? 24 : 8; }
};

const TCase Cases[] = {
    {"centre_1920x1080_rgb24", 1920, 1080, false},
    {"centre_3840x2160_rgb24", 3840, 2160, false},
    {"centre_3840x2160_pal8", 3840, 2160, false, TStored::Pal8},
    // Larger than the 3840 × 2160 screen: what the picture costs in memory beyond its own pixels.
    {"centre_4000x3000_rgb24", 4000, 3000, false},
    {"tile_1x1_rgb24", 1, 1, true},
    {"tile_8x8_rgb24", 8, 8, true},
    {"tile_300x200_rgb24", 300, 200, true},
    // Pictures of 256 MiB, far wider or far taller than the screen, tiled and centred.
    {"tile_31080x2159_rle8", 31080, 2159, true, TStored::Runs8, true},
    {"centre_31080x2159_rle8", 31080, 2159, false, TStored::Runs8, true},
    {"tile_1919x34970_rle8", 1919, 34970, true, TStored::Runs8, true},
};

// A point of the screen and the colour (COLORREF) that the cover must show there.
struct TProbe {
    int X, Y;
    COLORREF Colour;
};

// The corners, the middle and points between, and around one copy of the picture (the centred
// one, or the tile at the middle of the screen) its corners and the pixels diagonally outside
// them: a picture placed one pixel off, of the wrong colours, or only partly painted fails at
// least one.
std::vector<TProbe> Probes(int W, int H, const Colours& colours, const RECT* copy)
{
    std::vector<POINT> points;
    for (const int y : {0, H / 3, H / 2, H - 1 - H / 3, H - 1})
        for (const int x : {0, W / 4, W / 2, W - 1 - W / 4, W - 1})
            points.push_back({x, y});
    if (copy)
        for (const LONG y : {copy->top - 1, copy->top, copy->bottom - 1, copy->bottom})
            for (const LONG x : {copy->left - 1, copy->left, copy->right - 1, copy->right})
                points.push_back({x, y});
    std::vector<TProbe> probes;
    for (const POINT& p : points) {
        const bool onScreen = p.x >= 0 && p.x < W && p.y >= 0 && p.y < H;
        const bool seen = std::any_of(probes.begin(), probes.end(),
                                      [&](const TProbe& q) { return q.X == p.x && q.Y == p.y; });
        if (onScreen && !seen) {
            const std::uint32_t rgb = colours(p.x, p.y);
            probes.push_back({p.x, p.y, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF)});
        }
    }
    return probes;
}

// What the screen shows under the case's cover: the picture centred over the desktop colour (the
// halving rounds toward zero, as C++'s division does), or tiled from the top-left corner.
std::vector<TProbe> ProbesOf(const TCase& c, int W, int H)
{
    const int w = c.Width, h = c.Height;
    if (c.Tiled) {
        const int left = W / 2 / w * w, top = H / 2 / h * h;
        const RECT tile{left, top, left + w, top + h};
        return Probes(
            W, H, [&](int x, int y) { return c.Colour(x % w, y % h); }, &tile);
    }
    const int left = (W - w) / 2, top = (H - h) / 2;
    const RECT picture{left, top, left + w, top + h};
    const std::uint32_t desktop = e2e::Rgb(DesktopColour);
    return Probes(
        W, H,
        [&](int x, int y) {
            const bool inside = x >= left && x < left + w && y >= top && y < top + h;
            return inside ? c.Colour(x - left, y - top) : desktop;
        },
        &picture);
}

// ---- One run of a program

struct TProgram {
    std::string Name; // "zandrel", "gdi", "structure", "baseline"
    std::string Exe;  // its Windows path, which is also the start of its Linux command line
};

struct TRun {
    double CoverMs = -1;     // CreateProcess → the cover up; -1: not within the limit
    double ProcessorMs = -1; // Linux's figures for the process until then
    double PageFaults = -1;
    double PeakWorkingSet = -1; // bytes, with the cover up, before the click
    double RepaintMs = -1;      // a repaint of the whole cover, median of RepaintRounds
    long ExitCode = -1;         // after the click; -1: it did not end (then it was terminated)
};

bool ScreenShows(const std::vector<TProbe>& probes)
{
    HDC screen = GetDC(nullptr);
    const bool all = std::all_of(probes.begin(), probes.end(), [&](const TProbe& p) {
        return GetPixel(screen, p.X, p.Y) == p.Colour;
    });
    ReleaseDC(nullptr, screen);
    return all;
}

// The process's visible topmost window over the whole screen, or null.
HWND CoverOf(const e2e::Process& process)
{
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    const std::vector<HWND> windows = process.TopLevelWindows();
    const auto cover = std::find_if(windows.begin(), windows.end(), [&](HWND w) {
        const RECT r = e2e::WindowRect(w);
        return IsWindowVisible(w) && e2e::IsTopmost(w) && r.left <= 0 && r.top <= 0 &&
               r.right >= W && r.bottom >= H;
    });
    return cover == windows.end() ? nullptr : *cover;
}

// The time the program takes to paint its whole cover again, as when a window that hid it goes:
// UpdateWindow sends the window's thread WM_PAINT and waits until it has been handled. The median
// of RepaintRounds.
double RepaintMs(HWND cover)
{
    std::vector<double> times;
    for (int i = 0; i < RepaintRounds; ++i) {
        if (!InvalidateRect(cover, nullptr, FALSE))
            return -1;
        const double start = NowMs();
        UpdateWindow(cover);
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The cover, once it is up: the process has a visible topmost window over the whole screen, the
// window at the middle of the screen is one of its own, and the screen shows the probes. Null
// until then.
HWND CoverUp(const e2e::Process& process, const std::vector<TProbe>& probes)
{
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    const HWND cover = CoverOf(process);
    if (!cover)
        return nullptr;
    DWORD owner = 0;
    GetWindowThreadProcessId(GetAncestor(WindowFromPoint(POINT{W / 2, H / 2}), GA_ROOT), &owner);
    return owner == process.Id() && ScreenShows(probes) ? cover : nullptr;
}

// A named event, made and closed at once: nothing waits for it, but a trace of the wineserver's
// requests (scripts/bench --requests) shows its name: where in a program's life the driver saw its
// cover ("cover-PID"), and the case of the runs that follow ("case-NAME").
void MarkInServerTrace(const std::string& what)
{
    const std::string name = "zandrel-e2e-" + what;
    if (HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str()))
        CloseHandle(event);
}

// lastPid: the Linux process found last, where the search for this one starts; it becomes this
// one's.
TRun RunOnce(const TProgram& program, const std::vector<TProbe>& probes, long& lastPid)
{
    TRun run;
    const double start = NowMs();
    std::unique_ptr<e2e::Process> process;
    try {
        process = std::make_unique<e2e::Process>(e2e::Widen(program.Exe));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zandrel_e2e: %s\n", e.what());
        return run;
    }
    // The driver asks nothing of the system until the program first waits for input: checking
    // from the start would keep the wineserver and the X server busy while the program needs them
    // (each check reads the window list, and once a cover is there the probes from the X server).
    // Every program here draws its cover before it first waits, so the checks then mostly pass at
    // once; if they do not, they are made as fast as they go, with a yield between, and a program
    // that never waits is checked from the start.
    WaitForInputIdle(process->Handle(), DWORD(CoverLimitMs));
    HWND cover = nullptr;
    while (NowMs() - start < CoverLimitMs && process->Running()) {
        if ((cover = CoverUp(*process, probes))) {
            run.CoverMs = NowMs() - start;
            break;
        }
        Sleep(0);
    }
    if (run.CoverMs >= 0) {
        if (const long pid = linux_proc::Find(program.Exe, lastPid)) {
            lastPid = pid;
            const linux_proc::Figures figures = linux_proc::FiguresOf(pid);
            run.ProcessorMs = figures.ProcessorMs;
            run.PageFaults = figures.PageFaults;
        }
        char pid[16];
        std::snprintf(pid, sizeof pid, "%04lx", process->Id());
        MarkInServerTrace(std::string("cover-") + pid);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process->Handle(), &memory, sizeof memory))
        run.PeakWorkingSet = double(memory.PeakWorkingSetSize);
    if (run.CoverMs >= 0) {
        run.RepaintMs = RepaintMs(cover);
        e2e::Press(e2e::Button::Left);
        e2e::Release(e2e::Button::Left);
        if (const std::optional<DWORD> code = process->WaitForExit(ExitLimit))
            run.ExitCode = long(*code);
    }
    return run; // the process, if it is still running, ends with its object
}

Json ToJson(const TRun& run)
{
    return {{"cover_ms", run.CoverMs},
            {"processor_ms_to_cover", run.ProcessorMs},
            {"page_faults_to_cover", run.PageFaults},
            {"peak_working_set_bytes", run.PeakWorkingSet},
            {"repaint_ms", run.RepaintMs},
            {"exit_code", run.ExitCode}};
}

// ---- The command line

struct TOptions {
    std::string Out;
    std::vector<TProgram> Programs;
    int Rounds = DefaultRounds;
    unsigned Seed = unsigned(NowMs() * 1000);
    std::vector<const TCase*> Cases;
};

[[noreturn]] void Usage(const std::string& why)
{
    std::fprintf(stderr,
                 "zandrel_e2e: %s\n"
                 "usage: zandrel_e2e --out JSON [--zandrel EXE] [--gdi EXE] [--structure EXE]\n"
                 "                   [--baseline EXE] [--before EXE] [--rounds N]\n"
                 "                   [--cases NAME,NAME...]\n"
                 "                   [--seed N]\n"
                 "cases:",
                 why.c_str());
    for (const TCase& c : Cases)
        std::fprintf(stderr, " %s", c.Name);
    std::fprintf(stderr, "\n");
    std::exit(2);
}

TOptions ParseOptions(int argc, char** argv)
{
    TOptions options;
    options.Programs = {{"zandrel", ZANDREL_EXE},
                        {"gdi", GDI_EXE},
                        {"structure", STRUCTURE_EXE},
                        {"baseline", BASELINE_EXE}};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 == argc)
            Usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--out")
            options.Out = value;
        else if (option == "--zandrel")
            options.Programs[0].Exe = value;
        else if (option == "--gdi")
            options.Programs[1].Exe = value;
        else if (option == "--structure")
            options.Programs[2].Exe = value;
        else if (option == "--baseline")
            options.Programs[3].Exe = value;
        else if (option == "--before")
            options.Programs.push_back({"before", value});
        else if (option == "--rounds")
            options.Rounds = std::max(1, std::atoi(value.c_str()));
        else if (option == "--seed")
            options.Seed = unsigned(std::strtoul(value.c_str(), nullptr, 10));
        else if (option == "--cases") {
            for (std::size_t from = 0; from <= value.size();) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                const std::string name = value.substr(from, comma - from);
                const auto* found = std::find_if(std::begin(Cases), std::end(Cases),
                                                 [&](const TCase& c) { return name == c.Name; });
                if (found == std::end(Cases))
                    Usage("no case " + name);
                options.Cases.push_back(found);
                from = comma + 1;
            }
        } else
            Usage("unknown option " + option);
    }
    if (options.Out.empty())
        Usage("no --out");
    if (options.Cases.empty())
        for (const TCase& c : Cases)
            if (!c.OnlyWhenNamed)
                options.Cases.push_back(&c);
    for (TProgram& p : options.Programs)
        p.Exe = WindowsPath(p.Exe);
    options.Out = WindowsPath(options.Out);
    return options;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

double LoadAverageNow()
{
    const std::vector<double> load = linux_proc::LoadAverage();
    return load.empty() ? -1 : load[0];
}

} // namespace

int main(int argc, char** argv)
{
    const TOptions options = ParseOptions(argc, argv);
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);

    struct TCaseRun {
        const TCase* Case;
        std::wstring File;
        std::uintmax_t FileBytes;
        std::vector<TProbe> Probes;
        Json Rounds = Json::array();
    };
    std::vector<TCaseRun> caseRuns;
    for (const TCase* c : options.Cases) {
        const std::wstring file = e2e::Widen(FolderOf(options.Out) + "\\e2e-" + c->Name + ".bmp");
        const bmp::Bytes bytes = c->File();
        try {
            e2e::WriteFileAt(file, bytes);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zandrel_e2e: %s\n", e.what());
            return 1;
        }
        caseRuns.push_back({c, file, bytes.size(), ProbesOf(*c, W, H)});
    }
    const std::vector<TProbe> baselineProbes = Probes(
        W, H, [](int, int) { return e2e::Rgb(BaselineColour); }, nullptr);

    Json out;
    out["screen"] = {W, H};
    out["rounds"] = options.Rounds;
    out["seed"] = options.Seed;
    for (const TProgram& p : options.Programs)
        out["programs"][p.Name] = p.Exe;
    out["load_average_before"] = linux_proc::LoadAverage();

    bool allUp = true;
    {
        e2e::DesktopSettings settings;
        const e2e::BackgroundColour background(DesktopColour);
        std::mt19937 random(options.Seed);
        std::vector<TProgram> programs = options.Programs;
        long lastPid = 0;
        // Round 0 is the one before the first, not recorded.
        for (int round = 0; round <= options.Rounds; ++round) {
            const double load = LoadAverageNow();
            std::vector<TCaseRun*> order;
            for (TCaseRun& c : caseRuns)
                order.push_back(&c);
            std::shuffle(order.begin(), order.end(), random);
            for (TCaseRun* c : order) {
                settings.SetString(L"Wallpaper", c->File);
                settings.SetString(L"TileWallpaper", c->Case->Tiled ? L"1" : L"0");
                MarkInServerTrace(std::string("case-") + c->Case->Name);
                std::shuffle(programs.begin(), programs.end(), random);
                Json entry{{"round", round}, {"load_average", load}, {"order", Json::array()}};
                std::string line;
                for (const TProgram& p : programs) {
                    const TRun run =
                        RunOnce(p, p.Name == "baseline" ? baselineProbes : c->Probes, lastPid);
                    allUp = allUp && (round == 0 || (run.CoverMs >= 0 && run.ExitCode == 0));
                    entry["order"].push_back(p.Name);
                    entry[p.Name] = ToJson(run);
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "  %s %.1f ms (%.1f ms, %.0f faults, %.1f MiB)", p.Name.c_str(),
                                  run.CoverMs, run.ProcessorMs, run.PageFaults,
                                  run.PeakWorkingSet / 1048576);
                    line += text;
                }
                std::fprintf(stderr, "%dx%d round %d %s:%s\n", W, H, round, c->Case->Name,
                             line.c_str());
                if (round > 0)
                    c->Rounds.push_back(entry);
            }
        }
    } // the wallpaper settings and the desktop colour are put back here

    out["load_average_after"] = linux_proc::LoadAverage();
    out["cases"] = Json::array();
    for (const TCaseRun& c : caseRuns) {
        out["cases"].push_back({{"name", c.Case->Name},
                                {"width", c.Case->Width},
                                {"height", c.Case->Height},
                                {"bits", c.Case->Bits()},
                                {"tiled", c.Case->Tiled},
                                {"file_bytes", c.FileBytes},
                                {"probes", c.Probes.size()},
                                {"rounds", c.Rounds}});
        DeleteFileW(c.File.c_str());
    }
    std::ofstream json(options.Out);
    json << out.dump(1) << "\n";
    if (!json) {
        std::fprintf(stderr, "zandrel_e2e: cannot write %s\n", options.Out.c_str());
        return 1;
    }
    return allUp ? 0 : 1;
}
