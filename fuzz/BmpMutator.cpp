// libFuzzer's mutations, and beside them mutations that know the BMP headers: they set the fields
// that choose the decoder's paths (the size, the depth, the compression, the colour count, the
// masks, the pixel offset) to values that matter, and grow or cut the file to what its header
// asks. Byte-level mutations alone keep a file near its seed's size and seldom keep a header
// valid while they change it, so the paths of large pictures (the 16-bit table of every pixel,
// from 512 KiB of pixels) were never reached.
#include "BmpBuilder.h"
#include "LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using Random = std::minstd_rand;

template <class T, std::size_t N>
T Pick(Random& random, const T (&values)[N])
{
    return values[random() % N];
}

// Where the fields are, from the start of the file.
constexpr std::size_t OffBitsAt = 10, HeaderSizeAt = 14, WidthAt = 18;
constexpr std::size_t InfoHeightAt = 22, InfoBitsAt = 28, CompressionAt = 30, ClrUsedAt = 46;
constexpr std::size_t CoreHeightAt = 20, CoreBitsAt = 24;
constexpr std::size_t InfoEnd = 14 + 40, CoreEnd = 14 + 12;
using bmp::BI_BITFIELDS;
using bmp::BI_RGB;
using bmp::BI_RLE4;
using bmp::BI_RLE8;

// A view of the headers of a file whose first InfoEnd bytes exist.
struct THeaders {
    std::uint8_t* Data;
    bool Core() const { return GetLE32(Data + HeaderSizeAt) == 12; }
    std::int64_t Width() const
    {
        return Core() ? GetLE32(Data + WidthAt) & 0xFFFF : std::int32_t(GetLE32(Data + WidthAt));
    }
    std::int64_t Height() const
    {
        return Core() ? GetLE32(Data + CoreHeightAt) & 0xFFFF
                      : std::int32_t(GetLE32(Data + InfoHeightAt));
    }
    unsigned Bits() const { return GetLE32(Data + (Core() ? CoreBitsAt : InfoBitsAt)) & 0xFFFF; }
    std::uint32_t Compression() const { return Core() ? BI_RGB : GetLE32(Data + CompressionAt); }
    std::uint32_t ClrUsed() const { return Core() ? 0 : GetLE32(Data + ClrUsedAt); }

    void SetWidth(std::int64_t w) const
    {
        if (Core())
            PutLE16(Data + WidthAt, std::uint32_t(w));
        else
            PutLE32(Data + WidthAt, std::uint32_t(w));
    }
    void SetHeight(std::int64_t h) const
    {
        if (Core())
            PutLE16(Data + CoreHeightAt, std::uint32_t(h));
        else
            PutLE32(Data + InfoHeightAt, std::uint32_t(h));
    }
    void SetBits(unsigned bits) const { PutLE16(Data + (Core() ? CoreBitsAt : InfoBitsAt), bits); }

    // Where the pixels follow the headers, the masks and the colour table that the header counts.
    std::uint64_t TableEnd() const
    {
        const bool masks = !Core() && Compression() == BI_BITFIELDS;
        const std::uint64_t entries = ClrUsed() != 0 ? ClrUsed()
                                      : Bits() <= 8  ? std::uint64_t(1) << Bits()
                                                     : 0;
        return (Core() ? CoreEnd : InfoEnd) + (masks ? 12 : 0) + entries * (Core() ? 3 : 4);
    }
    std::uint64_t Stride() const { return (std::uint64_t(Width()) * Bits() + 31) / 32 * 4; }
};

const std::int64_t Sizes[] = {0,    1,    2,     3,     4,     5,     7,         8,    9,
                              15,   16,   17,    31,    32,    33,    63,        64,   65,
                              127,  255,  256,   257,   511,   512,   1023,      1024, 4096,
                              8192, 8193, 16384, 32767, 65535, 65536, 0x7FFFFFFF};
const unsigned Depths[] = {0, 1, 2, 4, 8, 16, 24, 32, 48, 64};
const std::uint32_t Masks[] = {0,          0xFF,       0xFF00,     0xFF0000,   0xFF000000,
                               0x7C00,     0x03E0,     0x001F,     0xF800,     0x07E0,
                               0x3FF00000, 0x000FFC00, 0x000003FF, 0xFFFFFFFF, 0x80000000,
                               0x00000001, 0x0000FFFF, 0xFFFF0000, 0x00F0F0F0};

std::int64_t SomeSize(Random& random)
{
    switch (random() % 4) {
    case 0: return std::int64_t(random() % 1024);
    case 1: return std::int64_t(std::uint32_t(random() << 1 ^ random()));
    default: return Pick(random, Sizes);
    }
}

void FillBytes(std::uint8_t* p, std::size_t n, Random& random)
{
    switch (random() % 3) {
    case 0: // one value
        std::memset(p, int(random() & 0xFF), n);
        break;
    case 1: { // a short pattern repeated
        std::uint8_t pattern[7];
        const std::size_t period = 1 + random() % sizeof pattern;
        for (std::size_t i = 0; i < period; ++i)
            pattern[i] = std::uint8_t(random());
        for (std::size_t i = 0; i < n; ++i)
            p[i] = pattern[i % period];
        break;
    }
    default:
        for (std::size_t i = 0; i < n; ++i)
            p[i] = std::uint8_t(random() >> 7);
        break;
    }
}

// An RLE stream of runs, absolute runs, ends of line, deltas and perhaps an end of picture.
void FillRle(std::uint8_t* p, std::size_t n, Random& random)
{
    std::size_t i = 0;
    while (i + 2 <= n) {
        const unsigned kind = random() % 16;
        if (kind < 9) { // a run
            p[i++] = std::uint8_t(1 + random() % 255);
            p[i++] = std::uint8_t(random());
        } else if (kind < 12) { // an absolute run, padded to 16 bits
            const std::size_t count = 3 + random() % 253;
            p[i++] = 0;
            p[i++] = std::uint8_t(count);
            for (std::size_t k = 0; k < count + (count & 1) && i < n; ++k)
                p[i++] = std::uint8_t(random());
        } else if (kind < 14) { // an end of line
            p[i++] = 0;
            p[i++] = 0;
        } else if (kind == 14 && i + 4 <= n) { // a delta
            p[i++] = 0;
            p[i++] = 2;
            p[i++] = std::uint8_t(random() % 32);
            p[i++] = std::uint8_t(random() % 8);
        } else { // an end of picture, rarely before the stream's end
            p[i++] = 0;
            p[i++] = random() % 4 ? 0 : 1;
        }
    }
}

// The file made as long as its header asks (pixels for every row, a stream for RLE), up to
// maxSize; the bytes it gains are filled.
std::size_t Fit(THeaders h, std::size_t size, std::size_t maxSize, Random& random)
{
    const std::uint64_t tableEnd = h.TableEnd();
    if (tableEnd >= maxSize)
        return size;
    std::uint64_t pixels;
    const bool rle = h.Compression() == BI_RLE8 || h.Compression() == BI_RLE4;
    if (rle)
        pixels = random() % (maxSize - tableEnd + 1);
    else
        pixels = h.Stride() * std::uint64_t(h.Height() < 0 ? -h.Height() : h.Height());
    const std::size_t length = std::size_t(std::min<std::uint64_t>(tableEnd + pixels, maxSize));
    if (random() % 4)
        PutLE32(h.Data + OffBitsAt, std::uint32_t(tableEnd));
    if (length > size)
        FillBytes(h.Data + size, length - size, random);
    if (rle && random() % 2)
        FillRle(h.Data + tableEnd, length - std::size_t(tableEnd), random);
    return length;
}

// A picture of one of the depths decoded, as large as maxSize allows or smaller, its pixels all
// there.
std::size_t LargePicture(THeaders h, std::size_t size, std::size_t maxSize, Random& random)
{
    const unsigned depths[] = {1, 4, 8, 16, 24, 32};
    const unsigned bits = h.Core() ? Pick(random, {1u, 4u, 8u, 24u}) : Pick(random, depths);
    h.SetBits(bits);
    if (!h.Core()) {
        const bool fields = (bits == 16 || bits == 32) && random() % 2;
        PutLE32(h.Data + CompressionAt, fields ? BI_BITFIELDS : BI_RGB);
        if (fields)
            for (std::size_t i = 0; i < 3; ++i)
                PutLE32(h.Data + InfoEnd + 4 * i, Pick(random, Masks));
        PutLE32(h.Data + ClrUsedAt, random() % 4 ? 0 : random() % 300);
    }
    const std::uint64_t tableEnd = h.TableEnd();
    if (tableEnd >= maxSize)
        return size;
    const std::uint64_t room = maxSize - tableEnd;
    const std::uint64_t budget = random() % 2 ? room : random() % (room + 1);
    const std::int64_t widths[] = {1,   2,   3,    7,    31,   64,   255,  256,  257,
                                   512, 640, 1000, 1024, 2048, 4096, 8192, 65535};
    std::int64_t width = random() % 4 ? Pick(random, widths) : std::int64_t(1 + random() % 4096);
    h.SetWidth(width);
    while (width > 1 && h.Stride() > budget)
        h.SetWidth(width /= 2);
    const std::uint64_t stride = h.Stride();
    std::int64_t rows =
        std::int64_t(std::min<std::uint64_t>(budget / stride, h.Core() ? 65535 : 1 << 30));
    if (!h.Core() && random() % 4 == 0)
        rows = -rows; // stored top down
    h.SetHeight(rows);
    return Fit(h, size, maxSize, random);
}

std::size_t MutateHeaders(std::uint8_t* data, std::size_t size, std::size_t maxSize, Random& random)
{
    // A file header and an information header to work on.
    if (size < InfoEnd + 12) {
        std::memset(data + size, 0, InfoEnd + 12 - size);
        size = InfoEnd + 12;
    }
    data[0] = 'B';
    data[1] = 'M';
    const std::uint32_t headerSize = GetLE32(data + HeaderSizeAt);
    if ((headerSize != 12 && headerSize != 40) || random() % 32 == 0)
        PutLE32(data + HeaderSizeAt, random() % 4 ? 40 : 12);
    const THeaders h{data};
    for (unsigned n = 1 + random() % 3; n > 0; --n) {
        switch (random() % 9) {
        case 0: h.SetWidth(SomeSize(random)); break;
        case 1: h.SetHeight(random() % 4 ? SomeSize(random) : -SomeSize(random)); break;
        case 2: h.SetBits(Pick(random, Depths)); break;
        case 3:
            if (!h.Core())
                PutLE32(data + CompressionAt, random() % 8 ? random() % 4 : random() % 8);
            break;
        case 4:
            if (!h.Core())
                PutLE32(data + ClrUsedAt,
                        random() % 2 ? random() % 300 : std::uint32_t(SomeSize(random)));
            break;
        case 5:
            if (!h.Core())
                PutLE32(data + InfoEnd + 4 * (random() % 3), Pick(random, Masks));
            break;
        case 6: {
            // The right offset, one short of it or past it, none, one inside the headers, the
            // end of the file, or any.
            const std::uint64_t right = h.TableEnd();
            const std::uint64_t offsets[] = {right,
                                             right - 1,
                                             right + 1 + random() % 64,
                                             0,
                                             random() % InfoEnd,
                                             size,
                                             size + random() % 16,
                                             random()};
            PutLE32(data + OffBitsAt, std::uint32_t(Pick(random, offsets)));
            break;
        }
        case 7: return LargePicture(h, size, maxSize, random);
        default: return Fit(h, size, maxSize, random);
        }
    }
    switch (random() % 4) {
    case 0: return Fit(h, size, maxSize, random);
    case 1: return random() % size + 1; // cut anywhere
    default: return size;
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    Random random(seed);
    if (maxSize < InfoEnd + 12 || random() % 2)
        return LLVMFuzzerMutate(data, size, maxSize);
    // Most files grow no larger than a few kilobytes, as every byte costs time on each run; a few
    // become as large as libFuzzer allows.
    const std::size_t budget = random() % 8 ? 4096 : random() % 2 ? 65536 : maxSize;
    return MutateHeaders(data, size, std::max(size, std::min(maxSize, budget)), random);
}
