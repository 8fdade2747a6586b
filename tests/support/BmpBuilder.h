// Builders of small BMP files in memory, for the tests, the fuzzer's seeds and the benchmarks.
// Each file is made in a few lines: the headers field by field, then the pixels as the format
// stores them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bmp {

using Bytes = std::vector<std::uint8_t>;

inline void AppendU8(Bytes& b, std::uint32_t v) { b.push_back(std::uint8_t(v)); }
inline void AppendU16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void AppendU32(Bytes& b, std::uint32_t v)
{
    AppendU16(b, v & 0xFFFF);
    AppendU16(b, v >> 16);
}
inline void AppendBytes(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// The 14-byte file header: "BM", the file's size, two reserved words, the offset of the pixels.
inline Bytes FileHeader(std::uint32_t fileSize, std::uint32_t pixelOffset)
{
    Bytes b{'B', 'M'};
    AppendU32(b, fileSize);
    AppendU32(b, 0);
    AppendU32(b, pixelOffset);
    return b;
}

// The compressions of BITMAPINFOHEADER's biCompression. <windows.h> defines the same names as
// macros of the same values; a file that includes it first has those instead.
#ifndef BI_RGB
inline constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;
#endif

// BITMAPINFOHEADER, 40 bytes.
struct InfoHeader {
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::uint16_t BitCount = 24;
    std::uint32_t Compression = 0; // BI_RGB 0, BI_RLE8 1, BI_RLE4 2, BI_BITFIELDS 3
    std::uint32_t SizeImage = 0;
    std::uint32_t ClrUsed = 0;
    std::uint16_t Planes = 1;

    Bytes Bytes40() const
    {
        Bytes b;
        AppendU32(b, 40);
        AppendU32(b, std::uint32_t(Width));
        AppendU32(b, std::uint32_t(Height));
        AppendU16(b, Planes);
        AppendU16(b, BitCount);
        AppendU32(b, Compression);
        AppendU32(b, SizeImage);
        AppendU32(b, 2835);
        AppendU32(b, 2835);
        AppendU32(b, ClrUsed);
        AppendU32(b, 0);
        return b;
    }
};

// BITMAPCOREHEADER, 12 bytes: the OS/2 form, with unsigned 16-bit sizes.
struct CoreHeader {
    std::uint16_t Width = 1;
    std::uint16_t Height = 1;
    std::uint16_t BitCount = 24;
    std::uint16_t Planes = 1;

    Bytes Bytes12() const
    {
        Bytes b;
        AppendU32(b, 12);
        AppendU16(b, Width);
        AppendU16(b, Height);
        AppendU16(b, Planes);
        AppendU16(b, BitCount);
        return b;
    }
};

// A colour table of 0x00RRGGBB colours: RGBQUAD entries (4 bytes, after a BITMAPINFOHEADER) or
// RGBTRIPLE entries (3 bytes, after a BITMAPCOREHEADER).
inline Bytes Palette(const std::vector<std::uint32_t>& colours, int entrySize = 4)
{
    Bytes b;
    for (const std::uint32_t c : colours) {
        AppendU8(b, c);
        AppendU8(b, c >> 8);
        AppendU8(b, c >> 16);
        if (entrySize == 4)
            AppendU8(b, 0);
    }
    return b;
}

// The two information headers with the fields that matter to a decoder.
inline Bytes Info(std::int32_t width, std::int32_t height, std::uint16_t bits,
                  std::uint32_t compression = 0, std::uint32_t clrUsed = 0)
{
    InfoHeader h;
    h.Width = width;
    h.Height = height;
    h.BitCount = bits;
    h.Compression = compression;
    h.ClrUsed = clrUsed;
    return h.Bytes40();
}

// The pixels of a BI_RLE8 or BI_RLE4 picture of width × height (stored bottom up, as RLE is) as
// encoded runs of 255 pixels, the last of a row shorter: the run from column x of row y (0 the top)
// repeats the byte Index(x, y), which RLE4 takes as two indices by turns. Each row ends with the
// end of the line, the picture with the end of the picture. A picture far larger than a screen in a
// file of a few hundred KiB.
template <class Index>
Bytes RleRuns(int width, int height, Index index)
{
    Bytes b;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; x += 255) {
            AppendU8(b, std::uint32_t(std::min(255, width - x)));
            AppendU8(b, index(x, y));
        }
        AppendU16(b, 0); // the end of the line
    }
    AppendU16(b, 0x100); // the end of the picture
    return b;
}

inline Bytes Core(std::uint16_t width, std::uint16_t height, std::uint16_t bits)
{
    CoreHeader h;
    h.Width = width;
    h.Height = height;
    h.BitCount = bits;
    return h.Bytes12();
}

// The three BI_BITFIELDS masks that follow a BITMAPINFOHEADER.
inline Bytes Masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    Bytes b;
    AppendU32(b, red);
    AppendU32(b, green);
    AppendU32(b, blue);
    return b;
}

// Uncompressed pixels of the given depth, each row padded to 4 bytes. rows is the picture as seen,
// top row first; the rows are stored bottom-up unless storeTopDown. A value is a colour index for
// 1, 4 and 8 bits, the pixel as stored for 16 and 32 bits, and 0x00RRGGBB for 24 bits.
inline Bytes PackRows(int bits, const std::vector<std::vector<std::uint32_t>>& rows,
                      bool storeTopDown = false)
{
    Bytes b;
    const int n = int(rows.size());
    for (int i = 0; i < n; ++i) {
        const std::vector<std::uint32_t>& row = rows[storeTopDown ? i : n - 1 - i];
        const std::size_t start = b.size();
        if (bits < 8) {
            const int perByte = 8 / bits;
            for (std::size_t x = 0; x < row.size(); x += perByte) {
                std::uint32_t v = 0;
                for (int k = 0; k < perByte; ++k) {
                    const std::uint32_t index = x + k < row.size() ? row[x + k] : 0;
                    v |= index << (8 - bits * (k + 1));
                }
                AppendU8(b, v);
            }
        } else {
            for (const std::uint32_t v : row) {
                for (int k = 0; k < bits / 8; ++k)
                    AppendU8(b, v >> (8 * k));
            }
        }
        while ((b.size() - start) % 4 != 0)
            AppendU8(b, 0);
    }
    return b;
}

// A whole file: file header, information header (or any bytes in its place), colour table or
// masks, pixels. pixelOffset defaults to right after the table.
inline Bytes File(const Bytes& dib, const Bytes& table, const Bytes& pixels,
                  std::int64_t pixelOffset = -1)
{
    const std::uint32_t offset = pixelOffset < 0 ? std::uint32_t(14 + dib.size() + table.size())
                                                 : std::uint32_t(pixelOffset);
    Bytes b = FileHeader(std::uint32_t(14 + dib.size() + table.size() + pixels.size()), offset);
    AppendBytes(b, dib);
    AppendBytes(b, table);
    AppendBytes(b, pixels);
    return b;
}

using PixelFunction = std::function<std::uint32_t(int x, int y)>; // 0x00RRGGBB

// A 24-bit BI_RGB file of width × height, rows stored bottom-up and padded to 4 bytes.
inline Bytes Rgb24(int width, int height, const PixelFunction& pixel)
{
    const std::size_t w = std::size_t(std::max(width, 0)), h = std::size_t(std::max(height, 0));
    std::vector<std::vector<std::uint32_t>> rows(h, std::vector<std::uint32_t>(w));
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            rows[y][x] = pixel(int(x), int(y));
    return File(Info(width, height, 24), {}, PackRows(24, rows));
}

// A test picture whose neighbouring pixels all differ, so that a copy one pixel off shows.
inline std::uint32_t Pattern(int x, int y)
{
    return (std::uint32_t((x * 7 + y * 13) & 0xFF) << 16) | (std::uint32_t(x & 0xFF) << 8) |
           std::uint32_t(y & 0xFF);
}

} // namespace bmp
