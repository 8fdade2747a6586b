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

// Decodes a whole BMP file, the 14-byte file header included.
//   0 bytes                      an empty image, no error;
//   1 to 13 bytes                EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
//   not "BM", a header size other than 12 or 40, a depth or compression not decoded, a file that
//   ends inside its headers, colour table or masks or before its uncompressed pixels, a negative
//   width or a height of INT_MIN
//                                EInvalidGraphic "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です";
//   a picture larger than TPixelBuffer::MaxBytes, or memory for it that cannot be had
//                                EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません".
TBmpImage DecodeBmp(const std::uint8_t* data, std::size_t size);
