// The BMP decoder. The headers and the colour table are read with explicit bounds checks, once
// each; the pixels are checked against the bytes present once for the whole block (uncompressed)
// or once per run (RLE), so the loops over the pixels read and write without further tests.
#include "BmpDecoder.h"

#include "Consts.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace {

[[noreturn]] void Fail(TBmpFault fault) { throw EInvalidBitmap(fault); }

constexpr std::size_t PixelOffsetAt = 10; // bfOffBits: the only field read after "BM"

std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

// The two information headers read, each field at its place in the file. Both are read only once
// the bytes are known to be present.

// BITMAPCOREHEADER, the OS/2 form, 12 bytes.
struct TBitmapCoreHeader {
    static constexpr std::uint32_t Size = 12;
    std::uint16_t bcWidth;  // unsigned: 0 to 65535
    std::uint16_t bcHeight; // unsigned too, so always stored bottom up
    std::uint16_t bcPlanes;
    std::uint16_t bcBitCount;

    static TBitmapCoreHeader Read(const std::uint8_t* p)
    {
        return {U16(p + 4), U16(p + 6), U16(p + 8), U16(p + 10)};
    }
};

// BITMAPINFOHEADER, the Windows form, 40 bytes.
struct TBitmapInfoHeader {
    static constexpr std::uint32_t Size = 40;
    std::int32_t biWidth;
    std::int32_t biHeight; // negative for a picture stored top down
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biClrUsed; // entries of the colour table; 0 means 2^biBitCount
    // biSizeImage, the resolution and biClrImportant play no part in decoding.

    static TBitmapInfoHeader Read(const std::uint8_t* p)
    {
        return {std::int32_t(U32(p + 4)),
                std::int32_t(U32(p + 8)),
                U16(p + 12),
                U16(p + 14),
                U32(p + 16),
                U32(p + 32)};
    }
};

// biCompression.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// What either header says about the picture, once checked.
struct TFormat {
    std::uint32_t HeaderSize = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    unsigned Bits = 0;
    TBmpCoding Coding = TBmpCoding::Plain;
    std::uint32_t ClrUsed = 0; // 0: no count given
    std::size_t EntrySize = 0; // RGBTRIPLE (3) after the core header, RGBQUAD (4) after the other
};

TFormat FormatOf(const TBitmapCoreHeader& h)
{
    if (h.bcPlanes != 1)
        Fail(TBmpFault::BadPlanes);
    if (h.bcBitCount != 1 && h.bcBitCount != 4 && h.bcBitCount != 8 && h.bcBitCount != 24)
        Fail(TBmpFault::UnsupportedDepth);
    TFormat f;
    f.HeaderSize = TBitmapCoreHeader::Size;
    f.Width = h.bcWidth;
    f.Height = h.bcHeight;
    f.Bits = h.bcBitCount;
    f.EntrySize = 3;
    return f;
}

TFormat FormatOf(const TBitmapInfoHeader& h)
{
    if (h.biWidth < 0)
        Fail(TBmpFault::BadWidth);
    // The height is negated later for a picture stored top down: INT_MIN has no positive twin.
    if (h.biHeight == INT_MIN)
        Fail(TBmpFault::BadHeight);
    if (h.biPlanes != 1)
        Fail(TBmpFault::BadPlanes);
    TFormat f;
    f.HeaderSize = TBitmapInfoHeader::Size;
    f.Width = h.biWidth;
    f.Height = h.biHeight;
    f.Bits = h.biBitCount;
    f.ClrUsed = h.biClrUsed;
    f.EntrySize = 4;
    const unsigned bits = h.biBitCount;
    switch (h.biCompression) {
    case BI_RGB:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            Fail(TBmpFault::UnsupportedDepth);
        f.Coding = TBmpCoding::Plain;
        break;
    case BI_RLE8:
    case BI_RLE4:
        if (bits != (h.biCompression == BI_RLE8 ? 8u : 4u))
            Fail(TBmpFault::UnsupportedDepth);
        // The format stores compressed pictures bottom up only.
        if (h.biHeight < 0)
            Fail(TBmpFault::BadHeight);
        f.Coding = h.biCompression == BI_RLE8 ? TBmpCoding::Rle8 : TBmpCoding::Rle4;
        break;
    case BI_BITFIELDS:
        if (bits != 16 && bits != 32)
            Fail(TBmpFault::UnsupportedDepth);
        f.Coding = TBmpCoding::BitFields;
        break;
    default: // BI_JPEG, BI_PNG, BI_ALPHABITFIELDS, BI_CMYK, ...
        Fail(TBmpFault::UnsupportedCompression);
    }
    return f;
}

TPixel Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// One colour channel of a 16- or 32-bit pixel: the bits that its mask selects, from the lowest set
// bit to the highest, scaled exactly to 0-255 (a 5-bit 31 and a 6-bit 63 both give 255, which a
// plain shift would not). A zero mask gives 0.
class TChannel {
public:
    explicit TChannel(std::uint32_t mask) : mask_(mask)
    {
        if (mask == 0) {
            lut_.assign(1, 0);
            return;
        }
        while (!((mask >> shift_) & 1))
            ++shift_;
        unsigned top = 31;
        while (!((mask >> top) & 1))
            --top;
        // Up to 32 bits wide: computed in 64 bits, so that no shift reaches the width of its type.
        const unsigned width = top - shift_ + 1;
        max_ = std::uint32_t((std::uint64_t(1) << width) - 1);
        // A table for every channel of a 16-bit pixel and the usual 32-bit ones; wider channels
        // are scaled pixel by pixel.
        if (width <= 16) {
            lut_.resize(std::size_t(max_) + 1);
            for (std::uint32_t v = 0; v <= max_; ++v)
                lut_[v] = std::uint8_t(Scale(v, max_));
        }
    }

    // The channel's 0-255 value in a pixel.
    std::uint32_t Of(std::uint32_t pixel) const
    {
        const std::uint32_t v = (pixel & mask_) >> shift_;
        return lut_.empty() ? Scale(v, max_) : lut_[v];
    }

    // The channel's value through its table, which a channel wider than 16 bits has not.
    std::uint32_t Looked(std::uint32_t pixel) const { return lut_[(pixel & mask_) >> shift_]; }
    bool HasTable() const { return !lut_.empty(); }

private:
    // v * 255 / max, rounded to the nearest, halves up.
    static std::uint32_t Scale(std::uint32_t v, std::uint32_t max)
    {
        return std::uint32_t((std::uint64_t(v) * 510 + max) / (std::uint64_t(max) * 2));
    }

    std::uint32_t mask_;
    unsigned shift_ = 0;
    std::uint32_t max_ = 0;
    std::vector<std::uint8_t> lut_;
};

struct TMasks {
    std::uint32_t Red, Green, Blue;
};

// The three channels of a 16- or 32-bit pixel, as its masks select them.
class TChannels {
public:
    explicit TChannels(const TMasks& masks)
        : red_(masks.Red), green_(masks.Green), blue_(masks.Blue)
    {
    }

    // Whether every channel has its table, as one of 16 bits or fewer has: Looked needs them.
    bool HaveTables() const { return red_.HasTable() && green_.HasTable() && blue_.HasTable(); }

    // A pixel's colour through the channels' tables.
    TPixel Looked(std::uint32_t p) const
    {
        return Rgb(red_.Looked(p), green_.Looked(p), blue_.Looked(p));
    }

    // A pixel's colour whatever its channels' widths: one without a table is scaled by a division.
    TPixel Scaled(std::uint32_t p) const { return Rgb(red_.Of(p), green_.Of(p), blue_.Of(p)); }

private:
    TChannel red_, green_, blue_;
};

// The colour table, always 256 entries so that no index needs a test: entries past those in the
// file stay black.
using TPalette = std::array<TPixel, 256>;

// Calls decodeRow(source row, destination row) for every row of an uncompressed picture, whose
// rows are stride bytes apart in the file, bottom row first unless stored top down.
template <class RowDecoder>
void ForEachRow(const std::uint8_t* pixels, std::size_t stride, const TSurface& out, bool topDown,
                RowDecoder decodeRow)
{
    for (int i = 0; i < out.Height; ++i)
        decodeRow(pixels + std::size_t(i) * stride, out.Row(topDown ? i : out.Height - 1 - i));
}

void DecodeIndexed(const std::uint8_t* pixels, std::size_t stride, const TSurface& out,
                   bool topDown, unsigned bits, const TPalette& pal)
{
    const int width = out.Width;
    switch (bits) {
    case 1:
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            const int whole = width / 8;
            for (int i = 0; i < whole; ++i, d += 8) {
                const unsigned v = s[i];
                d[0] = pal[v >> 7];
                d[1] = pal[(v >> 6) & 1];
                d[2] = pal[(v >> 5) & 1];
                d[3] = pal[(v >> 4) & 1];
                d[4] = pal[(v >> 3) & 1];
                d[5] = pal[(v >> 2) & 1];
                d[6] = pal[(v >> 1) & 1];
                d[7] = pal[v & 1];
            }
            for (int k = 0; k < width % 8; ++k)
                d[k] = pal[(s[whole] >> (7 - k)) & 1];
        });
        break;
    case 4:
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            const int whole = width / 2;
            for (int i = 0; i < whole; ++i, d += 2) {
                d[0] = pal[s[i] >> 4];
                d[1] = pal[s[i] & 15];
            }
            if (width % 2)
                d[0] = pal[s[whole] >> 4];
        });
        break;
    default: // 8
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            for (int x = 0; x < width; ++x)
                d[x] = pal[s[x]];
        });
        break;
    }
}

void DecodeRgb24(const std::uint8_t* pixels, std::size_t stride, const TSurface& out, bool topDown)
{
    const int width = out.Width;
    ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
        int x = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Blue, green, red and the next pixel's blue in one load, the last byte dropped. The last
        // pixel of the row is read byte by byte, as its fourth byte may lie past the file's end.
        for (; x + 1 < width; ++x, s += 3) {
            std::uint32_t v;
            std::memcpy(&v, s, 4);
            d[x] = v & 0xFFFFFF;
        }
#endif
        for (; x < width; ++x, s += 3)
            d[x] = Rgb(s[2], s[1], s[0]);
    });
}

void Decode16(const std::uint8_t* pixels, std::size_t stride, const TSurface& out, bool topDown,
              const TMasks& masks)
{
    // Mask bits above the 16 of the pixel select nothing; without them every channel is 16 bits
    // wide at most and has its table.
    const TChannels channels({masks.Red & 0xFFFF, masks.Green & 0xFFFF, masks.Blue & 0xFFFF});
    const int width = out.Width;
    if (std::int64_t(width) * out.Height >= 4 * 65536) {
        // A large picture pays for a table of every 16-bit pixel: one look-up a pixel.
        std::vector<TPixel> all(65536);
        for (std::uint32_t p = 0; p < 65536; ++p)
            all[p] = channels.Looked(p);
        const TPixel* table = all.data();
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            for (int x = 0; x < width; ++x, s += 2)
                d[x] = table[U16(s)];
        });
        return;
    }
    ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
        for (int x = 0; x < width; ++x, s += 2)
            d[x] = channels.Looked(U16(s));
    });
}

void Decode32(const std::uint8_t* pixels, std::size_t stride, const TSurface& out, bool topDown,
              const TMasks& masks)
{
    const int width = out.Width;
    if (masks.Red == 0xFF0000 && masks.Green == 0xFF00 && masks.Blue == 0xFF) {
        // The usual layout, that of the surface: the top byte is dropped, nothing is blended.
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            for (int x = 0; x < width; ++x, s += 4)
                d[x] = Rgb(s[2], s[1], s[0]);
        });
        return;
    }
    const TChannels channels(masks);
    if (channels.HaveTables()) {
        ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
            for (int x = 0; x < width; ++x, s += 4)
                d[x] = channels.Looked(U32(s));
        });
        return;
    }
    // A channel wider than 16 bits: rare enough to be scaled with a division per pixel.
    ForEachRow(pixels, stride, out, topDown, [&](const std::uint8_t* s, TPixel* d) {
        for (int x = 0; x < width; ++x, s += 4)
            d[x] = channels.Scaled(U32(s));
    });
}

// Decodes a BI_RLE8 or BI_RLE4 stream onto a black picture. The stream is a state machine over
// (x, y), y counted from the bottom row as the stream goes; x may run past the right edge and y
// past the top, and every write is checked against the picture, so a run or a delta that leaves it
// is cut off. Pixels that a delta or an end of line skips stay black, and so does everything after
// a stream that ends early.
void DecodeRle(const std::uint8_t* p, const std::uint8_t* end, bool rle4, const TPalette& pal,
               const TSurface& out)
{
    const std::int64_t width = out.Width, height = out.Height;
    std::int64_t x = 0, y = 0;
    while (y < height) {
        if (end - p < 2)
            return; // the stream ends early
        const unsigned count = p[0], value = p[1];
        p += 2;
        TPixel* row = out.Row(int(height - 1 - y));
        if (count > 0) {
            // An encoded run: count pixels of one index, or for RLE4 of two alternating ones.
            const std::int64_t stop = std::min(x + count, width);
            if (!rle4) {
                if (x < stop)
                    std::fill(row + x, row + stop, pal[value]);
            } else {
                const TPixel both[2] = {pal[value >> 4], pal[value & 15]};
                for (std::int64_t i = x; i < stop; ++i)
                    row[i] = both[(i - x) & 1];
            }
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of picture
            return;
        case 2: // delta: move right and up
            if (end - p < 2)
                return;
            x += p[0];
            y += p[1];
            p += 2;
            break;
        default: {
            // Absolute mode: value pixels as stored, padded to a 16-bit boundary.
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::size_t present = std::min<std::size_t>(bytes, std::size_t(end - p));
            const std::int64_t available =
                rle4 ? std::min<std::int64_t>(value, 2 * present) : std::int64_t(present);
            const std::int64_t stop = std::min(x + available, width);
            for (std::int64_t i = x; i < stop; ++i) {
                const std::int64_t k = i - x;
                row[i] = pal[rle4 ? (p[k / 2] >> ((k & 1) ? 0 : 4)) & 15 : p[k]];
            }
            x += value;
            const std::size_t padded = bytes + (bytes & 1);
            if (std::size_t(end - p) < padded)
                return; // the stream ends inside the run
            p += padded;
            break;
        }
        }
    }
}

// The steps of reading the layout, each with its own faults: the information header (the
// format), the masks and the colour table, where the pixels start, and the uncompressed rows.
// Offsets are in 64 bits, as a colour table's length may be far beyond the file's.

// The information header of a file of size bytes, at least BmpFileHeaderBytes of them, whose
// first min(size, BmpHeadBytes) bytes are at head.
TFormat ReadFormat(const std::uint8_t* head, std::size_t size)
{
    const std::uint8_t* dib = head + BmpFileHeaderBytes;
    const std::size_t dibBytes = size - BmpFileHeaderBytes;
    if (dibBytes < 4)
        Fail(TBmpFault::TruncatedHeader);
    const std::uint32_t headerSize = U32(dib);
    if (headerSize != TBitmapCoreHeader::Size && headerSize != TBitmapInfoHeader::Size)
        Fail(TBmpFault::UnsupportedHeader);
    // Within the first BmpHeadBytes once it is within the file.
    if (dibBytes < headerSize)
        Fail(TBmpFault::TruncatedHeader);
    return headerSize == TBitmapCoreHeader::Size ? FormatOf(TBitmapCoreHeader::Read(dib))
                                                 : FormatOf(TBitmapInfoHeader::Read(dib));
}

// What follows the information header: the three masks of BI_BITFIELDS, which belong to the
// headers, then the colour table that the file stores.
struct TTable {
    std::uint64_t Start = 0;      // the masks, or the colour table when there are none
    std::uint64_t HeadersEnd = 0; // past the masks: the colour table
    std::uint64_t Entries = 0;
    std::size_t EntrySize = 0;

    std::uint64_t End() const { return HeadersEnd + Entries * EntrySize; }
};

// The masks and the colour table of a file of size bytes. The table has as many entries as the
// header's count says, whatever the depth (a writer may give a true-colour picture a table, for
// displays that use a palette, and an indexed one more entries than it has colours); without a
// count, 2^bits for an indexed picture and none for the others.
TTable TableOf(const TFormat& f, std::size_t size)
{
    TTable t;
    t.Start = BmpFileHeaderBytes + f.HeaderSize;
    t.HeadersEnd = t.Start + (f.Coding == TBmpCoding::BitFields ? 12 : 0);
    if (t.HeadersEnd > size)
        Fail(TBmpFault::TruncatedMasks);
    if (f.ClrUsed != 0)
        t.Entries = f.ClrUsed;
    else if (f.Bits <= 8)
        t.Entries = std::uint64_t(1) << f.Bits;
    t.EntrySize = f.EntrySize;
    return t;
}

// Where the pixels of a file of size bytes start: where the file header says when that lies past
// the headers and inside the file, as the format defines (some writers pad between the table and
// the pixels, and reading right after the table would garble such pictures).
std::uint64_t PixelStartOf(const TTable& t, std::uint64_t pixelOffset, std::size_t size)
{
    if (pixelOffset >= t.HeadersEnd && pixelOffset < size)
        return pixelOffset;
    // An offset of 0, one inside the headers, or one at or past the end of the file is a
    // writer's mistake: the pixels are taken to follow the table that the file stores.
    if (t.End() > size)
        Fail(TBmpFault::TruncatedTable);
    return t.End();
}

// The colours of an indexed picture whose pixels start at pixelStart: the table's entries before
// the pixels, and of those the first 2^bits, which are all that an index reaches. A table cut short
// by the pixel offset has only the entries before it: OS/2 writers often store fewer than 2^bits
// entries and say so with the pixel offset alone.
std::size_t ColoursOf(const TFormat& f, const TTable& t, std::uint64_t pixelStart)
{
    if (f.Bits > 8)
        return 0;
    const std::uint64_t before = std::min(t.Entries, (pixelStart - t.HeadersEnd) / t.EntrySize);
    return std::size_t(std::min(before, std::uint64_t(1) << f.Bits));
}

// The bytes from one row of uncompressed pixels to the next, rows padded to 4 bytes, in a file of
// size bytes that must hold all rows rows from pixelStart: every byte the pixels need is in the
// file before the buffer is made, so that a small file cannot claim a huge picture. The last row's
// padding is not needed, as some writers leave it out.
std::size_t StrideOf(const TFormat& f, int rows, std::uint64_t pixelStart, std::size_t size)
{
    const std::uint64_t rowBits = std::uint64_t(f.Width) * f.Bits;
    const std::uint64_t rowBytes = (rowBits + 7) / 8;
    const std::uint64_t stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t present = size - pixelStart;
    if (rowBytes > present || (present - rowBytes) / stride < std::uint64_t(rows) - 1)
        Fail(TBmpFault::TruncatedPixels);
    return std::size_t(stride); // no more than the file's size
}

TPalette ReadPalette(const TBmpLayout& layout, const std::uint8_t* data)
{
    TPalette palette{};
    const std::uint8_t* e = data + layout.TableStart;
    for (std::size_t i = 0; i < layout.Colours; ++i, e += layout.EntrySize)
        palette[i] = Rgb(e[2], e[1], e[0]); // blue, green, red (and a reserved byte)
    return palette;
}

TMasks MasksOf(const TBmpLayout& layout, const std::uint8_t* data)
{
    if (layout.Coding == TBmpCoding::BitFields) {
        const std::uint8_t* m = data + layout.TableStart;
        return {U32(m), U32(m + 4), U32(m + 8)};
    }
    if (layout.Bits == 32)
        return {0xFF0000, 0xFF00, 0xFF};
    return {0x7C00, 0x03E0, 0x001F}; // BI_RGB's 16-bit pixels are 5-5-5
}

} // namespace

const char* FaultName(TBmpFault fault) noexcept
{
    switch (fault) {
    case TBmpFault::NotBitmap: return "#not a BMP file";
    case TBmpFault::TruncatedHeader: return "#truncated information header";
    case TBmpFault::TruncatedMasks: return "#truncated masks";
    case TBmpFault::TruncatedTable: return "#truncated colour table";
    case TBmpFault::TruncatedPixels: return "#truncated pixels";
    case TBmpFault::BadWidth: return "#bad width";
    case TBmpFault::BadHeight: return "#bad height";
    case TBmpFault::BadPlanes: return "#bad plane count";
    case TBmpFault::UnsupportedHeader: return "#unsupported information header";
    case TBmpFault::UnsupportedDepth: return "#unsupported depth";
    case TBmpFault::UnsupportedCompression: return "#unsupported compression";
    }
    return nullptr;
}

bool IsUnsupported(TBmpFault fault) noexcept
{
    return fault == TBmpFault::UnsupportedHeader || fault == TBmpFault::UnsupportedDepth ||
           fault == TBmpFault::UnsupportedCompression;
}

bool CheckBmpFileHeader(const std::uint8_t* head, std::uint64_t size)
{
    // An empty file is an empty picture, and a file too short for its file header a read error,
    // as with the class library's stream that reads the header.
    if (size == 0)
        return false;
    if (size < BmpFileHeaderBytes)
        throw EReadError(Consts::SReadError);
    if (head[0] != 'B' || head[1] != 'M')
        Fail(TBmpFault::NotBitmap);
    return true;
}

TBmpLayout ReadBmpLayout(const std::uint8_t* head, std::size_t size)
{
    TBmpLayout layout;
    if (!CheckBmpFileHeader(head, size))
        return layout;
    const TFormat f = ReadFormat(head, size);
    const TTable table = TableOf(f, size);
    const std::uint64_t pixelStart = PixelStartOf(table, U32(head + PixelOffsetAt), size);
    layout.Width = f.Width;
    layout.Height = f.Height;
    layout.Bits = f.Bits;
    layout.Coding = f.Coding;
    layout.TableStart = std::size_t(table.Start);
    layout.Colours = ColoursOf(f, table, pixelStart);
    layout.EntrySize = f.EntrySize;
    layout.PixelStart = std::size_t(pixelStart);

    const int rows = f.Height < 0 ? -f.Height : f.Height;
    if (f.Width == 0 || rows == 0)
        return layout; // no pixels to look for
    // An RLE stream may be any length: for it, only the size of the picture bounds the memory.
    if (f.Coding != TBmpCoding::Rle8 && f.Coding != TBmpCoding::Rle4)
        layout.Stride = StrideOf(f, rows, pixelStart, size);
    TPixelBuffer::CheckSize(f.Width, rows);
    return layout;
}

TBmpImage DecodeBmp(const TBmpLayout& layout, const std::uint8_t* data, std::size_t size)
{
    TBmpImage image;
    image.Width = layout.Width;
    image.Height = layout.Height;
    const bool topDown = layout.Height < 0;
    const int rows = topDown ? -layout.Height : layout.Height;
    if (layout.Width == 0 || rows == 0) {
        image.Pixels = TPixelBuffer::Allocate(layout.Width, rows); // holds no pixels
        return image;
    }

    const TPalette palette = ReadPalette(layout, data);
    const std::uint8_t* pixels = data + layout.PixelStart;
    if (layout.Coding == TBmpCoding::Rle8 || layout.Coding == TBmpCoding::Rle4) {
        // The pixels that the stream skips stay black, and a large picture that a short stream
        // barely touches costs little.
        image.Pixels = TPixelBuffer::AllocateBlack(layout.Width, rows);
        const TSurface out = image.Pixels.View();
        DecodeRle(pixels, data + size, layout.Coding == TBmpCoding::Rle4, palette, out);
        return image;
    }

    image.Pixels = TPixelBuffer::Allocate(layout.Width, rows);
    const TSurface out = image.Pixels.View();
    switch (layout.Bits) {
    case 1:
    case 4:
    case 8: DecodeIndexed(pixels, layout.Stride, out, topDown, layout.Bits, palette); break;
    case 16: Decode16(pixels, layout.Stride, out, topDown, MasksOf(layout, data)); break;
    case 24: DecodeRgb24(pixels, layout.Stride, out, topDown); break;
    default: // 32
        Decode32(pixels, layout.Stride, out, topDown, MasksOf(layout, data));
        break;
    }
    return image;
}

TBmpImage DecodeBmp(const std::uint8_t* data, std::size_t size)
{
    return DecodeBmp(ReadBmpLayout(data, size), data, size);
}
