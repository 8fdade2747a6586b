// Colours as pixels, the bitmap read from a BMP file, and the canvas, which clips for PixelRows.
#include "Graphics.h"

#include "Consts.h"
#include "PixelRows.h"
#include "Platform.h"
#include "SysUtils.h"

#include <algorithm>

std::uint32_t ColorToRGB(TColor color)
{
    const std::uint32_t value = std::uint32_t(color);
    return (value & 0x80000000u) ? Platform::SystemColor(int(value & 0xFF)) : (value & 0x00FFFFFFu);
}

TPixel ColorToPixel(TColor color)
{
    // COLORREF is 0x00BBGGRR; the surface is 0x00RRGGBB.
    const std::uint32_t ref = ColorToRGB(color);
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

void TBitmap::LoadFromFile(const std::string& FileName)
{
    // The headers first, and from them and the file's length whatever the decoder would refuse:
    // a picture too large to make is refused before the rest of the file is asked for. The
    // decoder then reads the file's bytes where the platform has them, in a view of the file where
    // it can.
    TBmpImage image;
    {
        Platform::TFileReader file(FileName);
        const std::uint64_t length = file.Size();
        std::uint8_t head[BmpHeadBytes];
        const std::size_t fileHeader =
            std::size_t(std::min<std::uint64_t>(length, BmpFileHeaderBytes));
        file.Read(head, fileHeader);
        if (CheckBmpFileHeader(head, length)) {
            if (length > Platform::MaxFileBytes)
                throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
            const std::size_t size = std::size_t(length);
            const std::size_t headSize = std::min(size, BmpHeadBytes);
            file.Read(head + fileHeader, headSize - fileHeader);
            const TBmpLayout layout = ReadBmpLayout(head, size);
            const Platform::TFileBytes bytes(file, size);
            try {
                image = DecodeBmp(layout, bytes.Data(), size);
            } catch (const EOutOfResources&) {
                // The picture is made before its pixels are read; a file that cannot be read
                // gives its read error first all the same.
                bytes.CheckWhole();
                throw;
            }
            bytes.CheckRead();
        }
    } // the file is closed here, and its bytes are gone
    Assign(std::move(image));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    Assign(DecodeBmp(data, size));
}

void TBitmap::Assign(TBmpImage image)
{
    width_ = image.Width;
    height_ = image.Height;
    pixels_ = std::move(image.Pixels);
    onePixel_ = pixels_.Width() == 1 && pixels_.Height() == 1 ? pixels_.View().Bits : nullptr;
}

namespace {

// The part of the rectangle (x, y, x + w, y + h) that lies on a surface of width × height, in
// 64-bit arithmetic so that no position can overflow. Empty when nothing lies on it.
struct TClip {
    int Left, Top, Right, Bottom;
    bool Empty() const { return Left >= Right || Top >= Bottom; }
};

TClip ClipTo(const TSurface& s, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return {int(std::max<std::int64_t>(x, 0)), int(std::max<std::int64_t>(y, 0)),
            int(std::min<std::int64_t>(x + w, s.Width)),
            int(std::min<std::int64_t>(y + h, s.Height))};
}

bool Covers(const TClip& c, const TSurface& s)
{
    return c.Left == 0 && c.Top == 0 && c.Right == s.Width && c.Bottom == s.Height;
}

} // namespace

void TCanvas::MakeHeldFill()
{
    held_ = false;
    PixelRows::FillRows(target_.Bits, target_.Pitch, std::size_t(target_.Width), target_.Height,
                        heldFill_);
}

void TCanvas::FillRect(const TRect& Rect)
{
    if (brush_.Style == bsClear)
        return;
    const TClip c = ClipTo(target_, Rect.Left, Rect.Top, std::int64_t(Rect.Right) - Rect.Left,
                           std::int64_t(Rect.Bottom) - Rect.Top);
    if (c.Empty())
        return;
    const TPixel fill = ColorToPixel(brush_.Color);
    if (holdsBack_ && Covers(c, target_)) {
        held_ = true;
        heldFill_ = fill;
        return;
    }
    Flush();
    PixelRows::FillRows(target_.Row(c.Top) + c.Left, target_.Pitch, std::size_t(c.Right - c.Left),
                        c.Bottom - c.Top, fill);
}

void TCanvas::DrawClipped(int X, int Y, const TBitmap* Graphic)
{
    const TSurface source = Graphic->Pixels();
    const TClip c = ClipTo(target_, X, Y, source.Width, source.Height);
    if (c.Empty())
        return;
    if (held_ && Covers(c, target_))
        held_ = false; // the picture replaces every pixel of the fill
    else
        Flush();
    PixelRows::CopyRows(target_.Row(c.Top) + c.Left, target_.Pitch,
                        source.Row(c.Top - Y) + (c.Left - X), source.Pitch, c.Right - c.Left,
                        c.Bottom - c.Top, PixelRows::SurfaceBytes(target_));
}
