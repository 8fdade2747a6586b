// Decoding a BMP file from memory: ours, stb_image's (to 4 channels, as ours gives) and the copy
// of as many bytes as the decoded picture has, which no decoder can beat. Both decoders write into
// memory that the previous iteration touched (Allocator.h); BM_FirstTouch is what writing the
// picture into new pages costs on top, once per run, whoever decodes.
#include "BenchFiles.h"
#include "Benchmarks.h"
#include "System.h"

#include "BmpDecoder.h"

#include "stb_image.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace bench {

namespace {

std::int64_t DecodedBytes(const TDecodeCase& c) { return std::int64_t(c.Width) * c.Height * 4; }

void DecodeZandrel(benchmark::State& state, const TDecodeCase* c)
{
    const bmp::Bytes& file = FileOf(*c);
    for (auto _ : state) {
        TMemorySource bytes(file.data(), file.size());
        TBmpImage image = DecodeBmp(bytes, file.size());
        benchmark::DoNotOptimize(image.Pixels.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * DecodedBytes(*c));
}

void DecodeStb(benchmark::State& state, const TDecodeCase* c)
{
    const bmp::Bytes& file = FileOf(*c);
    for (auto _ : state) {
        int w = 0, h = 0, channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &channels, 4);
        if (!pixels) {
            state.SkipWithError(stbi_failure_reason());
            break;
        }
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(state.iterations() * DecodedBytes(*c));
}

// Both buffers are touched before the loop: this is the machine's bandwidth, with no page faults.
void Memcpy(benchmark::State& state, const TDecodeCase* c)
{
    const std::size_t bytes = std::size_t(DecodedBytes(*c));
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

// A memset of the decoded size into pages fresh from the system, given back after each iteration.
void FirstTouch(benchmark::State& state, const TDecodeCase* c)
{
    const std::size_t bytes = std::size_t(DecodedBytes(*c));
    for (auto _ : state) {
        void* block = AllocatePages(bytes);
        if (!block) {
            state.SkipWithError("no memory");
            break;
        }
        std::memset(block, 1, bytes);
        benchmark::DoNotOptimize(block);
        benchmark::ClobberMemory();
        FreePages(block, bytes);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

} // namespace

void RegisterDecodeBenchmarks()
{
    for (const TDecodeCase& c : DecodeCases()) {
        benchmark::RegisterBenchmark(("BM_Decode/zandrel/" + c.Name).c_str(), DecodeZandrel, &c)
            ->Unit(benchmark::kMillisecond);
        if (c.Stb)
            benchmark::RegisterBenchmark(("BM_Decode/stb/" + c.Name).c_str(), DecodeStb, &c)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Memcpy/" + c.Name).c_str(), Memcpy, &c)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_FirstTouch/" + c.Name).c_str(), FirstTouch, &c)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace bench
