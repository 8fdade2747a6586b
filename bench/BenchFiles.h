// The BMP files that the benchmarks decode, made in memory at start-up. Each is a picture whose
// neighbouring pixels differ, so that no decoder can take a short cut that a real wallpaper would
// not allow it. The 24-bit one comes from the tests' builder; the others are too large for its
// per-row vectors and are written here directly.
#pragma once

#include "BmpBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// 32 bits, BI_RGB: blue, green, red and an unused byte.
inline bmp::Bytes Rgb32(int width, int height)
{
    bmp::InfoHeader h;
    h.Width = width;
    h.Height = height;
    h.BitCount = 32;
    bmp::Bytes pixels;
    pixels.reserve(std::size_t(width) * height * 4);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            bmp::AppendU32(pixels, bmp::Pattern(x, y));
    return bmp::File(h.Bytes40(), {}, pixels);
}

// The colour (0x00RRGGBB) of entry i of Palette256: every entry differs.
inline std::uint32_t Palette256Colour(std::uint32_t i)
{
    return (i << 16) | ((255 - i) << 8) | ((i * 37) & 0xFF);
}

// A full 256-entry colour table of distinct colours.
inline bmp::Bytes Palette256()
{
    std::vector<std::uint32_t> colours(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        colours[i] = Palette256Colour(i);
    return bmp::Palette(colours);
}

inline std::uint8_t Pal8Index(int x, int y) { return std::uint8_t(x * 7 + y * 13 + (x >> 5)); }

// 8 bits, BI_RGB: one index a pixel, rows padded to 4 bytes.
inline bmp::Bytes Pal8(int width, int height)
{
    bmp::InfoHeader h;
    h.Width = width;
    h.Height = height;
    h.BitCount = 8;
    const int pad = (4 - width % 4) % 4;
    bmp::Bytes pixels;
    pixels.reserve(std::size_t(width + pad) * height);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(Pal8Index(x, y));
        pixels.insert(pixels.end(), pad, 0);
    }
    return bmp::File(h.Bytes40(), Palette256(), pixels);
}

// One row of BI_RLE8 as a writer of the format stores it: a run of 3 or more equal indices as an
// encoded run, stretches of differing ones in absolute mode (3 to 255 indices, padded to 16 bits),
// and what is left between them as short encoded runs; then the end of the line.
inline void AppendRle8Row(bmp::Bytes& out, const std::vector<std::uint8_t>& row)
{
    const std::size_t n = row.size();
    auto runAt = [&](std::size_t i) {
        std::size_t r = 1;
        while (i + r < n && r < 255 && row[i + r] == row[i])
            ++r;
        return r;
    };
    std::size_t i = 0;
    while (i < n) {
        const std::size_t r = runAt(i);
        if (r >= 3) {
            out.push_back(std::uint8_t(r));
            out.push_back(row[i]);
            i += r;
            continue;
        }
        std::size_t j = i;
        while (j < n && j - i < 255 && runAt(j) < 3)
            ++j;
        const std::size_t count = j - i;
        if (count >= 3) {
            out.push_back(0);
            out.push_back(std::uint8_t(count));
            out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(j));
            if (count & 1)
                out.push_back(0);
        } else {
            for (std::size_t k = i; k < j; ++k) {
                out.push_back(1);
                out.push_back(row[k]);
            }
        }
        i = j;
    }
    out.push_back(0);
    out.push_back(0);
}

// A BI_RLE8 file of the stream of its pixels, with the table of Palette256.
inline bmp::Bytes Rle8File(int width, int height, const bmp::Bytes& pixels)
{
    bmp::InfoHeader h;
    h.Width = width;
    h.Height = height;
    h.BitCount = 8;
    h.Compression = 1; // BI_RLE8, which <windows.h> makes a macro
    h.SizeImage = std::uint32_t(pixels.size());
    return bmp::File(h.Bytes40(), Palette256(), pixels);
}

// 8 bits, BI_RLE8, of a picture such as a drawing with flat areas: runs of 1 to 48 pixels of one
// colour, lengths and colours from a fixed pseudo-random sequence, so that encoded runs and
// absolute stretches alternate as in a real file.
inline bmp::Bytes Rle8(int width, int height)
{
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    bmp::Bytes pixels;
    std::vector<std::uint8_t> row(std::size_t(width), 0);
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width;) {
            const int length = 1 + int(next() % 48);
            const std::uint8_t index = std::uint8_t(next());
            for (int k = 0; k < length && x < width; ++k, ++x)
                row[std::size_t(x)] = index;
        }
        AppendRle8Row(pixels, row);
    }
    pixels.push_back(0);
    pixels.push_back(1);
    return Rle8File(width, height, pixels);
}

// 8 bits, BI_RLE8, of a picture far larger than a screen in a file of a few hundred KiB: runs of
// 255 pixels (bmp::RleRuns), the run from column x of row y of the index RunIndex(x, y). Its table
// has no black, so the decoder makes it 32 bits, the largest it keeps such a picture.
inline std::uint8_t RunIndex(int x, int y) { return std::uint8_t(x / 255 + y * 3); }
inline bmp::Bytes Runs8(int width, int height)
{
    return Rle8File(width, height, bmp::RleRuns(width, height, RunIndex));
}

struct TDecodeCase {
    std::string Name; // rgb24_1920x1080, ...
    int Width;
    int Height;
    bool Stb; // whether stb_image reads this kind of file (it has no RLE)
    bmp::Bytes (*Make)(int width, int height);
};

inline bmp::Bytes Rgb24(int width, int height) { return bmp::Rgb24(width, height, bmp::Pattern); }

inline const std::vector<TDecodeCase>& DecodeCases()
{
    static const std::vector<TDecodeCase> cases = {
        {"rgb24_1920x1080", 1920, 1080, true, Rgb24}, {"rgb24_3840x2160", 3840, 2160, true, Rgb24},
        {"rgb32_3840x2160", 3840, 2160, true, Rgb32}, {"pal8_3840x2160", 3840, 2160, true, Pal8},
        {"rle8_3840x2160", 3840, 2160, false, Rle8},
    };
    return cases;
}

// The files, made once and shared by every benchmark that reads them.
inline const bmp::Bytes& FileOf(const TDecodeCase& c)
{
    static std::vector<bmp::Bytes> files(DecodeCases().size());
    const std::size_t i = std::size_t(&c - DecodeCases().data());
    if (files[i].empty())
        files[i] = c.Make(c.Width, c.Height);
    return files[i];
}

// The composition benchmarks: a picture of Width × Height, centred or tiled, on a screen of
// ScreenWidth × ScreenHeight.
struct TComposeCase {
    std::string Name;
    int Width;
    int Height;
    bool Tile;
};

inline constexpr int ScreenWidth = 3840;
inline constexpr int ScreenHeight = 2160;

inline const std::vector<TComposeCase>& ComposeCases()
{
    static const std::vector<TComposeCase> cases = {
        {"centre_1920x1080_on_3840x2160", 1920, 1080, false},
        {"tile_300x200_on_3840x2160", 300, 200, true},
        {"tile_8x8_on_3840x2160", 8, 8, true},
        {"tile_1x1_on_3840x2160", 1, 1, true},
    };
    return cases;
}

} // namespace bench
