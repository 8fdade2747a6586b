// The BMP decoder: each form decoded exactly, the files refused, a truncation sweep, fuzz findings.
#include "BmpBuilder.h"
#include "BmpDecoder.h"
#include "Consts.h"
#include "Outcome.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using bmp::BI_BITFIELDS;
using bmp::BI_RGB;
using bmp::BI_RLE4;
using bmp::BI_RLE8;
using bmp::Bytes;
using bmp::Core;
using bmp::File;
using bmp::Info;
using bmp::Masks;
using bmp::PackRows;
using Rows = std::vector<std::vector<std::uint32_t>>; // top row first
using F = TBmpFault;

// Distinct colours for colour tables; the red byte alone tells them apart.
std::vector<std::uint32_t> Colours(int n)
{
    std::vector<std::uint32_t> c;
    c.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        c.push_back((std::uint32_t(i * 37 & 0xFF) << 16) | (std::uint32_t(i * 91 & 0xFF) << 8) |
                    std::uint32_t(255 - i));
    return c;
}
const std::vector<std::uint32_t> Pal = Colours(256);

// The colours of colour indices, looked up in Pal.
Rows Looked(const Rows& indices)
{
    Rows r = indices;
    for (auto& row : r)
        for (auto& v : row)
            v = Pal[v];
    return r;
}

Bytes Table(int entries, int entrySize = 4)
{
    return bmp::Palette(std::vector<std::uint32_t>(Pal.begin(), Pal.begin() + entries), entrySize);
}

Bytes Concat(Bytes a, const Bytes& b)
{
    bmp::AppendBytes(a, b);
    return a;
}

// The file decoded from memory, as TBitmap::LoadFromBytes decodes it.
TBmpImage Decode(const Bytes& file)
{
    TMemorySource bytes(file.data(), file.size());
    return DecodeBmp(bytes, file.size());
}

Rows PixelsOf(const TBmpImage& image)
{
    Rows rows(std::size_t(image.Height < 0 ? -std::int64_t(image.Height) : image.Height));
    if (const TPixmap* p = image.Pixels.get())
        for (int y = 0; y < p->Height(); ++y) {
            rows[y].resize(std::size_t(p->Width()));
            p->ReadRect(0, y, p->Width(), 1, rows[y].data(), 0);
        }
    return rows;
}

struct DecodeCase {
    const char* Name;
    Bytes File;
    std::int32_t Width, Height; // as the header gives them
    Rows Expected;              // 0x00RRGGBB, top row first
};

// 0x00RRGGBB pixels as written, for the cases that store true colour.
const Rows Rgb2x3 = {{0x112233, 0x445566, 0x778899}, {0xAABBCC, 0xDDEEFF, 0x010203}};

std::vector<DecodeCase> DecodeCases()
{
    const Rows idx1 = {{1, 0, 0, 1, 1, 1, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0, 1, 0, 0, 1}};
    const Rows idx4 = {{0, 5, 15}, {15, 1, 9}};
    const Rows idx8 = {{0, 255, 7}, {128, 1, 200}};
    return {
        // The OS/2 header: RGBTRIPLE tables.
        {"Core1BitRowsPaddedTo4Bytes", File(Core(10, 2, 1), Table(2, 3), PackRows(1, idx1)), 10, 2,
         Looked(idx1)},
        {"Core4Bit", File(Core(3, 2, 4), Table(16, 3), PackRows(4, idx4)), 3, 2, Looked(idx4)},
        {"Core8Bit", File(Core(3, 2, 8), Table(256, 3), PackRows(8, idx8)), 3, 2, Looked(idx8)},
        {"Core24Bit", File(Core(3, 2, 24), {}, PackRows(24, Rgb2x3)), 3, 2, Rgb2x3},
        // An OS/2 writer stores 3 of 256 entries and says so only with the pixel offset.
        {"CoreShortTableEndsAtThePixelOffset",
         File(Core(3, 1, 8), Table(3, 3), PackRows(8, {{2, 3, 0}})),
         3,
         1,
         {{Pal[2], 0, Pal[0]}}},
        // Two whole entries and a part of a third before the pixels: the part is no entry.
        {"CoreTableEntryCutByThePixelOffset",
         File(Core(2, 1, 8), Concat(Table(2, 3), {9, 9}), PackRows(8, {{1, 2}})),
         2,
         1,
         {{Pal[1], 0}}},

        // The Windows header: RGBQUAD tables, ClrUsed.
        {"Info1Bit", File(Info(10, 2, 1), Table(2), PackRows(1, idx1)), 10, 2, Looked(idx1)},
        {"Info4Bit", File(Info(3, 2, 4), Table(16), PackRows(4, idx4)), 3, 2, Looked(idx4)},
        {"Info8Bit", File(Info(3, 2, 8), Table(256), PackRows(8, idx8)), 3, 2, Looked(idx8)},
        {"Info4BitIndexBeyondClrUsedIsBlack",
         File(Info(4, 1, 4, BI_RGB, 3), Table(3), PackRows(4, {{2, 3, 15, 0}})),
         4,
         1,
         {{Pal[2], 0, 0, Pal[0]}}},
        // Of 20 entries only the first 16 are colours; index 15 is the last.
        {"Info4BitClrUsedAboveTheDepth",
         File(Info(2, 1, 4, BI_RGB, 20), Table(20), PackRows(4, {{15, 1}})),
         2,
         1,
         {{Pal[15], Pal[1]}}},
        {"Info24Bit", File(Info(3, 2, 24), {}, PackRows(24, Rgb2x3)), 3, 2, Rgb2x3},
        {"Info24BitTopDown", File(Info(3, -2, 24), {}, PackRows(24, Rgb2x3, true)), 3, -2, Rgb2x3},
        {"Info8BitTopDown", File(Info(3, -2, 8), Table(256), PackRows(8, idx8, true)), 3, -2,
         Looked(idx8)},
        // 5-5-5, the top bit unused; 31 is 255 and 16 is 132 (16 * 255 / 31 = 131.6).
        {"Info16BitRgbIs555",
         File(Info(5, 1, 16), {}, PackRows(16, {{0x7FFF, 0x7C00, 0x0001, 0x0210, 0x8000}})),
         5,
         1,
         {{0xFFFFFF, 0xFF0000, 0x000008, 0x008484, 0}}},
        // 5-6-5: green's 63 is 255, 1 is 4 and 32 is 130 (32 * 255 / 63 = 129.52).
        {"Info16BitFields565",
         File(Info(5, 1, 16, BI_BITFIELDS), Masks(0xF800, 0x07E0, 0x001F),
              PackRows(16, {{0xFFFF, 0xF800, 0x0020, 0x0400, 0x001F}})),
         5,
         1,
         {{0xFFFFFF, 0xFF0000, 0x000400, 0x008200, 0x0000FF}}},
        {"Info32BitRgbIgnoresTheTopByte",
         File(Info(2, 1, 32), {}, PackRows(32, {{0xAA112233, 0xFF000000}})),
         2,
         1,
         {{0x112233, 0}}},
        {"Info32BitFieldsInAnotherOrder",
         File(Info(1, 1, 32, BI_BITFIELDS), Masks(0xFF, 0xFF00, 0xFF0000),
              PackRows(32, {{0x00332211}})),
         1,
         1,
         {{0x112233}}},
        // 10-10-10: 512 * 255 / 1023 = 127.6 gives 128, 2 gives 0.499 -> 0, 3 gives 0.748 -> 1.
        {"Info32BitFields101010",
         File(Info(2, 1, 32, BI_BITFIELDS), Masks(0x3FF00000, 0x000FFC00, 0x000003FF),
              PackRows(32, {{(1023u << 20) | (512u << 10) | 1u, (3u << 20) | (1023u << 10) | 2u}})),
         2,
         1,
         {{0xFF8000, 0x01FF00}}},
        // A mask as wide as the pixel, one that overlaps it, and a zero mask. 2^31 * 255 /
        // (2^32 - 1) is just above 127.5, and (2^31 - 1) * 255 / (2^32 - 1) just below.
        {"Info32BitFieldsFullWidthAndZeroMasks",
         File(Info(3, 1, 32, BI_BITFIELDS), Masks(0xFFFFFFFF, 0, 0x000000FF),
              PackRows(32, {{0xFFFFFFFF, 0x80000000, 0x7FFFFFFF}})),
         3,
         1,
         {{0xFF00FF, 0x800000, 0x7F00FF}}},

        // Where the pixels start.
        {"PixelOffsetPastTheTable",
         File(Info(2, 1, 8, BI_RGB, 2), Concat(Table(2), {0xEE, 0xEE, 0xEE, 0xEE}),
              PackRows(8, {{1, 0}})),
         2,
         1,
         {{Pal[1], Pal[0]}}},
        {"PixelOffsetPastTheMasks",
         File(Info(1, 1, 16, BI_BITFIELDS), Concat(Masks(0xF800, 0x07E0, 0x001F), {0xEE, 0xEE}),
              PackRows(16, {{0xF800}})),
         1,
         1,
         {{0xFF0000}}},
        {"PixelOffsetPastTheHeader",
         File(Info(2, 1, 24), {0xEE, 0xEE, 0xEE}, PackRows(24, {{0x112233, 0x445566}})),
         2,
         1,
         {{0x112233, 0x445566}}},
        {"PixelOffsetInsideTheHeaderIsIgnored",
         File(Info(2, 1, 24), {}, PackRows(24, {{0x112233, 0x445566}}), 20),
         2,
         1,
         {{0x112233, 0x445566}}},
        {"PixelOffsetInsideTheMasksIsIgnored",
         File(Info(1, 1, 16, BI_BITFIELDS), Masks(0xF800, 0x07E0, 0x001F), PackRows(16, {{0x07E0}}),
              14 + 40 + 4),
         1,
         1,
         {{0x00FF00}}},
        {"PixelOffsetPastTheEndIsIgnored",
         File(Info(2, 1, 24), {}, PackRows(24, {{0x112233, 0x445566}}), 100000),
         2,
         1,
         {{0x112233, 0x445566}}},
        // Behind a pixel offset that can be used, a true-colour picture's table plays no part,
        // even one that the file could not hold.
        {"PixelOffsetBeforeATrueColourTableLongerThanTheFile",
         File(Info(1, 1, 24, BI_RGB, 100000), {}, PackRows(24, {{0x112233}})),
         1,
         1,
         {{0x112233}}},
        // Some writers leave out the last row's padding.
        {"LastRowWithoutPadding",
         File(Info(1, 2, 24), {}, {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44}),
         1,
         2,
         {{0x445566}, {0x112233}}},

        // RLE8, bottom row first: a run and an end of line; an absolute run of 3 (padded to 4
        // bytes) and a run; a delta right by 1, a run of 2 and the end of the picture.
        {"Rle8",
         File(Info(4, 3, 8, BI_RLE8), Table(256),
              {3, 1, 0, 0, /**/ 0, 3, 2, 3, 4, 0, 1, 5, 0, 0, /**/ 0, 2, 1, 0, 2, 6, 0, 1}),
         4,
         3,
         {{0, Pal[6], Pal[6], 0}, {Pal[2], Pal[3], Pal[4], Pal[5]}, {Pal[1], Pal[1], Pal[1], 0}}},
        // RLE4: a run of alternating indices; an absolute run of 5 (3 bytes, padded to 4) and a
        // run of 1.
        {"Rle4",
         File(Info(6, 2, 4, BI_RLE4), Table(16),
              {5, 0x12, 0, 0, /**/ 0, 5, 0x34, 0x56, 0x70, 0, 1, 0x88, 0, 1}),
         6,
         2,
         {{Pal[3], Pal[4], Pal[5], Pal[6], Pal[7], Pal[8]},
          {Pal[1], Pal[2], Pal[1], Pal[2], Pal[1], 0}}},
        // Each run starts with its first index, wherever the run before it ended.
        {"Rle4RunAfterAnOddRun",
         File(Info(4, 1, 4, BI_RLE4), Table(16), {1, 0x90, 3, 0x12, 0, 1}),
         4,
         1,
         {{Pal[9], Pal[1], Pal[2], Pal[1]}}},
        // Runs past the right edge are cut off there and do not wrap; what follows the last row
        // is not drawn anywhere.
        {"RleRunsPastTheEdgesAreCutOff",
         File(Info(3, 2, 8, BI_RLE8), Table(256),
              {5, 1, 0, 0, /**/ 0, 4, 2, 3, 4, 5, 0, 0, /**/ 3, 7, 0, 0, 2, 8}),
         3,
         2,
         {{Pal[2], Pal[3], Pal[4]}, {Pal[1], Pal[1], Pal[1]}}},
        {"Rle4RunsPastTheEdgeAreCutOff",
         File(Info(3, 1, 4, BI_RLE4), Table(16), {7, 0x12, 0, 0, 0, 0, 0, 1}),
         3,
         1,
         {{Pal[1], Pal[2], Pal[1]}}},
        {"RleStreamEndingEarlyLeavesTheRestBlack",
         File(Info(3, 2, 8, BI_RLE8), Table(256), {2, 1}),
         3,
         2,
         {{0, 0, 0}, {Pal[1], Pal[1], 0}}},
        {"RleDeltaLeavingThePictureEndsIt",
         File(Info(2, 2, 8, BI_RLE8), Table(256), {1, 1, 0, 2, 0, 5, 2, 3, 0, 1}),
         2,
         2,
         {{0, 0}, {Pal[1], 0}}},
        {"RleDeltaUpAndAcross",
         File(Info(3, 2, 8, BI_RLE8), Table(256), {0, 2, 2, 1, 1, 9, 0, 1}),
         3,
         2,
         {{0, 0, Pal[9]}, {0, 0, 0}}},

        // Empty pictures.
        {"WidthZero", File(Info(0, 5, 24), {}, {}), 0, 5, Rows(5)},
        {"HeightZero", File(Core(7, 0, 24), {}, {}), 7, 0, {}},
        {"TopDownWidthZero", File(Info(0, -3, 8), Table(256), {}), 0, -3, Rows(3)},
        {"EmptyFile", {}, 0, 0, {}},
    };
}

} // namespace

TEST(DecodeBmp, DecodesEachFormExactly)
{
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.Name);
        try {
            const TBmpImage image = Decode(c.File);
            EXPECT_EQ(image.Width, c.Width);
            EXPECT_EQ(image.Height, c.Height);
            if (c.Width != 0 && c.Height != 0) {
                ASSERT_NE(image.Pixels, nullptr);
                EXPECT_EQ(image.Pixels->Width(), c.Width);
                EXPECT_EQ(image.Pixels->Height(), c.Height < 0 ? -c.Height : c.Height);
            } else {
                EXPECT_EQ(image.Pixels, nullptr);
            }
            EXPECT_EQ(PixelsOf(image), c.Expected);
        } catch (const Exception& e) {
            ADD_FAILURE() << "raised " << e.Message();
        }
    }
}

namespace {

// A picture of one row, width pixels wide, whose stream lays one run of length pixels from column
// start (after a run of one pixel of index 9 when start is 1): of index 7 for RLE8, of 1 and 2 by
// turns for RLE4. At the file's depth the table's colours end before its last entry, which is then
// black; otherwise it is a full table without black, and the picture is of 32 bits.
Bytes RleRun(bool rle4, bool fileDepth, int start, int length, int width)
{
    const std::uint16_t bits = rle4 ? 4 : 8;
    const int colours = (1 << bits) - (fileDepth ? 1 : 0);
    Bytes stream;
    if (start == 1)
        bmp::AppendBytes(stream, {1, std::uint8_t(rle4 ? 0x99 : 9)});
    bmp::AppendBytes(stream, {std::uint8_t(length), std::uint8_t(rle4 ? 0x12 : 7), 0, 1});
    return File(
        Info(width, 1, bits, rle4 ? BI_RLE4 : BI_RLE8, fileDepth ? std::uint32_t(colours) : 0),
        Table(colours), stream);
}

} // namespace

// A run is laid whole, whatever its length and wherever it starts: every length from 1 to 255,
// from an even and an odd column, whole or cut off by the right edge, for RLE8 and RLE4, at the
// file's depth and at 32 bits.
TEST(DecodeBmp, LaysRleRunsOfEveryLengthFromEitherColumn)
{
    for (const bool rle4 : {false, true})
        for (const bool fileDepth : {false, true})
            for (const int start : {0, 1})
                for (int length = 1; length <= 255; ++length)
                    for (const int width : {start + length, start + length - 1}) {
                        if (width == 0)
                            continue;
                        SCOPED_TRACE(std::string(rle4 ? "RLE4" : "RLE8") +
                                     (fileDepth ? " at the file's depth" : " at 32 bits") +
                                     ", from column " + std::to_string(start) + ", " +
                                     std::to_string(length) + " pixels, " + std::to_string(width) +
                                     " wide");
                        const Bytes file = RleRun(rle4, fileDepth, start, length, width);
                        Rows expected(1);
                        for (int x = 0; x < width; ++x)
                            expected[0].push_back(x < start ? Pal[9]
                                                  : rle4    ? Pal[(x - start) % 2 ? 2 : 1]
                                                            : Pal[7]);
                        const TBmpImage image = Decode(file);
                        ASSERT_NE(image.Pixels, nullptr);
                        EXPECT_EQ(image.Pixels->BitCount(), fileDepth ? (rle4 ? 4u : 8u) : 32u);
                        EXPECT_EQ(PixelsOf(image), expected);
                    }
}

namespace {

// A file of each form whose pixel offset is right, and the colour table that it stores between the
// headers and the pixels, for the cases where that is more than 2^bits entries or any at all for
// true colour.
std::vector<DecodeCase> StoredTableCases()
{
    const Rows idx1 = {{1, 0, 0, 1, 1, 1, 0, 1, 1, 0}, {0, 1, 1, 0, 0, 0, 1, 0, 0, 1}};
    const Rows idx4 = {{0, 5, 15}, {15, 1, 9}};
    const Rows idx8 = {{0, 255, 7}, {128, 1, 200}};
    const Rows rgb16 = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0, 0x4210}};
    const Rows px16 = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0, 0x848484}};
    return {
        {"Core1Bit", File(Core(10, 2, 1), Table(2, 3), PackRows(1, idx1)), 10, 2, Looked(idx1)},
        {"Core4Bit", File(Core(3, 2, 4), Table(16, 3), PackRows(4, idx4)), 3, 2, Looked(idx4)},
        {"Core8Bit", File(Core(3, 2, 8), Table(256, 3), PackRows(8, idx8)), 3, 2, Looked(idx8)},
        {"Core24Bit", File(Core(3, 2, 24), {}, PackRows(24, Rgb2x3)), 3, 2, Rgb2x3},
        // A count of 3 for a depth of 2 colours: three entries stored, two of them colours.
        {"Info1BitThreeEntries", File(Info(10, 2, 1, BI_RGB, 3), Table(3), PackRows(1, idx1)), 10,
         2, Looked(idx1)},
        {"Info4BitFiveEntries",
         File(Info(3, 1, 4, BI_RGB, 5), Table(5), PackRows(4, {{4, 1, 5}})),
         3,
         1,
         {{Pal[4], Pal[1], 0}}},
        {"Info8Bit", File(Info(3, 2, 8), Table(256), PackRows(8, idx8)), 3, 2, Looked(idx8)},
        {"Info8Bit300Entries",
         File(Info(3, 2, 8, BI_RGB, 300), Concat(Table(256), Bytes(std::size_t(44) * 4, 7)),
              PackRows(8, idx8)),
         3, 2, Looked(idx8)},
        {"Info16BitTwoEntries", File(Info(3, 2, 16, BI_RGB, 2), Table(2), PackRows(16, rgb16)), 3,
         2, px16},
        // 66 bytes: one entry 11 22 33 00, then the pixels 00 00 FF, 00 FF 00 and two bytes of
        // padding.
        {"Info24BitOneEntry",
         File(Info(2, 1, 24, BI_RGB, 1), {0x11, 0x22, 0x33, 0}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}),
         2,
         1,
         {{0xFF0000, 0x00FF00}}},
        {"Info32BitThreeEntries",
         File(Info(2, 1, 32, BI_RGB, 3), Table(3), PackRows(32, {{0x00112233, 0xFF445566}})),
         2,
         1,
         {{0x112233, 0x445566}}},
        // The table follows the three masks.
        {"BitFields16BitOneEntry",
         File(Info(3, 2, 16, BI_BITFIELDS, 1), Concat(Masks(0x7C00, 0x03E0, 0x001F), Table(1)),
              PackRows(16, rgb16)),
         3, 2, px16},
        {"BitFields32BitTwoEntries",
         File(Info(2, 1, 32, BI_BITFIELDS, 2), Concat(Masks(0xFF, 0xFF00, 0xFF0000), Table(2)),
              PackRows(32, {{0x00332211, 0x00665544}})),
         2,
         1,
         {{0x112233, 0x445566}}},
        {"Rle4",
         File(Info(4, 1, 4, BI_RLE4, 3), Table(3), {4, 0x12, 0, 1}),
         4,
         1,
         {{Pal[1], Pal[2], Pal[1], Pal[2]}}},
        {"Rle8",
         File(Info(3, 1, 8, BI_RLE8), Table(256), {2, 9, 1, 4, 0, 1}),
         3,
         1,
         {{Pal[9], Pal[9], Pal[4]}}},
    };
}

Bytes WithPixelOffset(Bytes file, std::uint32_t offset)
{
    for (int i = 0; i < 4; ++i)
        file[10 + i] = std::uint8_t(offset >> (8 * i));
    return file;
}

} // namespace

// The picture keeps the file's depth wherever the system paints it at that depth, so that it takes
// no more memory than the file's pixels need; 16 bits, other masks and RLE pictures whose table
// has no black for the pixels the stream skips become 32 bits. Skipped pixels are black whichever.
TEST(DecodeBmp, KeepsTheFilesDepthWhereTheSystemPaintsIt)
{
    std::vector<std::uint32_t> noBlack(256, 0x808080);
    std::vector<std::uint32_t> blackAt0 = noBlack, blackAt7 = noBlack;
    blackAt0[0] = 0;
    blackAt7[7] = 0;
    // A run of two pixels of index 1, then the end of the picture: the other pixels are skipped.
    const Bytes run = {2, 1, 0, 1};
    const struct {
        const char* Name;
        Bytes File;
        unsigned BitCount;
    } rows[] = {
        {"1 bit",
         File(Info(9, 2, 1), Table(2),
              PackRows(1, {Rows::value_type(9, 1), Rows::value_type(9, 0)})),
         1},
        {"4 bits", File(Info(3, 1, 4), Table(16), PackRows(4, {{1, 2, 3}})), 4},
        {"8 bits", File(Info(3, 1, 8), Table(256), PackRows(8, {{1, 2, 3}})), 8},
        {"24 bits", File(Info(3, 1, 24), {}, PackRows(24, {{1, 2, 3}})), 24},
        {"32 bits", File(Info(3, 1, 32), {}, PackRows(32, {{1, 2, 3}})), 32},
        {"32 bits, BI_RGB's masks given",
         File(Info(3, 1, 32, BI_BITFIELDS), Masks(0xFF0000, 0xFF00, 0xFF),
              PackRows(32, {{1, 2, 3}})),
         32},
        {"16 bits", File(Info(3, 1, 16), {}, PackRows(16, {{1, 2, 3}})), 32},
        {"RLE8, the table's first entry black",
         File(Info(4, 2, 8, BI_RLE8), bmp::Palette(blackAt0), run), 8},
        {"RLE8, room past the table's colours",
         File(Info(4, 2, 8, BI_RLE8, 9), bmp::Palette(std::vector<std::uint32_t>(9, 0x808080)),
              run),
         8},
        {"RLE8, a black entry inside", File(Info(4, 2, 8, BI_RLE8), bmp::Palette(blackAt7), run),
         8},
        {"RLE8, no black at all", File(Info(4, 2, 8, BI_RLE8), bmp::Palette(noBlack), run), 32},
        {"RLE4, room past the table's colours",
         File(Info(4, 2, 4, BI_RLE4, 5), bmp::Palette(std::vector<std::uint32_t>(5, 0x808080)),
              {2, 0x12, 0, 1}),
         4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        const TBmpImage image = Decode(row.File);
        ASSERT_NE(image.Pixels, nullptr);
        EXPECT_EQ(image.Pixels->BitCount(), row.BitCount);
        if (row.File[30] == BI_RLE8 || row.File[30] == BI_RLE4) {
            EXPECT_EQ(image.Pixels->At(3, 1), 0u) << "a skipped pixel";
            EXPECT_EQ(image.Pixels->At(1, 1), 0x808080u) << "a pixel of the run";
        }
    }
}

TEST(DecodeBmp, WithAnUnusablePixelOffsetThePixelsFollowTheStoredTable)
{
    for (const DecodeCase& c : StoredTableCases()) {
        SCOPED_TRACE(c.Name);
        const std::uint32_t size = std::uint32_t(c.File.size());
        std::uint32_t right = 0;
        for (int i = 3; i >= 0; --i)
            right = (right << 8) | c.File[10 + i];
        // The right one; then 0, inside the file header, inside either information header, at
        // the end of the file (which is not inside it), past it, and inside the masks, which
        // belong to the headers.
        std::vector<std::uint32_t> offsets = {right, 0,        10,          14 + 11,
                                              size,  size + 1, size + 1000, 0xFFFFFFFF};
        if (c.File[14] == 40 && c.File[14 + 16] == BI_BITFIELDS)
            offsets.push_back(14 + 40 + 4);
        for (const std::uint32_t offset : offsets) {
            SCOPED_TRACE("pixel offset " + std::to_string(offset));
            const Bytes file = WithPixelOffset(c.File, offset);
            try {
                const TBmpImage image = Decode(file);
                EXPECT_EQ(image.Width, c.Width);
                EXPECT_EQ(image.Height, c.Height);
                EXPECT_EQ(PixelsOf(image), c.Expected);
            } catch (const Exception& e) {
                ADD_FAILURE() << "raised " << e.Message();
            }
        }
    }
}

TEST(DecodeBmp, ReadsTheCoreHeaderSizesAsUnsigned)
{
    // 40000 is negative as a signed 16-bit number.
    const Rows oneRow = {std::vector<std::uint32_t>(40000, 1)};
    const Bytes wide = File(Core(40000, 1, 1), Table(2, 3), PackRows(1, oneRow));
    const TBmpImage w = Decode(wide);
    EXPECT_EQ(w.Width, 40000);
    EXPECT_EQ(w.Height, 1);
    EXPECT_EQ(PixelsOf(w), Looked(oneRow));

    const Bytes tall = File(Core(1, 40000, 24), {}, Bytes(std::size_t(4) * 40000, 0x40));
    const TBmpImage t = Decode(tall);
    EXPECT_EQ(t.Width, 1);
    EXPECT_EQ(t.Height, 40000);
    EXPECT_EQ(t.Pixels->Height(), 40000);
    EXPECT_EQ(t.Pixels->At(0, 39999), 0x404040u);
}

TEST(DecodeBmp, ScalesEvery16BitPixelExactly)
{
    // Every 5-6-5 value once in a 256 × 256 picture, and four times in a picture large enough
    // to be decoded through a table of all 65536 pixels.
    const auto expected = [](std::uint32_t v) {
        const auto scaled = [](std::uint32_t c, double max) {
            return std::uint32_t(std::lround(c * 255.0 / max));
        };
        return (scaled(v >> 11, 31) << 16) | (scaled((v >> 5) & 63, 63) << 8) | scaled(v & 31, 31);
    };
    for (const int height : {256, 1024}) {
        SCOPED_TRACE(height);
        Rows rows(std::size_t(height), std::vector<std::uint32_t>(256));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 256; ++x)
                rows[y][x] = std::uint32_t(y * 256 + x) & 0xFFFF;
        const Bytes file = File(Info(256, height, 16, BI_BITFIELDS), Masks(0xF800, 0x07E0, 0x001F),
                                PackRows(16, rows));
        const Rows pixels = PixelsOf(Decode(file));
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 256; ++x)
                if (pixels[y][x] != expected(rows[y][x]) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << rows[y][x] << " gave " << pixels[y][x];
    }
}

namespace {

// A copy of exactly n bytes of the file, so that the sanitizers see any read past them.
std::unique_ptr<std::uint8_t[]> CopyOf(const Bytes& file, std::size_t n)
{
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[n]);
    std::copy(file.begin(), file.begin() + std::ptrdiff_t(n), bytes.get());
    return bytes;
}

// What a read gives, as ::OutcomeOf sees it, and the fault that a refused file names.
struct Result {
    Outcome What;
    std::optional<TBmpFault> Fault;
};

template <class Read>
Result ResultOf(Read read)
{
    Result r;
    r.What = ::OutcomeOf([&] {
        try {
            read();
        } catch (const EInvalidBitmap& e) {
            r.Fault = e.Fault();
            throw;
        }
    });
    return r;
}

const char* FaultNameOf(const std::optional<TBmpFault>& fault)
{
    return fault ? FaultName(*fault) : "no fault";
}

// What decoding a file gives.
Result DecodeResultOf(const Bytes& file)
{
    const auto bytes = CopyOf(file, file.size());
    return ResultOf([&] {
        TMemorySource source(file.empty() ? nullptr : bytes.get(), file.size());
        DecodeBmp(source, file.size());
    });
}

Outcome OutcomeOf(const Bytes& file) { return DecodeResultOf(file).What; }

// What decoding the file gives from its headers alone, the first BmpHeadBytes, and its length: the
// source ends after them.
Result HeadersResultOf(const Bytes& file)
{
    const std::size_t n = std::min(file.size(), BmpHeadBytes);
    const auto head = CopyOf(file, n);
    return ResultOf([&] {
        TMemorySource source(n == 0 ? nullptr : head.get(), n);
        DecodeBmp(source, file.size());
    });
}

// What the headers alone must give, when decoding the whole file gives Decoded: the same refusal;
// for a file that is not refused, the read error of the bytes missing after them, unless there are
// none.
Outcome FromTheHeaders(const Result& decoded, const Bytes& file)
{
    const bool readsOn = decoded.What == Outcome::Decodes && file.size() > BmpHeadBytes;
    return readsOn ? Outcome::ReadError : decoded.What;
}

// The file with its information header's size field replaced and the header made that long.
Bytes WithHeaderSize(std::uint32_t size)
{
    Bytes dib = Info(2, 2, 24);
    dib[0] = std::uint8_t(size);
    dib[1] = std::uint8_t(size >> 8);
    if (dib.size() < size)
        dib.resize(size, 0);
    return File(dib, {}, PackRows(24, {{1, 2}, {3, 4}}));
}

Bytes Prefix(const Bytes& file, std::size_t n)
{
    return Bytes(file.begin(), file.begin() + std::ptrdiff_t(n));
}

Bytes WithPlanes(std::uint16_t planes)
{
    bmp::InfoHeader h;
    h.Planes = planes;
    return File(h.Bytes40(), {}, {1, 2, 3, 0});
}

struct ErrorCase {
    const char* Name;
    Bytes File;
    Outcome Expected;
    std::optional<TBmpFault> Fault = {}; // why the decoder refuses it
};

std::vector<ErrorCase> ErrorCases()
{
    const Bytes valid24 = bmp::Rgb24(2, 2, bmp::Pattern);
    Bytes jpeg = valid24;
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    Bytes os2Array = valid24;
    os2Array[1] = 'A';
    const Bytes px = {1, 2, 3, 0, 4, 5, 6, 0};
    const Bytes rle = {2, 1, 0, 1};
    const Outcome Invalid = Outcome::InvalidGraphic;
    return {
        {"Size1", Prefix(valid24, 1), Outcome::ReadError},
        {"Size5", Prefix(valid24, 5), Outcome::ReadError},
        {"Size13", Prefix(valid24, 13), Outcome::ReadError},
        {"Size14FileHeaderAlone", Prefix(valid24, 14), Invalid, F::TruncatedHeader},
        {"Size17HeaderSizeCutShort", Prefix(valid24, 17), Invalid, F::TruncatedHeader},
        {"JpegSignature", jpeg, Invalid, F::NotBitmap},
        {"Os2BitmapArraySignature", os2Array, Invalid, F::NotBitmap},

        {"HeaderSize0", WithHeaderSize(0), Invalid, F::UnsupportedHeader},
        {"HeaderSize16", WithHeaderSize(16), Invalid, F::UnsupportedHeader},
        {"HeaderSize52", WithHeaderSize(52), Invalid, F::UnsupportedHeader},
        {"HeaderSize64", WithHeaderSize(64), Invalid, F::UnsupportedHeader},
        {"HeaderSize108", WithHeaderSize(108), Invalid, F::UnsupportedHeader},
        {"HeaderSize124", WithHeaderSize(124), Invalid, F::UnsupportedHeader},
        {"InfoHeaderCutShort", Prefix(valid24, 14 + 39), Invalid, F::TruncatedHeader},
        {"CoreHeaderCutShort", Prefix(File(Core(1, 1, 24), {}, {1, 2, 3, 0}), 14 + 11), Invalid,
         F::TruncatedHeader},

        {"HeightIntMin", File(Info(1, INT_MIN, 24), {}, px), Invalid, F::BadHeight},
        {"NegativeWidth", File(Info(-1, 1, 24), {}, px), Invalid, F::BadWidth},
        {"Rle8TopDown", File(Info(2, -1, 8, BI_RLE8), Table(256), rle), Invalid, F::BadHeight},
        {"Rle4TopDown", File(Info(2, -1, 4, BI_RLE4), Table(16), rle), Invalid, F::BadHeight},
        {"InfoPlanes0", WithPlanes(0), Invalid, F::BadPlanes},
        {"InfoPlanes2", WithPlanes(2), Invalid, F::BadPlanes},

        // Valid forms that are not decoded.
        {"Info0Bit", File(Info(1, 1, 0), {}, px), Invalid, F::UnsupportedDepth},
        {"Info2Bit", File(Info(1, 1, 2), Table(4), px), Invalid, F::UnsupportedDepth},
        {"Info48Bit", File(Info(1, 1, 48), {}, px), Invalid, F::UnsupportedDepth},
        {"Core16Bit", File(Core(1, 1, 16), {}, px), Invalid, F::UnsupportedDepth},
        {"Core32Bit", File(Core(1, 1, 32), {}, px), Invalid, F::UnsupportedDepth},
        {"Rle8With4Bits", File(Info(2, 1, 4, BI_RLE8), Table(16), rle), Invalid,
         F::UnsupportedDepth},
        {"Rle4With8Bits", File(Info(2, 1, 8, BI_RLE4), Table(256), rle), Invalid,
         F::UnsupportedDepth},
        {"BitFieldsWith24Bits",
         File(Info(1, 1, 24, BI_BITFIELDS), Masks(0xFF0000, 0xFF00, 0xFF), px), Invalid,
         F::UnsupportedDepth},
        {"BitFieldsWith8Bits", File(Info(1, 1, 8, BI_BITFIELDS), Table(256), px), Invalid,
         F::UnsupportedDepth},
        {"Jpeg", File(Info(1, 1, 0, 4), {}, px), Invalid, F::UnsupportedCompression},
        {"Png", File(Info(1, 1, 0, 5), {}, px), Invalid, F::UnsupportedCompression},
        {"AlphaBitFields", File(Info(1, 1, 32, 6), Masks(0xFF0000, 0xFF00, 0xFF), px), Invalid,
         F::UnsupportedCompression},

        // Files that end too early.
        {"EndsInsideTheColourTable", Prefix(File(Info(1, 1, 8), Table(256), px), 14 + 40 + 1000),
         Invalid, F::TruncatedTable},
        {"EndsInsideTheCoreColourTable",
         Prefix(File(Core(1, 1, 4), Table(16, 3), px), 14 + 12 + 40), Invalid, F::TruncatedTable},
        {"EndsInsideTheMasks",
         Prefix(File(Info(1, 1, 16, BI_BITFIELDS), Masks(0xF800, 0x07E0, 0x1F), px), 14 + 40 + 8),
         Invalid, F::TruncatedMasks},
        // With no pixel offset to go by, the pixels follow the table that the header counts,
        // which these files cannot hold.
        {"EndsInsideAColourTableOf300", File(Info(1, 1, 8, BI_RGB, 300), Table(256), px, 0),
         Invalid, F::TruncatedTable},
        {"EndsInsideATrueColourTable", File(Info(1, 1, 24, BI_RGB, 1000), {}, px, 0), Invalid,
         F::TruncatedTable},
        {"EndsInsideTheTableAfterTheMasks",
         File(Info(1, 1, 16, BI_BITFIELDS, 3), Masks(0xF800, 0x07E0, 0x1F), px, 0xFFFFFFFF),
         Invalid, F::TruncatedTable},
        {"EndsBeforeTheLastPixel", Prefix(valid24, valid24.size() - 3), Invalid,
         F::TruncatedPixels},
        {"NoPixelsAtAll", File(Info(1, 1, 24), {}, {}), Invalid, F::TruncatedPixels},
        {"TopDownEndsBeforeTheLastRow", File(Info(1, -3, 24), {}, {1, 2, 3, 0, 4, 5, 6, 0}),
         Invalid, F::TruncatedPixels},
    };
}

} // namespace

TEST(DecodeBmp, RefusesBrokenAndUnsupportedFiles)
{
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.Name);
        const Result r = DecodeResultOf(c.File);
        EXPECT_STREQ(NameOf(r.What), NameOf(c.Expected));
        EXPECT_STREQ(FaultNameOf(r.Fault), FaultNameOf(c.Fault));
    }
}

TEST(DecodeBmp, EveryFaultIsNamedOnceAndRefusesARow)
{
    std::set<TBmpFault> refused;
    for (const ErrorCase& c : ErrorCases())
        if (c.Fault)
            refused.insert(*c.Fault);
    // The faults are numbered from 0 without gaps, and FaultName names each of them (the compiler
    // warns of one missing from its switch).
    std::set<std::string> names;
    for (int i = 0; const char* name = FaultName(TBmpFault(i)); ++i) {
        SCOPED_TRACE(name);
        const TBmpFault fault = TBmpFault(i);
        EXPECT_TRUE(refused.count(fault)) << "no row is refused with it";
        EXPECT_TRUE(names.insert(name).second) << "named twice";
        EXPECT_EQ(name[0], '#');
        EXPECT_EQ(IsUnsupported(fault), std::string(name).rfind("#unsupported ", 0) == 0);
    }
    EXPECT_EQ(names.size(), refused.size());
}

TEST(DecodeBmp, TheHeadersAndTheLengthAloneDecideEveryRefusal)
{
    // A reader that has only the headers refuses what decoding the whole file would refuse, with
    // the same error, or lets it through to be decoded, and then finds the rest missing.
    std::vector<std::pair<const char*, Bytes>> files;
    for (const ErrorCase& c : ErrorCases())
        files.emplace_back(c.Name, c.File);
    for (const auto& cases : {DecodeCases(), StoredTableCases()})
        for (const DecodeCase& c : cases)
            files.emplace_back(c.Name, c.File);
    files.emplace_back("Rle8TooLarge", File(Info(8192, 8193, 8, BI_RLE8), Table(256), {0, 1}));
    files.emplace_back("Info24BitTooLarge",
                       File(Info(65535, 1, 24), {}, Bytes(std::size_t(65535) * 3, 0)));
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Result headers = HeadersResultOf(file), decoded = DecodeResultOf(file);
        EXPECT_STREQ(NameOf(headers.What), NameOf(FromTheHeaders(decoded, file)));
        EXPECT_STREQ(FaultNameOf(headers.Fault), FaultNameOf(decoded.Fault));
    }
}

TEST(DecodeBmp, EveryPrefixOfAValidFileDecodesOrFailsCleanly)
{
    const struct {
        const char* Name;
        Bytes File;
        bool Rle;
    } files[] = {
        {"Core8BitShortTable",
         File(Core(3, 2, 8), Table(5, 3), PackRows(8, {{0, 1, 2}, {3, 4, 9}})), false},
        {"Info1Bit",
         File(Info(10, 2, 1), Table(2),
              PackRows(1, {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 1, 0, 1, 0, 0}})),
         false},
        {"Info24BitTopDown", File(Info(3, -2, 24), {}, PackRows(24, Rgb2x3, true)), false},
        {"Info16BitFields",
         File(Info(3, 2, 16, BI_BITFIELDS), Masks(0xF800, 0x07E0, 0x1F),
              PackRows(16, {{1, 2, 3}, {0xFFFF, 0x1234, 0x8000}})),
         false},
        {"Info32Bit", File(Info(2, 2, 32), {}, PackRows(32, {{1, 2}, {3, 0xFFFFFFFF}})), false},
        {"Rle8", File(Info(4, 3, 8, BI_RLE8), Table(256), {3, 1, 0, 0, 0, 3, 2, 3, 4, 0, 1,
                                                           5, 0, 0, 0, 2, 1, 0, 2, 6, 0, 1}),
         true},
        {"Rle4",
         File(Info(6, 2, 4, BI_RLE4), Table(16),
              {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 1, 0x88, 0, 1}),
         true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        const TBmpImage whole = Decode(f.File);
        const Rows wholePixels = PixelsOf(whole);
        for (std::size_t n = 0; n < f.File.size(); ++n) {
            SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
            const Bytes prefix = Prefix(f.File, n);
            const Result decoded = DecodeResultOf(prefix), headers = HeadersResultOf(prefix);
            const Outcome o = decoded.What;
            EXPECT_EQ(headers.What, FromTheHeaders(decoded, prefix));
            EXPECT_STREQ(FaultNameOf(headers.Fault), FaultNameOf(decoded.Fault));
            if (n == 0)
                EXPECT_EQ(o, Outcome::Decodes);
            else if (n < 14)
                EXPECT_EQ(o, Outcome::ReadError);
            else
                EXPECT_TRUE(o == Outcome::Decodes || o == Outcome::InvalidGraphic) << NameOf(o);
            // A valid file cut short is refused only for what it lacks.
            if (decoded.Fault) {
                const TBmpFault fault = *decoded.Fault;
                EXPECT_TRUE(fault == F::TruncatedHeader || fault == F::TruncatedMasks ||
                            fault == F::TruncatedTable || fault == F::TruncatedPixels)
                    << FaultName(fault);
            }
            if (o != Outcome::Decodes || n == 0)
                continue;
            // What a prefix decodes to is the whole file's picture, but for RLE pixels that
            // its stream no longer reached, which are black.
            const TBmpImage image = Decode(prefix);
            ASSERT_EQ(image.Width, whole.Width);
            ASSERT_EQ(image.Height, whole.Height);
            const Rows pixels = PixelsOf(image);
            if (!f.Rle) {
                EXPECT_EQ(pixels, wholePixels);
                continue;
            }
            for (std::size_t y = 0; y < pixels.size(); ++y) {
                for (std::size_t x = 0; x < pixels[y].size(); ++x) {
                    if (pixels[y][x] != 0) {
                        EXPECT_EQ(pixels[y][x], wholePixels[y][x]) << "at " << x << ", " << y;
                    }
                }
            }
        }
    }
}

namespace {

// The file's bytes, a few at a time, up to Until; there the source ends, or fails.
class TBrokenSource final : public TByteSource {
public:
    TBrokenSource(const Bytes& file, std::size_t until, bool fails)
        : file_(file), at_(0), until_(until), fails_(fails)
    {
    }
    std::size_t ReadSome(std::uint8_t* To, std::size_t Count) override
    {
        if (at_ == until_) {
            if (fails_)
                throw EReadError(Consts::SReadError);
            return 0;
        }
        const std::size_t n = std::min({Count, until_ - at_, std::size_t(5)});
        std::copy_n(file_.begin() + std::ptrdiff_t(at_), n, To);
        at_ += n;
        return n;
    }

private:
    const Bytes& file_;
    std::size_t at_, until_;
    bool fails_;
};

// The packed DIB of a picture, header, table and rows, or nothing for none.
Bytes DibOf(const TBmpImage& image)
{
    if (!image.Pixels)
        return {};
    const TPixmap& p = *image.Pixels;
    const std::size_t bytes =
        std::size_t(p.Bits() - p.Dib()) + p.Stride() * std::size_t(p.Height());
    return Bytes(p.Dib(), p.Dib() + bytes);
}

// Files of every way of reading, some larger than the smallest buffer: rows read straight into
// the picture or converted a row at a time, RLE runs across the buffer's ends, and a gap before
// the pixels.
std::vector<std::pair<std::string, Bytes>> StreamedFiles()
{
    std::vector<std::pair<std::string, Bytes>> files;
    for (const DecodeCase& c : DecodeCases())
        files.emplace_back(c.Name, c.File);
    const auto pattern = [](int w, int h, std::uint32_t mask) {
        Rows rows(std::size_t(h), std::vector<std::uint32_t>(std::size_t(w), 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rows[y][x] = std::uint32_t(x * 7 + y * 13 + x * y) & mask;
        return rows;
    };
    files.emplace_back("Large24",
                       File(Info(301, 67, 24), {}, PackRows(24, pattern(301, 67, 0xFFFFFF))));
    files.emplace_back("Large8",
                       File(Info(299, 40, 8), Table(256), PackRows(8, pattern(299, 40, 0xFF))));
    files.emplace_back("Large16",
                       File(Info(301, 30, 16), {}, PackRows(16, pattern(301, 30, 0xFFFF))));
    files.emplace_back("Large32BitFields",
                       File(Info(97, 33, 32, BI_BITFIELDS), Masks(0xFF000000, 0xFF00, 0xF),
                            PackRows(32, pattern(97, 33, 0xFFFFFFFF))));
    Bytes rle;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 250; x += 50)
            bmp::AppendBytes(rle, {0, 50});
        rle.resize(rle.size() - 2);
        for (int x = 0; x < 250; x += 50) {
            bmp::AppendBytes(rle, {0, 50});
            for (int i = 0; i < 50; ++i)
                rle.push_back(std::uint8_t(x + i + y));
        }
        bmp::AppendBytes(rle, {0, 0});
    }
    bmp::AppendBytes(rle, {0, 1});
    files.emplace_back("LargeRle8", File(Info(250, 60, 8, BI_RLE8), Table(256), rle));
    Bytes gap = File(Info(5, 3, 24), {}, Bytes(9000, 0));
    gap.insert(gap.end(), 60, 0x42);
    gap[10] = std::uint8_t(gap.size() - 60); // the pixel offset: past 9000 bytes of nothing
    gap[11] = std::uint8_t((gap.size() - 60) >> 8);
    files.emplace_back("PixelsAfterAGap", gap);
    Bytes trailing = bmp::Rgb24(7, 5, bmp::Pattern);
    trailing.insert(trailing.end(), 5000, 0x99);
    files.emplace_back("BytesAfterThePixels", trailing);
    return files;
}

} // namespace

// Whatever the size of the chunks the source gives and of the stream's buffer, the picture is
// the one the bytes in memory give, byte for byte.
TEST(DecodeBmpStreamed, GivesTheInMemoryPictureWhateverTheChunksAndTheBuffer)
{
    for (const auto& [name, file] : StreamedFiles()) {
        if (file.empty() || DecodeResultOf(file).What != Outcome::Decodes)
            continue;
        SCOPED_TRACE(name);
        const Bytes whole = DibOf(Decode(file));
        for (const std::size_t chunk :
             {std::size_t(1), std::size_t(7), std::size_t(4099), SIZE_MAX})
            for (const std::size_t capacity :
                 {std::size_t(0), std::size_t(4099), TBmpStream::DefaultCapacity}) {
                SCOPED_TRACE("chunks of " + std::to_string(chunk) + ", a buffer of " +
                             std::to_string(capacity));
                TMemorySource source(file.data(), file.size(), chunk);
                EXPECT_EQ(DibOf(DecodeBmp(source, file.size(), capacity)), whole);
            }
    }
}

// A file read in order is read to its end: one that ends before its length, or whose reading
// fails, gives the read error wherever that happens, in the table, the pixels, an RLE stream, a
// gap or after the pixels.
TEST(DecodeBmpStreamed, AFileThatEndsBeforeItsLengthOrFailsGivesTheReadErrorWhereverItDoes)
{
    for (const auto& [name, file] : StreamedFiles()) {
        if (DecodeResultOf(file).What != Outcome::Decodes)
            continue;
        SCOPED_TRACE(name);
        const std::size_t step = file.size() > 2000 ? 97 : 1;
        for (std::size_t until = std::min(file.size(), BmpHeadBytes); until < file.size();
             until += step)
            for (const bool fails : {false, true}) {
                SCOPED_TRACE((fails ? "fails at " : "ends at ") + std::to_string(until));
                TBrokenSource source(file, until, fails);
                EXPECT_STREQ(NameOf(::OutcomeOf([&, &file = file] {
                                 DecodeBmp(source, file.size(), TBmpStream::MinCapacity);
                             })),
                             NameOf(Outcome::ReadError));
            }
    }
}

TEST(DecodeBmp, SmallFilesClaimingHugePicturesAllocateNothing)
{
    // 60 bytes claiming 65535 × 65535: each picture is far above TPixelBuffer::MaxBytes, so had
    // the buffer been asked for before the bytes were counted, EOutOfResources would come instead.
    for (const std::uint16_t bits : {1, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        for (const std::int32_t height : {65535, -65535}) {
            const Bytes file = File(Info(65535, height, bits, BI_RGB, 1), {}, {0, 0, 0, 0, 0, 0});
            ASSERT_EQ(file.size(), 60u);
            EXPECT_STREQ(NameOf(OutcomeOf(file)), NameOf(Outcome::InvalidGraphic));
            EXPECT_STREQ(FaultNameOf(DecodeResultOf(file).Fault), FaultName(F::TruncatedPixels));
        }
    }
    const Bytes core = File(Core(65535, 65535, 24), {}, Bytes(34, 0));
    ASSERT_EQ(core.size(), 60u);
    EXPECT_STREQ(NameOf(OutcomeOf(core)), NameOf(Outcome::InvalidGraphic));
    EXPECT_STREQ(FaultNameOf(DecodeResultOf(core).Fault), FaultName(F::TruncatedPixels));

    // An RLE stream's length says nothing of the picture's size, so only the buffer's limit stops
    // a kilobyte claiming 16384 × 16384 (1 GiB of pixels).
    Bytes stream;
    for (int i = 0; i < 100; ++i)
        bmp::AppendBytes(stream, {255, 1, 0, 0});
    const Bytes rle = File(Info(16384, 16384, 8, BI_RLE8), Table(256), stream);
    ASSERT_LT(rle.size(), 1500u);
    EXPECT_STREQ(NameOf(OutcomeOf(rle)), NameOf(Outcome::OutOfResources));
}

TEST(DecodeBmp, FuzzFindings)
{
    // A 134-byte RLE4 file claiming 2112 × 25000 (211 MB of pixels, below the limit): the picture
    // is made, the few pixels of its stream are set and the rest stays black. The fuzzer's memory
    // limit once caught the decoder clearing all of it by hand; the black now comes from fresh
    // pages, touched only where pixels are written.
    {
        const Bytes file = File(Info(2112, 25000, 4, BI_RLE4), Table(16), {4, 0x12, 0, 1});
        ASSERT_LT(file.size(), 200u);
        const TBmpImage image = Decode(file);
        ASSERT_EQ(image.Pixels->Width(), 2112);
        ASSERT_EQ(image.Pixels->Height(), 25000);
        const TPixmap& p = *image.Pixels;
        EXPECT_EQ(p.At(0, 24999), Pal[1]);
        EXPECT_EQ(p.At(1, 24999), Pal[2]);
        EXPECT_EQ(p.At(3, 24999), Pal[2]);
        EXPECT_EQ(p.At(4, 24999), 0u);
        EXPECT_EQ(p.At(2111, 0), 0u);
        EXPECT_EQ(p.At(1000, 12000), 0u);
    }
    // 124 bytes of RLE4 claiming 1 × 134217728, exactly 512 MiB of pixels: one allocation that
    // large failed the fuzzer's memory limit. Pictures stop well below it now.
    {
        const Bytes file = File(Info(1, 134217728, 4, BI_RLE4), Table(16), {0, 1});
        EXPECT_STREQ(NameOf(OutcomeOf(file)), NameOf(Outcome::OutOfResources));
        const Bytes atTheLimit =
            File(Info(8192, 8192, 8, BI_RLE8), Table(256), {0, 1}); // 256 MiB exactly
        EXPECT_STREQ(NameOf(OutcomeOf(atTheLimit)), NameOf(Outcome::Decodes));
        const Bytes pastTheLimit = File(Info(8192, 8193, 8, BI_RLE8), Table(256), {0, 1});
        EXPECT_STREQ(NameOf(OutcomeOf(pastTheLimit)), NameOf(Outcome::OutOfResources));
    }
}
