// What the platform's own drawing costs for the same work: loading the file with LoadImageA, and
// the same tiling as ComposeWallpaper's with one BitBlt per copy.
#include "BenchFiles.h"
#include "Benchmarks.h"
#include "DibSection_win.h"

#include <benchmark/benchmark.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace bench {

namespace {

// Paints the pattern on a picture.
void DrawPattern(const TDibSection& picture)
{
    const TSurface& s = picture.Surface();
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Row(y)[x] = bmp::Pattern(x, y);
}

// The case's file, written once to the temporary folder.
std::string FileOnDisk(const TDecodeCase& c)
{
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "zandrel-bench-" + c.Name + ".bmp";
    const bmp::Bytes& bytes = FileOf(c);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void GdiLoad(benchmark::State& state, const TDecodeCase* c)
{
    const std::string path = FileOnDisk(*c);
    for (auto _ : state) {
        HANDLE bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                   LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (!bitmap) {
            state.SkipWithError("LoadImageA failed");
            break;
        }
        DeleteObject(bitmap);
    }
    DeleteFileA(path.c_str());
    state.SetBytesProcessed(state.iterations() * std::int64_t(c->Width) * c->Height * 4);
}

// The picture is a 32-bit DIB section like the screen's surface, so that each BitBlt is a plain
// copy with no conversion: the platform's quickest case.
void GdiTile(benchmark::State& state, const TComposeCase* c)
{
    const TDibSection picture(c->Width, c->Height);
    DrawPattern(picture);
    const TDibSection screen(ScreenWidth, ScreenHeight);
    const RECT all{0, 0, ScreenWidth, ScreenHeight};
    for (auto _ : state) {
        if (!c->Tile) {
            FillRect(screen.DC(), &all, GetSysColorBrush(COLOR_BACKGROUND));
            BitBlt(screen.DC(), (ScreenWidth - c->Width) / 2, (ScreenHeight - c->Height) / 2,
                   c->Width, c->Height, picture.DC(), 0, 0, SRCCOPY);
        } else {
            for (int y = 0; y < ScreenHeight; y += c->Height)
                for (int x = 0; x < ScreenWidth; x += c->Width)
                    BitBlt(screen.DC(), x, y, c->Width, c->Height, picture.DC(), 0, 0, SRCCOPY);
        }
        GdiFlush();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ScreenWidth) * ScreenHeight * 4);
}

} // namespace

void RegisterGdiBenchmarks()
{
    for (const TDecodeCase& c : DecodeCases())
        benchmark::RegisterBenchmark(("BM_GdiLoad/" + c.Name).c_str(), GdiLoad, &c)
            ->Unit(benchmark::kMillisecond);
    for (const TComposeCase& c : ComposeCases())
        benchmark::RegisterBenchmark(("BM_GdiTile/" + c.Name).c_str(), GdiTile, &c)
            ->Unit(benchmark::kMillisecond);
}

} // namespace bench
