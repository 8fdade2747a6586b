// The Windows bitmap (BMP) file format, read from bytes in memory. Portable.
#pragma once

#include "Surface.h"

#include <cstddef>
#include <cstdint>

struct TBmpImage {
    // The size as the information header gives it: for a picture stored top down, Height is
    // negative. Both are 0 for an empty file.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The decoded picture, upright: Width × |Height| pixels, rows top-down.
    TPixelBuffer Pixels;
};

// Decodes a whole BMP file, the 14-byte file header included. Decoded: after the 12-byte OS/2
// header (BITMAPCOREHEADER) 1, 4, 8 and 24 bits; after the 40-byte Windows header
// (BITMAPINFOHEADER) 1, 4, 8 and 24 bits, BI_RLE4, BI_RLE8, and 16 and 32 bits plain or with
// BI_BITFIELDS masks. The pixels start at the file header's pixel offset when it lies past the
// colour table (or the masks) and inside the file, else right after the table. An index beyond the
// colour table is black, and so are pixels that an RLE stream skips or never reaches.
//   0 bytes                      an empty image, no error;
//   1 to 13 bytes                EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
//   not "BM", a header size other than 12 or 40, a depth or compression not decoded, a file that
//   ends inside its headers, colour table or masks or before its uncompressed pixels (the last
//   row's padding excepted), a negative width, a height of INT_MIN, an RLE picture stored top
//   down, a plane count other than 1
//                                EInvalidGraphic "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
//   a picture larger than TPixelBuffer::MaxBytes, or memory for it that cannot be had
//                                EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません".
TBmpImage DecodeBmp(const std::uint8_t* data, std::size_t size);
