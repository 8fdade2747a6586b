#include "Graphics.h"

#include "Platform.h"

#include <algorithm>
#include <cstring>

TPixel ColorToPixel(TColor color)
{
    const std::uint32_t value = std::uint32_t(color);
    const std::uint32_t ref = (value & 0x80000000u) ? Platform::SystemColor(int(value & 0xFF))
                                                    : (value & 0x00FFFFFFu);
    // COLORREF is 0x00BBGGRR; the surface is 0x00RRGGBB.
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

void TBitmap::LoadFromFile(const std::string& FileName)
{
    // The file's bytes are freed as soon as the picture is decoded.
    const std::vector<std::uint8_t> bytes = Platform::ReadWholeFile(FileName);
    LoadFromBytes(bytes.data(), bytes.size());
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
    const TPixel pixel = ColorToPixel(brush_.Color);
    const std::size_t bytes = std::size_t(c.Right - c.Left) * sizeof(TPixel);
    TPixel* const first = target_.Row(c.Top) + c.Left;
    std::fill(first, first + (c.Right - c.Left), pixel);
    // The other rows are copies of the first, which stays in the cache: memcpy moves wider words
    // than a loop of 32-bit stores does on a 32-bit processor, nearly as fast as memset.
    for (int y = c.Top + 1; y < c.Bottom; ++y)
        std::memcpy(target_.Row(y) + c.Left, first, bytes);
}

namespace {

// Copies rows of columns pixels. Tiling a small picture makes a call of Draw for each copy, tens
// of thousands of them for a screen: rows of a few pixels are copied in place, four pixels at a
// time, rather than through a call of memcpy for each row, which would cost more than the copy.
void CopyRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from, std::ptrdiff_t fromPitch,
              int columns, int rows)
{
    constexpr int Short = 32;
    if (columns > Short) {
        for (; rows > 0; --rows, from += fromPitch, to += toPitch)
            std::memcpy(to, from, std::size_t(columns) * sizeof(TPixel));
        return;
    }
    for (; rows > 0; --rows, from += fromPitch, to += toPitch) {
        int x = 0;
        for (; x + 4 <= columns; x += 4)
            std::memcpy(to + x, from + x, 4 * sizeof(TPixel)); // a fixed size: moves, no call
        for (; x < columns; ++x)
            to[x] = from[x];
    }
}

} // namespace

void TCanvas::DrawClipped(int X, int Y, const TBitmap* Graphic)
{
    const TSurface source = Graphic->Pixels();
    const TClip c = ClipTo(target_, X, Y, source.Width, source.Height);
    if (c.Empty())
        return;
    CopyRows(target_.Row(c.Top) + c.Left, target_.Pitch, source.Row(c.Top - Y) + (c.Left - X),
             source.Pitch, c.Right - c.Left, c.Bottom - c.Top);
}
