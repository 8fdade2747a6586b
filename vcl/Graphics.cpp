// Colours as pixels, the bitmap read from a BMP file, and the canvas, which clips for PixelRows.
#include "Graphics.h"

#include "PixelRows.h"
#include "Platform.h"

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
    // The file's bytes are freed as soon as the picture is decoded.
    const Platform::TFileBytes bytes = Platform::ReadWholeFile(FileName);
    LoadFromBytes(bytes.Data.get(), bytes.Size);
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    TBmpImage image = DecodeBmp(data, size);
    width_ = image.Width;
    height_ = image.Height;
    pixels_ = std::move(image.Pixels);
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

} // namespace

void TCanvas::FillRect(const TRect& Rect)
{
    if (brush_.Style == bsClear)
        return;
    const TClip c = ClipTo(target_, Rect.Left, Rect.Top, std::int64_t(Rect.Right) - Rect.Left,
                           std::int64_t(Rect.Bottom) - Rect.Top);
    if (c.Empty())
        return;
    PixelRows::FillRows(target_.Row(c.Top) + c.Left, target_.Pitch, std::size_t(c.Right - c.Left),
                        c.Bottom - c.Top, ColorToPixel(brush_.Color));
}

void TCanvas::DrawClipped(int X, int Y, const TBitmap* Graphic)
{
    const TSurface source = Graphic->Pixels();
    const TClip c = ClipTo(target_, X, Y, source.Width, source.Height);
    if (c.Empty())
        return;
    PixelRows::CopyRows(target_.Row(c.Top) + c.Left, target_.Pitch,
                        source.Row(c.Top - Y) + (c.Left - X), source.Pitch, c.Right - c.Left,
                        c.Bottom - c.Top, PixelRows::SurfaceBytes(target_));
}
