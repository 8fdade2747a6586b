// Composing the screen's picture: the program's own ComposeWallpaper kept as the cover's drawing,
// which holds no pixels; the same with the drawing's pixels made on a screen-sized surface, as the
// tests and the fuzzer make them; and a memset of that surface, the least that making them costs.
#include "BenchFiles.h"
#include "Benchmarks.h"
#include "System.h"

#include "Graphics.h"
#include "WallpaperPicture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace bench {

namespace {

// Whether the surface shows what the composition must give: a benchmark of a wrong picture
// measures nothing.
bool Composed(const TSurface& s, const TComposeCase& c)
{
    const TPixel desktop = ColorToPixel(clBackground);
    const int left = (s.Width - c.Width) / 2, top = (s.Height - c.Height) / 2;
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            TPixel want;
            if (c.Tile)
                want = bmp::Pattern(x % c.Width, y % c.Height);
            else if (x >= left && x < left + c.Width && y >= top && y < top + c.Height)
                want = bmp::Pattern(x - left, y - top);
            else
                want = desktop;
            if (s.Row(y)[x] != want)
                return false;
        }
    return true;
}

void Compose(benchmark::State& state, const TComposeCase* c)
{
    TBitmap bitmap;
    const bmp::Bytes file = Rgb24(c->Width, c->Height);
    bitmap.LoadFromBytes(file.data(), file.size());
    const std::unique_ptr<TTarget> target = MakeTarget(ScreenWidth, ScreenHeight);
    const auto compose = [&] {
        TDrawing drawing(ScreenWidth, ScreenHeight);
        TCanvas canvas(drawing);
        ComposeWallpaper(&canvas, ScreenWidth, ScreenHeight, &bitmap, bitmap.Width(),
                         bitmap.Height(), c->Tile ? wpTile : wpCentre);
        drawing.Render(target->Surface());
    };
    compose();
    if (!Composed(target->Surface(), *c)) {
        state.SkipWithError("the composed picture is wrong");
        return;
    }
    for (auto _ : state) {
        compose();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ScreenWidth) * ScreenHeight * 4);
}

// The same composition kept as a drawing, as the cover's image keeps it: what the program's
// tiling loop costs before anything is painted.
void Record(benchmark::State& state, const TComposeCase* c)
{
    TBitmap bitmap;
    const bmp::Bytes file = Rgb24(c->Width, c->Height);
    bitmap.LoadFromBytes(file.data(), file.size());
    for (auto _ : state) {
        TDrawing drawing(ScreenWidth, ScreenHeight);
        TCanvas canvas(drawing);
        ComposeWallpaper(&canvas, ScreenWidth, ScreenHeight, &bitmap, bitmap.Width(),
                         bitmap.Height(), c->Tile ? wpTile : wpCentre);
        benchmark::DoNotOptimize(drawing.Records().size());
    }
}

void Memset(benchmark::State& state)
{
    const std::unique_ptr<TTarget> target = MakeTarget(ScreenWidth, ScreenHeight);
    const TSurface s = target->Surface();
    const std::size_t bytes = std::size_t(s.Width) * s.Height * sizeof(TPixel);
    int value = 0;
    for (auto _ : state) {
        std::memset(s.Bits, ++value & 0xFF, bytes);
        benchmark::DoNotOptimize(s.Bits);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

} // namespace

void RegisterComposeBenchmarks()
{
    for (const TComposeCase& c : ComposeCases())
        benchmark::RegisterBenchmark(("BM_Compose/" + c.Name).c_str(), Compose, &c)
            ->Unit(benchmark::kMillisecond);
    for (const TComposeCase& c : ComposeCases())
        benchmark::RegisterBenchmark(("BM_Record/" + c.Name).c_str(), Record, &c)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Memset/3840x2160", Memset)->Unit(benchmark::kMillisecond);
}

} // namespace bench
