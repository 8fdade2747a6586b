// Composing the screen's picture: the program's own ComposeWallpaper on a screen-sized surface,
// and a memset of that surface, the least that any composition of it costs.
#include "BenchFiles.h"
#include "Benchmarks.h"
#include "System.h"

#include "Graphics.h"
#include "WallpaperPicture.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace bench {

namespace {

void Compose(benchmark::State& state, const TComposeCase* c)
{
    TBitmap bitmap;
    const bmp::Bytes file = Rgb24(c->Width, c->Height);
    bitmap.LoadFromBytes(file.data(), file.size());
    const std::unique_ptr<TTarget> target = MakeTarget(ScreenWidth, ScreenHeight);
    TCanvas canvas(target->Surface());
    for (auto _ : state) {
        ComposeWallpaper(&canvas, ScreenWidth, ScreenHeight, &bitmap, bitmap.Width(),
                         bitmap.Height(), c->Tile ? wpTile : wpCentre);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(ScreenWidth) * ScreenHeight * 4);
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
    benchmark::RegisterBenchmark("BM_Memset/3840x2160", Memset)->Unit(benchmark::kMillisecond);
}

} // namespace bench
