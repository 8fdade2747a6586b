// The BMP decoder. The headers are read with explicit bounds checks, once each, and decide from
// the file's length whether its pixels are there; the file is then read in order through a stream,
// the uncompressed pixels in one read for the whole block, or a row at a time where they are
// converted, and an RLE stream a run at a time, so the loops over the pixels read and write
// without further tests.
#include "BmpDecoder.h"

#include "Consts.h"
#include "LittleEndian.h"
#include "SysUtils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void Fail(TBmpFault fault) { throw EInvalidBitmap(fault); }

constexpr std::size_t PixelOffsetAt = 10; // bfOffBits: the only field read after "BM"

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
        return {GetLE16(p + 4), GetLE16(p + 6), GetLE16(p + 8), GetLE16(p + 10)};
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
        return {std::int32_t(GetLE32(p + 4)),
                std::int32_t(GetLE32(p + 8)),
                GetLE16(p + 12),
                GetLE16(p + 14),
                GetLE32(p + 16),
                GetLE32(p + 32)};
    }
};

// biCompression.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// How the pixels are stored.
enum class TBmpCoding { Plain, Rle8, Rle4, BitFields };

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

// The converters of the pixels that the picture does not keep as the file stores them. Each turns
// one row of the file's pixels, at From, into Width pixels of 32 bits at To; From may lie inside
// the row at To, no nearer its start than its second half, as every pixel is read before anything
// is written over it.

// 16 bits a pixel, through the channels' tables: every channel of a 16-bit pixel has one.
class TRow16 {
public:
    explicit TRow16(const TMasks& masks, int width, int rows)
        : channels_({masks.Red & 0xFFFF, masks.Green & 0xFFFF, masks.Blue & 0xFFFF})
    {
        // Mask bits above the 16 of the pixel select nothing. A large picture pays for a table of
        // every 16-bit pixel: one look-up a pixel.
        if (std::int64_t(width) * rows >= std::int64_t(4) * 65536) {
            all_.resize(65536);
            for (std::uint32_t p = 0; p < 65536; ++p)
                all_[p] = channels_.Looked(p);
        }
    }

    void operator()(const std::uint8_t* From, TPixel* To, int Width) const
    {
        if (!all_.empty()) {
            const TPixel* table = all_.data();
            for (int x = 0; x < Width; ++x, From += 2)
                To[x] = table[GetLE16(From)];
            return;
        }
        for (int x = 0; x < Width; ++x, From += 2)
            To[x] = channels_.Looked(GetLE16(From));
    }

private:
    TChannels channels_;
    std::vector<TPixel> all_;
};

// 32 bits a pixel with masks other than BI_RGB's.
class TRow32 {
public:
    explicit TRow32(const TMasks& masks) : channels_(masks), tables_(channels_.HaveTables()) {}

    void operator()(const std::uint8_t* From, TPixel* To, int Width) const
    {
        if (tables_) {
            for (int x = 0; x < Width; ++x, From += 4)
                To[x] = channels_.Looked(GetLE32(From));
            return;
        }
        // A channel wider than 16 bits: rare enough to be scaled with a division per pixel.
        for (int x = 0; x < Width; ++x, From += 4)
            To[x] = channels_.Scaled(GetLE32(From));
    }

private:
    TChannels channels_;
    bool tables_;
};

// The rows of an uncompressed picture that the picture keeps as 32 bits: each row of the file, of
// rowBytes bytes and stride bytes from the next, is read into the end of its row of the picture
// and converted where it lies. The last row's padding is not read, as some writers leave it out.
template <class RowConverter>
void ConvertRows(TBmpStream& in, std::size_t stride, std::size_t rowBytes, TPixmap& out,
                 const RowConverter& convert)
{
    for (int i = 0; i < out.Height(); ++i) {
        std::uint8_t* row = out.Bits() + std::size_t(i) * out.Stride();
        std::uint8_t* from = row + out.Stride() - rowBytes;
        in.Read(from, rowBytes);
        convert(from, reinterpret_cast<TPixel*>(row), out.Width());
        if (i + 1 < out.Height())
            in.Skip(stride - rowBytes);
    }
}

// Where an RLE stream's pixels go: rows of the picture, bottom up, as indices into the file's table
// at the file's depth, or as colours of 32 bits.
class TRleTarget {
public:
    TRleTarget(TPixmap& out, const TPalette& pal) : out_(out), pal_(pal) {}

    std::int64_t Width() const { return out_.Width(); }
    std::int64_t Height() const { return out_.Height(); }

    void Set(std::int64_t y, std::int64_t x, unsigned index)
    {
        std::uint8_t* row = Row(y);
        switch (out_.BitCount()) {
        case 4: {
            std::uint8_t& pair = row[x / 2];
            pair = std::uint8_t(x & 1 ? (pair & 0xF0) | index : (pair & 0x0F) | (index << 4));
            break;
        }
        case 8: row[x] = std::uint8_t(index); break;
        default: reinterpret_cast<TPixel*>(row)[x] = pal_[index]; break;
        }
    }

    // The pixels from x up to stop (past x), of the indices first and second by turns, from first:
    // an RLE8 run gives one index twice, an RLE4 run its two. A run is laid by a few block
    // operations, not pixel by pixel: an RLE file of 558 KB covers 67 million pixels with runs,
    // which a call a pixel took seconds to lay under the fuzzer's sanitizers.
    void Fill(std::int64_t y, std::int64_t x, std::int64_t stop, unsigned first, unsigned second)
    {
        std::uint8_t* row = Row(y);
        switch (out_.BitCount()) {
        case 4: {
            // A byte holds two pixels, the even one in its high half: the whole bytes at once.
            if (x & 1) {
                Set(y, x++, first);
                std::swap(first, second);
            }
            const std::int64_t pairs = (stop - x) / 2;
            std::memset(row + x / 2, int(first << 4 | second), std::size_t(pairs));
            if (x + 2 * pairs < stop)
                Set(y, stop - 1, first);
            break;
        }
        case 8: std::memset(row + x, int(first), std::size_t(stop - x)); break;
        default: {
            // The first two pixels, then the pixels laid copied after them, twice as many each
            // time.
            TPixel* pixels = reinterpret_cast<TPixel*>(row) + x;
            const std::size_t n = std::size_t(stop - x);
            pixels[0] = pal_[first];
            if (n > 1)
                pixels[1] = pal_[second];
            for (std::size_t done = 2; done < n; done *= 2)
                std::memcpy(pixels + done, pixels, std::min(done, n - done) * sizeof(TPixel));
            break;
        }
        }
    }

private:
    std::uint8_t* Row(std::int64_t y) { return out_.Bits() + std::size_t(y) * out_.Stride(); }

    TPixmap& out_;
    const TPalette& pal_;
};

// Decodes a BI_RLE8 or BI_RLE4 stream onto a black picture stored bottom up. The stream is a state
// machine over (x, y), y counted from the bottom row as the stream goes; x may run past the right
// edge and y past the top, and every write is checked against the picture, so a run or a delta
// that leaves it is cut off. Pixels that a delta or an end of line skips stay black, and so does
// everything after a stream that ends early.
void DecodeRle(TBmpStream& in, bool rle4, TRleTarget& out)
{
    const std::int64_t width = out.Width(), height = out.Height();
    std::int64_t x = 0, y = 0;
    while (y < height) {
        if (in.Left() < 2)
            return; // the stream ends early
        const std::uint8_t* op = in.Peek(2);
        const unsigned count = op[0], value = op[1];
        in.Skip(2);
        if (count > 0) {
            // An encoded run: count pixels of one index, or for RLE4 of two alternating ones.
            const std::int64_t stop = std::min(x + count, width);
            if (x < stop)
                out.Fill(y, x, stop, rle4 ? value >> 4 : value, rle4 ? value & 15 : value);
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
        case 2: { // delta: move right and up
            if (in.Left() < 2)
                return;
            const std::uint8_t* delta = in.Peek(2);
            x += delta[0];
            y += delta[1];
            in.Skip(2);
            break;
        }
        default: {
            // Absolute mode: value pixels as stored, padded to a 16-bit boundary.
            const std::size_t bytes = rle4 ? (value + 1) / 2 : value;
            const std::size_t present = std::min(bytes, in.Left());
            const std::uint8_t* p = in.Peek(present);
            const std::int64_t available =
                rle4 ? std::min<std::int64_t>(value, 2 * std::int64_t(present))
                     : std::int64_t(present);
            const std::int64_t stop = std::min(x + available, width);
            for (std::int64_t i = x; i < stop; ++i) {
                const std::int64_t k = i - x;
                out.Set(y, i, rle4 ? (p[k / 2] >> ((k & 1) ? 0 : 4)) & 15 : p[k]);
            }
            x += value;
            const std::size_t padded = bytes + (bytes & 1);
            if (in.Left() < padded)
                return; // the stream ends inside the run
            in.Skip(padded);
            break;
        }
        }
    }
}

// The index of a black entry of the table of 2^bits entries, for the pixels that an RLE stream
// skips: the first entry when it is black, else the first one past the file's colours, else any
// of them that is black; -1 when the table has none.
int BlackIndex(const TPalette& pal, std::size_t colours, unsigned bits)
{
    const std::size_t size = std::size_t(1) << bits;
    if (pal[0] == 0)
        return 0;
    if (colours < size)
        return int(colours);
    for (std::size_t i = 0; i < size; ++i)
        if (pal[i] == 0)
            return int(i);
    return -1;
}

// Where the parts of a file lie and what its headers say of the picture, as ReadLayout finds them.
// Offsets are from the start of the file.
struct TBmpLayout {
    std::int32_t Width = 0; // as the information header gives them
    std::int32_t Height = 0;
    unsigned Bits = 0;
    TBmpCoding Coding = TBmpCoding::Plain;
    std::size_t TableStart = 0; // the colour table, or the three masks of BI_BITFIELDS
    std::size_t Colours = 0;    // colour table entries read: at most 2^Bits, at most 256
    std::size_t EntrySize = 0;  // RGBTRIPLE (3) after the OS/2 header, RGBQUAD (4) after the other
    std::size_t PixelStart = 0;
    std::size_t Stride = 0; // bytes from one uncompressed row to the next
};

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
    const std::uint32_t headerSize = GetLE32(dib);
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

// The colours of an indexed or RLE picture, read where the table starts.
TPalette ReadPalette(const TBmpLayout& layout, TBmpStream& in)
{
    TPalette palette{};
    if (layout.Colours == 0)
        return palette;
    in.SkipTo(layout.TableStart);
    const std::uint8_t* e = in.Peek(layout.Colours * layout.EntrySize);
    for (std::size_t i = 0; i < layout.Colours; ++i, e += layout.EntrySize)
        palette[i] = Rgb(e[2], e[1], e[0]); // blue, green, red (and a reserved byte)
    return palette;
}

TMasks MasksOf(const TBmpLayout& layout, TBmpStream& in)
{
    if (layout.Coding == TBmpCoding::BitFields) {
        in.SkipTo(layout.TableStart);
        const std::uint8_t* m = in.Peek(12);
        return {GetLE32(m), GetLE32(m + 4), GetLE32(m + 8)};
    }
    if (layout.Bits == 32)
        return {0xFF0000, 0xFF00, 0xFF};
    return {0x7C00, 0x03E0, 0x001F}; // BI_RGB's 16-bit pixels are 5-5-5
}

// The picture's memory. When it cannot be had, the rest of the file is read first, so that a file
// that cannot be read gives its read error first all the same.
std::shared_ptr<TPixmap> MakePixmap(TBmpStream& in, int width, int rows, unsigned bits,
                                    TRowOrder order, TNewRows fresh = TNewRows::Unset)
{
    try {
        return std::make_shared<TPixmap>(width, rows, bits, order, fresh);
    } catch (const EOutOfResources&) {
        in.Skip(in.Left());
        throw;
    }
}

std::shared_ptr<TPixmap> DecodePixels(const TBmpLayout& layout, TBmpStream& in)
{
    const TRowOrder order = layout.Height < 0 ? TRowOrder::TopDown : TRowOrder::BottomUp;
    const int width = layout.Width, rows = layout.Height < 0 ? -layout.Height : layout.Height;
    if (layout.Coding == TBmpCoding::Rle8 || layout.Coding == TBmpCoding::Rle4) {
        // Indices at the file's depth where the table has a black for the pixels that the stream
        // skips, colours of 32 bits where it has not. Black made of index 0 is the system's fresh
        // pages, so that a large picture that a short stream barely touches costs little.
        const TPalette palette = ReadPalette(layout, in);
        const int black = BlackIndex(palette, layout.Colours, layout.Bits);
        const unsigned bits = black < 0 ? 32 : layout.Bits;
        auto pixels = MakePixmap(in, width, rows, bits, TRowOrder::BottomUp,
                                 black <= 0 ? TNewRows::Zeros : TNewRows::Unset);
        if (black > 0)
            std::memset(pixels->Bits(), bits == 4 ? black * 0x11 : black,
                        pixels->Stride() * std::size_t(rows));
        std::copy_n(palette.begin(), pixels->TableSize(), pixels->Table());
        in.SkipTo(layout.PixelStart);
        TRleTarget target(*pixels, palette);
        DecodeRle(in, layout.Coding == TBmpCoding::Rle4, target);
        return pixels;
    }

    const std::size_t rowBytes = std::size_t((std::uint64_t(width) * layout.Bits + 7) / 8);
    const TMasks masks = MasksOf(layout, in);
    if (layout.Bits == 16 ||
        (layout.Bits == 32 &&
         !(masks.Red == 0xFF0000 && masks.Green == 0xFF00 && masks.Blue == 0xFF))) {
        auto pixels = MakePixmap(in, width, rows, 32, order);
        in.SkipTo(layout.PixelStart);
        if (layout.Bits == 16)
            ConvertRows(in, layout.Stride, rowBytes, *pixels, TRow16(masks, width, rows));
        else
            ConvertRows(in, layout.Stride, rowBytes, *pixels, TRow32(masks));
        return pixels;
    }

    // As the file stores them: the rows are read straight into the picture, padding and all, but
    // for the last row's padding, which some writers leave out.
    const TPalette palette = ReadPalette(layout, in);
    auto pixels = MakePixmap(in, width, rows, layout.Bits, order);
    std::copy_n(palette.begin(), pixels->TableSize(), pixels->Table());
    in.SkipTo(layout.PixelStart);
    const std::size_t bytes = layout.Stride * std::size_t(rows - 1) + rowBytes;
    in.Read(pixels->Bits(), bytes);
    std::memset(pixels->Bits() + bytes, 0, layout.Stride - rowBytes);
    return pixels;
}

// The layout of a file of size bytes that starts with a BMP file header, from its first
// min(size, BmpHeadBytes) bytes at head: every refusal but a failed read or allocation is made
// here.
TBmpLayout ReadLayout(const std::uint8_t* head, std::size_t size)
{
    TBmpLayout layout;
    const TFormat f = ReadFormat(head, size);
    const TTable table = TableOf(f, size);
    const std::uint64_t pixelStart = PixelStartOf(table, GetLE32(head + PixelOffsetAt), size);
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

// The picture of the file whose layout ReadLayout gave, read from the stream to the file's end.
TBmpImage DecodePicture(const TBmpLayout& layout, TBmpStream& stream)
{
    TBmpImage image;
    image.Width = layout.Width;
    image.Height = layout.Height;
    if (layout.Width != 0 && layout.Height != 0)
        image.Pixels = DecodePixels(layout, stream);
    // The rest of the file, as a reader of the whole file reads it: one that ends before its
    // length, or fails, past the pixels gives its read error too.
    stream.Skip(stream.Left());
    return image;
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

TBmpImage DecodeBmp(TByteSource& Source, std::uint64_t Size, std::size_t Capacity)
{
    // The headers first, into a buffer of their own, and from them and the length whatever the
    // decoder refuses: so a reader of a file refuses it before it reads the rest, and nothing is
    // allocated for a file that is refused. An empty file is an empty picture, and a file too
    // short for its file header a read error, as with the class library's stream that reads the
    // header.
    std::uint8_t head[BmpHeadBytes];
    const std::size_t fileHeader = std::size_t(std::min<std::uint64_t>(Size, BmpFileHeaderBytes));
    Source.Read(head, fileHeader);
    if (Size == 0)
        return {};
    if (Size < BmpFileHeaderBytes)
        throw EReadError(Consts::SReadError);
    if (head[0] != 'B' || head[1] != 'M')
        Fail(TBmpFault::NotBitmap);
    if (Size > BmpMaxFileBytes)
        throw EStreamError(Consts::SMemoryStreamError);
    const std::size_t size = std::size_t(Size);
    const std::size_t headBytes = std::min(size, BmpHeadBytes);
    Source.Read(head + fileHeader, headBytes - fileHeader);
    const TBmpLayout layout = ReadLayout(head, size);
    TBmpStream stream(Source, size, head, headBytes, Capacity);
    return DecodePicture(layout, stream);
}
