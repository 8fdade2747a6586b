// Files from outside the project. The other tests' fixtures come from BmpBuilder, written from
// the same reading of the format as the decoder; here ImageMagick's convert writes, at test time,
// each form of BMP file that it knows. The test reads from each file's headers what it is, and
// compares the decoder's picture of it with ImageMagick's own reading; where the two part, the row
// gives what the decoder does instead, and the comment above it why. Natively only: convert runs
// on the build's machine, and the Windows build's tests run in Wine.
#include "BmpDecoder.h"
#include "RowName.h"
#include "Graphics.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bmp::Bytes;

// The source picture: odd in width, so that the rows of every depth are padded, and not the same
// upside down, so that rows read in the wrong order show.
constexpr int Width = 9, Height = 6;
constexpr int Distinct = Width * Height; // colours: each pixel its own

// The picture of Colours distinct colours (2, 16, or Distinct), pixel i in reading order the
// colour i modulo Colours, as 0x00RRGGBB; the red byte alone tells the colours apart.
std::vector<TPixel> SourcePicture(int Colours)
{
    std::vector<TPixel> picture;
    for (int i = 0; i < Width * Height; ++i) {
        const std::uint32_t c = std::uint32_t(i % Colours);
        picture.push_back(((c * 37 + 11) & 0xFF) << 16 | ((c * 91 + 200) & 0xFF) << 8 |
                          ((255 - c * 13) & 0xFF));
    }
    return picture;
}

// The picture as a binary PPM file, which convert reads as it is: its colours are exact, and a
// picture of at most 256 of them becomes one with exactly those in its palette.
Bytes Ppm(const std::vector<TPixel>& picture)
{
    const std::string header =
        "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    for (const TPixel p : picture) {
        file.push_back(std::uint8_t(p >> 16));
        file.push_back(std::uint8_t(p >> 8));
        file.push_back(std::uint8_t(p));
    }
    return file;
}

// Runs ImageMagick's convert with these arguments and waits for it. A missing convert fails the
// test: scripts/bootstrap installs it, so a machine that runs the tests has it.
void Convert(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "convert");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, "convert", nullptr, nullptr, argv.data(), environ);
    ASSERT_NE(error, ENOENT) << "ImageMagick's convert is not on the PATH: scripts/bootstrap "
                                "installs it (the package imagemagick)";
    ASSERT_EQ(error, 0) << "convert could not be started";
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "convert failed (status " << status << ") on " << arguments[1];
}

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A little-endian field of the file; 0 past its end.
std::uint32_t Field(const Bytes& file, std::size_t at, std::size_t size)
{
    std::uint32_t v = 0;
    for (std::size_t i = size; i-- > 0;)
        v = v << 8 | (at + i < file.size() ? file[at + i] : 0);
    return v;
}

// What a file is, as its headers say, read here byte by byte rather than by the decoder: the
// information header by its size, the depth, the compression, where the pixels start (which
// shows the colour table and the masks, or their absence).
std::string FormOf(const Bytes& file)
{
    const std::uint32_t size = Field(file, 14, 4);
    const bool core = size == 12;
    std::string form = core          ? "BITMAPCOREHEADER"
                       : size == 40  ? "BITMAPINFOHEADER"
                       : size == 108 ? "BITMAPV4HEADER"
                       : size == 124 ? "BITMAPV5HEADER"
                                     : "a header of " + std::to_string(size) + " bytes";
    form += ", " + std::to_string(Field(file, core ? 24 : 28, 2)) + " bpp";
    if (!core) {
        const char* names[] = {"BI_RGB", "BI_RLE8", "BI_RLE4", "BI_BITFIELDS"};
        const std::uint32_t compression = Field(file, 30, 4);
        form += ", ";
        form += compression < 4 ? names[compression] : std::to_string(compression);
        // The masks of BI_BITFIELDS, after a BITMAPINFOHEADER and before the pixels.
        if (size == 40 && compression == 3) {
            char masks[48] = " with no masks";
            if (Field(file, 10, 4) >= 66)
                std::snprintf(masks, sizeof masks, " with masks %X %X %X", Field(file, 54, 4),
                              Field(file, 58, 4), Field(file, 62, 4));
            form += masks;
        }
    }
    return form + ", pixels at " + std::to_string(Field(file, 10, 4));
}

// The picture of the file at path as the program loads its wallpaper, as 0x00RRGGBB from the top
// row; the refusal propagates.
std::vector<TPixel> Load(const std::string& path)
{
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    EXPECT_EQ(bitmap.Width(), Width);
    EXPECT_EQ(bitmap.Height(), Height);
    std::vector<TPixel> pixels(std::size_t(Width) * Height);
    if (bitmap.Picture() != nullptr && bitmap.Width() == Width && bitmap.Height() == Height)
        bitmap.Picture()->ReadRect(0, 0, Width, Height, pixels.data(), Width);
    return pixels;
}

// The pixels of a raw RGB file of 8 bits a channel, from the top row.
std::vector<TPixel> PixelsOfRgb(const Bytes& rgb)
{
    std::vector<TPixel> pixels;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back(TPixel(rgb[i]) << 16 | TPixel(rgb[i + 1]) << 8 | rgb[i + 2]);
    return pixels;
}

// Where a picture of Width × Height parts from the one expected: how many pixels, and the first
// of them with both values; empty when they agree.
std::string Differences(const std::vector<TPixel>& got, const std::vector<TPixel>& expected)
{
    if (got.size() != expected.size())
        return std::to_string(got.size()) + " pixels, not " + std::to_string(expected.size());
    std::size_t count = 0;
    char first[64] = "";
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i] && count++ == 0)
            std::snprintf(first, sizeof first, ", the first at (%d, %d): %06X, not %06X",
                          int(i % Width), int(i / Width), unsigned(got[i]), unsigned(expected[i]));
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ" + first;
}

struct TMagickCase {
    const char* Name;
    int Colours;                           // of the source picture
    const char* Options;                   // convert's, before the output file, spaced
    const char* Format;                    // the output's format: BMP3, BMP2 (OS/2) or BMP
    const char* Form;                      // what the file is, as FormOf says it
    std::optional<TBmpFault> Refused = {}; // why the decoder refuses the file; or it decodes
};

void PrintTo(const TMagickCase& c, std::ostream* os) { *os << c.Name; }

// The forms, as ImageMagick 6 writes them. An indexed picture gets 1, 4 or 8 bits as its colours
// need, and always a full table (biClrUsed 2^bits); BMP3 writes 8 bits as RLE8 unless told not to
// compress, and 16 bits only for the option bmp:subtype; BMP2 writes the OS/2 form, with tables
// of RGBTRIPLE entries; BMP, convert's own choice for a name ending in .bmp, a BITMAPV5HEADER.
const TMagickCase Cases[] = {
    {"Bmp3OneBit", 2, "-type palette", "BMP3", "BITMAPINFOHEADER, 1 bpp, BI_RGB, pixels at 62"},
    {"Bmp3FourBits", 16, "-type palette", "BMP3", "BITMAPINFOHEADER, 4 bpp, BI_RGB, pixels at 118"},
    {"Bmp3EightBits", Distinct, "-type palette -compress none", "BMP3",
     "BITMAPINFOHEADER, 8 bpp, BI_RGB, pixels at 1078"},
    {"Bmp3Rle8", Distinct, "-type palette -compress RLE", "BMP3",
     "BITMAPINFOHEADER, 8 bpp, BI_RLE8, pixels at 1078"},
    {"Bmp3TwentyFourBits", Distinct, "", "BMP3", "BITMAPINFOHEADER, 24 bpp, BI_RGB, pixels at 54"},
    // The fourth byte of each pixel is ImageMagick's alpha, 255 here, which BI_RGB's 32-bit pixels
    // do not have: blue, green, red and a byte that plays no part, in the decoder as in
    // ImageMagick's reading of the colours.
    {"Bmp3ThirtyTwoBits", Distinct, "-alpha set -define bmp3:alpha=true", "BMP3",
     "BITMAPINFOHEADER, 32 bpp, BI_RGB, pixels at 54"},
    {"Os2FourBits", 16, "-type palette", "BMP2", "BITMAPCOREHEADER, 4 bpp, pixels at 74"},
    {"Os2EightBits", Distinct, "-type palette", "BMP2", "BITMAPCOREHEADER, 8 bpp, pixels at 794"},
    {"Os2TwentyFourBits", Distinct, "", "BMP2", "BITMAPCOREHEADER, 24 bpp, pixels at 26"},
    // The differences. ImageMagick's BMP3 16-bit files say BI_BITFIELDS, for which "the color
    // table consists of three DWORD ... color masks that specify the red, green, and blue
    // components, respectively, of each pixel" ([MS-WMF] 2.1.1.7, Compression Enumeration), but
    // hold no masks: the pixel offset is 54, right after the header, where the masks belong. The
    // decoder takes the masks where the format puts them, and a pixel offset inside the headers
    // for the writer's mistake, as always: the pixels would follow the masks, and the file ends
    // before its last row. So it is refused as truncated, with the invalid-bitmap error. Taking
    // the offset at its word would not give the picture either: the 5-6-5 and the 5-5-5 file have
    // the same headers, so nothing in the file says which its pixels are, and BI_RGB's default of
    // "5 bits for each color component" ([MS-WMF] 2.1.1.3, BitCount Enumeration) is wrong for
    // one of them. ImageMagick itself takes the first 12 bytes of the pixels for masks, and reads
    // its own file as another picture (here, all black).
    {"Bmp3SixteenBitsRgb565", Distinct, "-define bmp:subtype=RGB565", "BMP3",
     "BITMAPINFOHEADER, 16 bpp, BI_BITFIELDS with no masks, pixels at 54",
     TBmpFault::TruncatedPixels},
    {"Bmp3SixteenBitsRgb555", Distinct, "-define bmp:subtype=RGB555", "BMP3",
     "BITMAPINFOHEADER, 16 bpp, BI_BITFIELDS with no masks, pixels at 54",
     TBmpFault::TruncatedPixels},
    // The BITMAPV5HEADER that convert writes for a name ending in .bmp, and for its 16-bit
    // subtypes outside BMP3: the program reads the 12- and 40-byte headers only, and refuses the
    // later forms of 108 and 124 bytes as unsupported, with the invalid-bitmap error. ImageMagick
    // reads it as the source picture.
    {"BmpVersion5", Distinct, "", "BMP", "BITMAPV5HEADER, 24 bpp, BI_RGB, pixels at 138",
     TBmpFault::UnsupportedHeader},
};

class ImageMagickFile : public ::testing::TestWithParam<TMagickCase> {};

TEST_P(ImageMagickFile, DecodesToImageMagicksReadingOrIsRefusedForItsReason)
{
    const TMagickCase& c = GetParam();
    const TempFolder folder;
    const std::vector<TPixel> source = SourcePicture(c.Colours);
    std::vector<std::string> arguments = {folder.Write("source.ppm", Ppm(source))};
    std::istringstream options(c.Options);
    for (std::string option; options >> option;)
        arguments.push_back(option);
    const std::string file = folder.Path("file.bmp");
    arguments.push_back(std::string(c.Format) + ":" + file);
    ASSERT_NO_FATAL_FAILURE(Convert(arguments));
    // A change in what ImageMagick writes shows here first.
    EXPECT_EQ(FormOf(ReadAll(file)), c.Form);

    if (c.Refused) {
        try {
            Load(file);
            ADD_FAILURE() << "decoded, not refused";
        } catch (const EInvalidBitmap& e) {
            EXPECT_STREQ(e.FaultName(), FaultName(*c.Refused));
        }
        return;
    }
    // ImageMagick's reading of the file, as raw RGB from the top row: the source picture, as
    // every form here holds it exactly.
    const std::string rgb = folder.Path("file.rgb");
    ASSERT_NO_FATAL_FAILURE(Convert({file, "-depth", "8", "rgb:" + rgb}));
    const std::vector<TPixel> theirs = PixelsOfRgb(ReadAll(rgb));
    EXPECT_EQ(Differences(theirs, source), "") << "ImageMagick's reading against the source";
    EXPECT_EQ(Differences(Load(file), theirs), "") << "the decoder's against ImageMagick's";
}

INSTANTIATE_TEST_SUITE_P(Forms, ImageMagickFile, ::testing::ValuesIn(Cases), RowName());

} // namespace
