// The picture as a packed DIB: its header written field by field, its rows read back as colours.
#include "Pixmap.h"

#include "Consts.h"
#include "LittleEndian.h"
#include "SysUtils.h"

#include <cstdlib>
#include <cstring>

// A 32-bit pixel is stored as a TPixel and read by the system as blue, green, red, unused: the
// same bytes on a little-endian processor, as every processor Windows runs on is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "TPixel must be an RGBQUAD in memory");

TPixmap::TPixmap(int Width, int Height, unsigned BitCount, TRowOrder Order, TNewRows Rows)
    : width_(Width), height_(Height), bits_(BitCount), topDown_(Order == TRowOrder::TopDown)
{
    ZANDREL_ASSERT(Width >= 1);
    ZANDREL_ASSERT(Height >= 1);
    ZANDREL_ASSERT(BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 24 ||
                   BitCount == 32);
    TPixelBuffer::CheckSize(Width, Height);
    // Within the ceiling, every size below fits in 32 bits with room to spare.
    stride_ = std::size_t((std::uint64_t(Width) * BitCount + 31) / 32 * 4);
    tableSize_ = BitCount <= 8 ? std::size_t(1) << BitCount : 0;
    bitsAt_ = HeaderBytes + tableSize_ * sizeof(TPixel);
    const std::size_t rowBytes = stride_ * std::size_t(Height);
    void* block = Rows == TNewRows::Zeros ? std::calloc(bitsAt_ + rowBytes, 1)
                                          : std::malloc(bitsAt_ + rowBytes);
    if (!block)
        throw EOutOfResources(Consts::SOutOfResources);
    block_.reset(static_cast<std::uint8_t*>(block));

    // BITMAPINFOHEADER: a negative height for rows stored top down; BI_RGB; no resolution; a
    // colour count of 0, which means the whole table of 2^BitCount entries.
    std::uint8_t* h = block_.get();
    std::memset(h, 0, bitsAt_);
    PutLE32(h, HeaderBytes);
    PutLE32(h + 4, std::uint32_t(Width));
    PutLE32(h + 8, std::uint32_t(topDown_ ? -Height : Height));
    PutLE16(h + 12, 1);
    PutLE16(h + 14, BitCount);
    PutLE32(h + 20, std::uint32_t(rowBytes));
}

void TPixmap::ReadRect(int x, int y, int Columns, int Rows, TPixel* To, std::ptrdiff_t Pitch) const
{
    ZANDREL_ASSERT(x >= 0 && Columns >= 0 && x <= width_ - Columns);
    ZANDREL_ASSERT(y >= 0 && Rows >= 0 && y <= height_ - Rows);
    // The depth chosen once, then every row: a small picture tiled on a surface is read a few rows
    // at a time, many thousand times.
    const TPixel* table = Table();
    const auto rows = [&](auto readRow) {
        for (int i = 0; i < Rows; ++i, To += Pitch)
            readRow(Row(y + i), To);
    };
    switch (bits_) {
    case 1:
        rows([&](const std::uint8_t* row, TPixel* to) {
            for (int i = x; i < x + Columns; ++i)
                *to++ = table[(row[i / 8] >> (7 - i % 8)) & 1];
        });
        break;
    case 4:
        rows([&](const std::uint8_t* row, TPixel* to) {
            for (int i = x; i < x + Columns; ++i)
                *to++ = table[(row[i / 2] >> (i % 2 ? 0 : 4)) & 15];
        });
        break;
    case 8:
        rows([&](const std::uint8_t* row, TPixel* to) {
            const std::uint8_t* s = row + x;
            for (int n = Columns; n > 0; --n)
                *to++ = table[*s++];
        });
        break;
    case 24:
        rows([&](const std::uint8_t* row, TPixel* to) {
            const std::uint8_t* s = row + std::size_t(x) * 3;
            for (int n = Columns; n > 0; --n, s += 3)
                *to++ = Rgb(s[2], s[1], s[0]);
        });
        break;
    default: // 32
        rows([&](const std::uint8_t* row, TPixel* to) {
            const std::uint8_t* s = row + std::size_t(x) * 4;
            for (int n = Columns; n > 0; --n, s += 4)
                *to++ = Rgb(s[2], s[1], s[0]);
        });
        break;
    }
}
