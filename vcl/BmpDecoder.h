// The Windows bitmap (BMP) file format, read in file order from a stream or from bytes in memory.
// Portable.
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

// A file of a known length read in file order through one buffer that is reused, beginning with
// the bytes of its headers that the reader has taken already.
class TBmpStream {
public:
    static constexpr std::size_t DefaultCapacity = std::size_t(64) << 10;
    // The longest Peek has room: a whole colour table, 256 entries of 4 bytes.
    static constexpr std::size_t MinCapacity = 1024;

    // The file of Size bytes whose first HeadBytes bytes (at most BmpHeadBytes) are at Head; the
    // rest is read from Source, where it comes next. EStreamError
    // "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました" when the buffer's memory cannot be had.
    TBmpStream(TByteSource& Source, std::size_t Size, const std::uint8_t* Head,
               std::size_t HeadBytes, std::size_t Capacity = DefaultCapacity);

    std::size_t Position() const { return position_; }
    std::size_t Left() const { return size_ - position_; }

    // The next Count bytes (at most the capacity and what is left), without passing them; the
    // pointer holds until the next call. EReadError when the source ends before the file's length
    // or fails.
    const std::uint8_t* Peek(std::size_t Count)
    {
        if (end_ - next_ < Count)
            Fill(Count);
        return buffer_.get() + next_;
    }
    // Passes Count bytes (at most what is left), reading those not read yet.
    void Skip(std::size_t Count);
    void SkipTo(std::size_t Offset) { Skip(Offset - position_); }
    // The next Count bytes (at most what is left) into To.
    void Read(std::uint8_t* To, std::size_t Count);

private:
    void Fill(std::size_t Count);

    TByteSource& source_;
    std::size_t size_;
    std::size_t position_; // in the file, of buffer_[next_]
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t next_ = 0, end_ = 0; // the bytes read but not passed
};

// The file header, and the headers as a whole: the file header and the largest information header
// read (BITMAPINFOHEADER).
inline constexpr std::size_t BmpFileHeaderBytes = 14;
inline constexpr std::size_t BmpHeadBytes = BmpFileHeaderBytes + 40;

enum class TBmpCoding { Plain, Rle8, Rle4, BitFields };

// Where the parts of a file lie and what its headers say of the picture, as ReadBmpLayout finds
// them. Offsets are from the start of the file.
struct TBmpLayout {
    std::int32_t Width = 0; // as the information header gives them; 0 and 0 for an empty file
    std::int32_t Height = 0;
    unsigned Bits = 0;
    TBmpCoding Coding = TBmpCoding::Plain;
    std::size_t TableStart = 0; // the colour table, or the three masks of BI_BITFIELDS
    std::size_t Colours = 0;    // colour table entries read: at most 2^Bits, at most 256
    std::size_t EntrySize = 0;  // RGBTRIPLE (3) after the OS/2 header, RGBQUAD (4) after the other
    std::size_t PixelStart = 0;
    std::size_t Stride = 0; // bytes from one uncompressed row to the next
};

// Decoding in steps, for a reader that reads a file in order. DecodeBmp(data, size) is
// ReadBmpLayout and then DecodeBmp(layout, stream): every error it gives but a failed read or a
// failed allocation comes from ReadBmpLayout, which needs only the headers and the file's length,
// so a reader can refuse a file before it reads the rest.
//
// The file header, from the file's first min(size, BmpFileHeaderBytes) bytes and its length: false
// for an empty file, which holds no picture; EReadError for 1 to 13 bytes; EInvalidBitmap
// (NotBitmap) when the file does not start with "BM".
bool CheckBmpFileHeader(const std::uint8_t* head, std::uint64_t size);
// The file header (as CheckBmpFileHeader), then the rest of the layout, from the file's first
// min(size, BmpHeadBytes) bytes and its length, with DecodeBmp's errors in its order; an empty
// layout for an empty file.
TBmpLayout ReadBmpLayout(const std::uint8_t* head, std::size_t size);
// The picture of the file whose layout ReadBmpLayout gave, read from the stream to the file's
// end: a file that ends before its length, or cannot be read, gives the stream's EReadError
// wherever that happens. EOutOfResources when memory for the picture cannot be had, after the
// rest of the file has been read, so that a read error still comes first.
TBmpImage DecodeBmp(const TBmpLayout& layout, TBmpStream& stream);

// Decodes a whole BMP file, the 14-byte file header included. Decoded: after the 12-byte OS/2
// header (BITMAPCOREHEADER) 1, 4, 8 and 24 bits; after the 40-byte Windows header
// (BITMAPINFOHEADER) 1, 4, 8 and 24 bits, BI_RLE4, BI_RLE8, and 16 and 32 bits plain or with
// BI_BITFIELDS masks.
// The pixels start at the file header's pixel offset when it lies past the headers (the masks
// included) and inside the file, else right after the colour table that the file stores:
// biClrUsed entries, or 2^bits for an indexed picture when that is 0, whatever the depth. A pixel
// offset inside an indexed picture's colour table cuts the table short there. Only the first
// 2^bits entries are colours; an index beyond the table is black, and so are pixels that an RLE
// stream skips or never reaches. The picture keeps the file's layout where the system paints it as
// it is: 1, 4, 8 and 24 bits, and 32 bits with BI_RGB's masks; RLE pictures keep their depth too,
// decompressed, with an index of their table for black; pictures of 16 bits, of 32 bits with
// other masks, and of RLE with no black in a full table become 32 bits.
//   0 bytes                      an empty image, no error;
//   1 to 13 bytes                EReadError "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
//   not "BM", a header size other than 12 or 40, a depth or compression not decoded, a file that
//   ends inside its headers, colour table or masks or before its uncompressed pixels (the last
//   row's padding excepted), a negative width, a height of INT_MIN, an RLE picture stored top
//   down, a plane count other than 1
//                                EInvalidBitmap, an EInvalidGraphic "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です",
//                                with its TBmpFault;
//   a picture larger than TPixelBuffer::MaxBytes, or memory for it that cannot be had
//                                EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません".
TBmpImage DecodeBmp(const std::uint8_t* data, std::size_t size);
