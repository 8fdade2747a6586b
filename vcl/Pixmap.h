// A picture in the layout of a device-independent bitmap, the layout a BMP file stores its pixels
// in and the system paints from. Portable.
#pragma once

#include "Surface.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The order of a picture's rows in memory: the bottom row first, as a DIB stores them unless its
// height is negative, or the top row first.
enum class TRowOrder { BottomUp, TopDown };
// What a new picture's rows hold: whatever the memory held, or 0 in every byte, which the system
// gives as fresh pages (black, or index 0 of the table).
enum class TNewRows { Unset, Zeros };

// Width × Height pixels of BitCount bits (1, 4, 8, 24 or 32) in one block laid out as a packed
// DIB: a BITMAPINFOHEADER, the colour table, then the rows, each padded to 4 bytes, in the order
// given. An indexed picture's table has 2^BitCount entries, 24- and 32-bit pictures have none. A
// pixel of 1, 4 or 8 bits is an index into the table, the leftmost pixel in the highest bits of its
// byte; one of 24 bits is blue, green, red; one of 32 bits is blue, green, red and a byte that
// plays no part. So an uncompressed file's rows are read straight into it, and the system paints it
// as it is, at the depth the file gave it.
class TPixmap {
public:
    // The rows are as Rows says; the table is black. EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません" for a
    // picture over the ceiling of every picture (TPixelBuffer::CheckSize, counted at 32 bits a
    // pixel), or when its memory cannot be had. Width and Height must be 1 or more, BitCount one
    // of the five (checked, as the bounds below are: ZANDREL_ASSERT).
    TPixmap(int Width, int Height, unsigned BitCount, TRowOrder Order,
            TNewRows Rows = TNewRows::Unset);
    TPixmap(const TPixmap&) = delete;
    TPixmap& operator=(const TPixmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    unsigned BitCount() const { return bits_; }
    bool TopDown() const { return topDown_; }
    // Bytes from the start of one row to the start of the next.
    std::size_t Stride() const { return stride_; }

    // The packed DIB: what CreateDIBPatternBrushPt takes, and SetDIBitsToDevice as its header and
    // Bits().
    const std::uint8_t* Dib() const { return block_.get(); }
    // The colour table: 2^BitCount entries of 0x00RRGGBB (blue, green, red, 0 in memory, as an
    // RGBQUAD is) for an indexed picture, none for the others.
    TPixel* Table() { return reinterpret_cast<TPixel*>(block_.get() + HeaderBytes); }
    const TPixel* Table() const
    {
        return reinterpret_cast<const TPixel*>(block_.get() + HeaderBytes);
    }
    std::size_t TableSize() const { return tableSize_; }
    // The rows, in the order they are stored.
    std::uint8_t* Bits() { return block_.get() + bitsAt_; }
    const std::uint8_t* Bits() const { return block_.get() + bitsAt_; }

    // Row y of the picture as it is shown, 0 the top one.
    const std::uint8_t* Row(int y) const { return Bits() + std::size_t(Stored(y)) * stride_; }

    // Columns × Rows pixels from (x, y) of the picture as it is shown, as 0x00RRGGBB, to rows of
    // To that lie Pitch pixels apart. The pixels must lie inside the picture.
    void ReadRect(int x, int y, int Columns, int Rows, TPixel* To, std::ptrdiff_t Pitch) const;
    // One pixel, as 0x00RRGGBB; it must lie inside the picture.
    TPixel At(int x, int y) const
    {
        ZANDREL_ASSERT(x >= 0 && x < width_);
        ZANDREL_ASSERT(y >= 0 && y < height_);
        const std::uint8_t* p = Row(y);
        switch (bits_) {
        case 1: return Table()[(p[x / 8] >> (7 - x % 8)) & 1];
        case 4: return Table()[(p[x / 2] >> (x % 2 ? 0 : 4)) & 15];
        case 8: return Table()[p[x]];
        case 24: p += std::size_t(x) * 3; break;
        default: p += std::size_t(x) * 4; break;
        }
        return Rgb(p[2], p[1], p[0]);
    }

    // The size of BITMAPINFOHEADER.
    static constexpr std::size_t HeaderBytes = 40;

private:
    int Stored(int y) const { return topDown_ ? y : height_ - 1 - y; }

    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, Free> block_;
    int width_, height_;
    unsigned bits_;
    bool topDown_;
    std::size_t stride_, tableSize_, bitsAt_;
};
