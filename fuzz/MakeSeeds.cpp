// Writes the fuzzer's seed corpus, made with the tests' builders: one small file of each form the
// decoder reads, two 16-bit pictures of 512 KiB, large enough to be decoded through the table of
// every 16-bit pixel, and the largest picture the decoder makes, from an RLE8 and an RLE4 file of
// 558 KB.
#include "BmpBuilder.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using bmp::BI_BITFIELDS;
using bmp::BI_RGB;
using bmp::BI_RLE4;
using bmp::BI_RLE8;
using bmp::Bytes;
using bmp::Core;
using bmp::Info;
using Rows = std::vector<std::vector<std::uint32_t>>;

Bytes Table(int entries, int entrySize = 4)
{
    std::vector<std::uint32_t> colours;
    colours.reserve(std::size_t(entries));
    for (int i = 0; i < entries; ++i)
        colours.push_back(std::uint32_t(i) * 0x010203u);
    return bmp::Palette(colours, entrySize);
}

// A 3 × 2 picture of colour indices or stored pixel values below 2^bits.
Rows Indices(int bits)
{
    const std::uint32_t top = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return {{0, top, 1 & top}, {top / 2, 0, top}};
}

// The largest picture that a file within the fuzzer's length makes: RLE8 or RLE4 of 8192 × 8192,
// the decoder's ceiling of 67 million pixels, whose full table has no black, so that it becomes 32
// bits (256 MiB), with runs that cover every pixel (of two indices by turns in RLE4). 558 KB, under
// the -max_len of every run.
Bytes LargestRle(bool rle4)
{
    constexpr int side = 8192;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < (rle4 ? 16u : 256u); ++i)
        colours.push_back(i << 16 | (255 - i) << 8 | 0x40);
    return bmp::File(
        Info(side, side, rle4 ? 4 : 8, rle4 ? BI_RLE4 : BI_RLE8), bmp::Palette(colours),
        bmp::RleRuns(side, side, [](int x, int y) { return std::uint8_t(x / 255 + y); }));
}

std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    for (const int bits : {1, 4, 8})
        seeds.push_back(
            bmp::File(Core(3, 2, bits), Table(1 << bits, 3), bmp::PackRows(bits, Indices(bits))));
    seeds.push_back(bmp::File(Core(3, 2, 24), {}, bmp::PackRows(24, Indices(24))));
    for (const int bits : {1, 4, 8})
        seeds.push_back(
            bmp::File(Info(3, 2, bits), Table(1 << bits), bmp::PackRows(bits, Indices(bits))));
    for (const int bits : {16, 24, 32})
        seeds.push_back(bmp::File(Info(3, 2, bits), {}, bmp::PackRows(bits, Indices(bits))));
    seeds.push_back(bmp::File(Info(3, -2, 24), {}, bmp::PackRows(24, Indices(24), true)));
    seeds.push_back(bmp::File(Info(3, 2, 16, BI_BITFIELDS), bmp::Masks(0xF800, 0x07E0, 0x001F),
                              bmp::PackRows(16, Indices(16))));
    seeds.push_back(bmp::File(Info(3, 2, 32, BI_BITFIELDS),
                              bmp::Masks(0x3FF00000, 0x000FFC00, 0x000003FF),
                              bmp::PackRows(32, Indices(32))));
    // 512 × 512 and 1024 × 256 stored top down: 262144 pixels, where the table starts.
    for (const int width : {512, 1024}) {
        const int height = 262144 / width;
        Rows rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[y][x] = std::uint32_t(x * 131 + y * 17) & 0xFFFF;
        seeds.push_back(
            width == 512
                ? bmp::File(Info(width, height, 16, BI_BITFIELDS),
                            bmp::Masks(0xF800, 0x07E0, 0x001F), bmp::PackRows(16, rows))
                : bmp::File(Info(width, -height, 16, BI_RGB), {}, bmp::PackRows(16, rows, true)));
    }
    // Runs, an absolute run, an end of line, a delta and the end of the picture.
    seeds.push_back(bmp::File(Info(6, 3, 8, BI_RLE8), Table(256),
                              {2, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 1, 1, 3, 9, 0, 1}));
    seeds.push_back(bmp::File(Info(6, 3, 4, BI_RLE4), Table(16),
                              {5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 2, 1, 0, 2, 0x77, 0, 1}));
    for (const bool rle4 : {false, true})
        seeds.push_back(LargestRle(rle4));
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    int n = 0;
    for (const Bytes& file : Seeds()) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++) + ".bmp";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (out)
            std::fclose(out);
        if (!written) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
