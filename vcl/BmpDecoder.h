// The Windows bitmap (BMP) file format, read in file order from a source of bytes: a file, or bytes
// in memory. Portable.
#pragma once

#include "ByteSource.h"
#include "Consts.h"
#include "Pixmap.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Why the decoder refuses a file: either it breaks the BMP format, or it is valid but in a form
// that this decoder does not read. Each is named once, after the check that finds it.
enum class TBmpFault {
    // Corrupt: the file breaks the format.
    NotBitmap,       // the file header does not start with "BM"
    TruncatedHeader, // the file ends inside its information header
    TruncatedMasks,  // the file ends inside the three masks of BI_BITFIELDS
    TruncatedTable,  // with no usable pixel offset, the file ends inside the colour table that the
                     // pixels would follow
    TruncatedPixels, // the file ends before the uncompressed pixels that its header describes
    BadWidth,        // a negative width
    BadHeight,       // a height of INT_MIN, or an RLE picture stored top down
    BadPlanes,       // the format has one colour plane, always
    // Unsupported: valid, but not decoded here.
    UnsupportedHeader,      // an information header of neither 12 nor 40 bytes (the 108- and
                            // 124-byte forms of Windows 95 and 98, OS/2 2.x's 64 bytes, ...)
    UnsupportedDepth,       // a depth not decoded with the file's compression (2 bits, 48 bits,
                            // BI_RLE8 of 4 bits, BI_BITFIELDS of 24, ...)
    UnsupportedCompression, // BI_JPEG, BI_PNG, BI_ALPHABITFIELDS, BI_CMYK, ...
};

// The fault's name, as Wuffs names its statuses: "#bad width", "#truncated pixels", "#unsupported
// compression", ...; null for a value that is no fault.
const char* FaultName(TBmpFault fault) noexcept;
bool IsUnsupported(TBmpFault fault) noexcept;

// A file that the decoder refuses. Its message is that of every invalid bitmap, whatever the
// fault; the fault tells the tests and a debugger why. Made without memory.
class EInvalidBitmap : public EInvalidGraphic {
public:
    explicit EInvalidBitmap(TBmpFault fault) noexcept
        : EInvalidGraphic(Consts::SInvalidBitmap), fault_(fault)
    {
    }
    TBmpFault Fault() const noexcept { return fault_; }
    bool IsUnsupported() const noexcept { return ::IsUnsupported(fault_); }
    const char* FaultName() const noexcept { return ::FaultName(fault_); }

private:
    TBmpFault fault_;
};

struct TBmpImage {
    // The size as the information header gives it: for a picture stored top down, Height is
    // negative. Both are 0 for an empty file.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The decoded picture, Width × |Height| pixels; null when it has no columns or no rows.
    std::shared_ptr<TPixmap> Pixels;
};

// The file header, and the headers as a whole: the file header and the largest information header
// read (BITMAPINFOHEADER). A reader that has these, and the file's length, knows whether the
// decoder refuses the file.
inline constexpr std::size_t BmpFileHeaderBytes = 14;
inline constexpr std::size_t BmpHeadBytes = BmpFileHeaderBytes + 40;

// The longest file the decoder reads: 320 MiB, room for the largest picture it makes
// (TPixelBuffer::MaxBytes) stored uncompressed at 32 bits, with its headers.
inline constexpr std::uint64_t BmpMaxFileBytes = std::uint64_t(320) << 20;

// Decodes the BMP file of Size bytes that Source gives from its first byte, the 14-byte file header
// included, read in file order to its end: the headers into a buffer of their own, the rest
// through one stream of Capacity bytes (TBmpStream), uncompressed rows straight into the picture. A
// file is read this way whether it comes from the file system (TBitmap::LoadFromFile) or from
// memory (TMemorySource, as TBitmap::LoadFromBytes wraps the bytes).
//
// Decoded: after the 12-byte OS/2 header (BITMAPCOREHEADER) 1, 4, 8 and 24 bits; after the 40-byte
// Windows header (BITMAPINFOHEADER) 1, 4, 8 and 24 bits, BI_RLE4, BI_RLE8, and 16 and 32 bits
// plain or with BI_BITFIELDS masks.
// The pixels start at the file header's pixel offset when it lies past the headers (the masks
// included) and inside the file, else right after the colour table that the file stores:
// biClrUsed entries, or 2^bits for an indexed picture when that is 0, whatever the depth. A pixel
// offset inside an indexed picture's colour table cuts the table short there. Only the first
// 2^bits entries are colours; an index beyond the table is black, and so are pixels that an RLE
// stream skips or never reaches. The picture keeps the file's layout where the system paints it as
// it is: 1, 4, 8 and 24 bits, and 32 bits with BI_RGB's masks; RLE pictures keep their depth too,
// decompressed, with an index of their table for black; pictures of 16 bits, of 32 bits with
// other masks, and of RLE with no black in a full table become 32 bits.
//
// The errors, in the order of the steps that give them. Every refusal but a failed read or a
// failed allocation is decided from the headers (the first min(Size, BmpHeadBytes) bytes) and Size
// alone, before anything more is read or any memory is asked for, so a file claiming a huge picture
// is refused from its headers:
//   0 bytes                      an empty image, no error;
//   1 to 13 bytes                EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
//   not "BM"                     EInvalidBitmap (NotBitmap);
//   longer than BmpMaxFileBytes  EStreamError "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました", once the
//                                first 14 bytes are those of a BMP file;
//   a header size other than 12 or 40, a depth or compression not decoded, a file that ends
//   inside its headers, colour table or masks or before its uncompressed pixels (the last row's
//   padding excepted), a negative width, a height of INT_MIN, an RLE picture stored top down, a
//   plane count other than 1
//                                EInvalidBitmap, an EInvalidGraphic "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です",
//                                with its TBmpFault;
//   a picture larger than TPixelBuffer::MaxBytes
//                                EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません";
//   no memory for the stream's buffer
//                                EStreamError "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";
//   the source ends before Size bytes, or fails, wherever that happens: in the headers before
//   what they decide, after them once the buffer is had
//                                EReadError;
//   no memory for the picture    EOutOfResources, once the rest of the file has been read, so
//                                that a read error still comes first.
TBmpImage DecodeBmp(TByteSource& Source, std::uint64_t Size,
                    std::size_t Capacity = TBmpStream::DefaultCapacity);
