// Colours as pixels, the bitmap read from a BMP file, the drawing that keeps its records and makes
// their pixels, and the canvas that draws on it.
#include "Graphics.h"

#include "Consts.h"
#include "Platform.h"
#include "SysUtils.h"

#include <algorithm>
#include <climits>

std::uint32_t ColorToRGB(TColor color)
{
    const std::uint32_t value = std::uint32_t(color);
    return (value & 0x80000000u) ? Platform::SystemColor(int(value & 0xFF)) : (value & 0x00FFFFFFu);
}

TPixel ColorToPixel(TColor color)
{
    // COLORREF is 0x00BBGGRR; the surface is 0x00RRGGBB.
    const std::uint32_t ref = ColorToRGB(color);
    return Rgb(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// ---- TBitmap

void TBitmap::LoadFromFile(const std::string& FileName)
{
    TBmpImage image;
    {
        Platform::TFileReader file(FileName);
        image = DecodeBmp(file, file.Size());
    } // the file is closed here
    Assign(std::move(image));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    TMemorySource bytes(data, size);
    Assign(DecodeBmp(bytes, size));
}

void TBitmap::Assign(TBmpImage image)
{
    width_ = image.Width;
    height_ = image.Height;
    picture_ = std::move(image.Pixels);
}

// ---- Pixels on a surface

namespace {

// The part of the rectangle (x, y, x + w, y + h) that lies on a surface of width × height, in
// 64-bit arithmetic so that no position can overflow. Empty when nothing lies on it.
TRect ClipTo(int width, int height, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return {int(std::max<std::int64_t>(x, 0)), int(std::max<std::int64_t>(y, 0)),
            int(std::min<std::int64_t>(x + w, width)), int(std::min<std::int64_t>(y + h, height))};
}

TRect ClipTo(int width, int height, const TRect& r)
{
    return ClipTo(width, height, r.Left, r.Top, std::int64_t(r.Right) - r.Left,
                  std::int64_t(r.Bottom) - r.Top);
}

void FillOn(const TSurface& s, const TRect& c, TPixel colour)
{
    for (int y = c.Top; y < c.Bottom; ++y)
        std::fill(s.Row(y) + c.Left, s.Row(y) + c.Right, colour);
}

} // namespace

void TCanvas::FillRect(const TRect& Rect)
{
    if (brush_.Style != bsClear)
        drawing_.Fill(Rect, ColorToPixel(brush_.Color));
}

// ---- TDrawing

TDrawing::TDrawing(int Width, int Height) : width_(std::max(Width, 0)), height_(std::max(Height, 0))
{
    if (width_ > MaxSide || height_ > MaxSide)
        throw EOutOfResources(Consts::SOutOfResources);
    // Room for what a picture's composition draws: the white it starts with, a fill and a copy.
    records_.reserve(4);
    Fill(TRect{0, 0, width_, height_}, 0x00FFFFFF);
}

std::int64_t TDrawing::TCopies::Meeting(const TRect& Area) const
{
    // The columns and the rows of copies that the part of each rectangle inside Area meets.
    const std::int64_t w = Picture->Width(), h = Picture->Height();
    std::int64_t copies = 0;
    for (int i = 0; i < Count; ++i) {
        const TRect c = Intersection(Rects[i], Area);
        if (!c.Empty())
            copies += (Holding(c.Right - 1, X, w) - Holding(c.Left, X, w) + 1) *
                      (Holding(c.Bottom - 1, Y, h) - Holding(c.Top, Y, h) + 1);
    }
    return copies;
}

void TDrawing::Fill(const TRect& Rect, TPixel Colour)
{
    const TRect c = ClipTo(width_, height_, Rect);
    if (c.Empty())
        return; // changes nothing, and a row of copies being laid may go on
    Push(TFill{c, Colour}, c.Left == 0 && c.Top == 0 && c.Right == width_ && c.Bottom == height_);
}

void TDrawing::Add(int X, int Y, const std::shared_ptr<const TPixmap>& Picture)
{
    if (!Picture)
        return;
    const int w = Picture->Width(), h = Picture->Height();
    if (X >= width_ || Y >= height_ || std::int64_t(X) + w <= 0 || std::int64_t(Y) + h <= 0)
        return; // wholly outside: changes nothing, and a row being laid may go on

    // The first copy of the next row of the copies being laid, once the row before is complete:
    // as many copies as the first row had, or, at the end of the first row, however many it has.
    // The rows laid become one rectangle, and the new row the second.
    if (Picture.get() == run_.Picture) {
        auto& copies = std::get<TCopies>(records_.back());
        const int next = run_.Row->Right;
        if (X == copies.X && std::int64_t(Y) == std::int64_t(run_.Row->Top) + h &&
            (run_.Columns == 0 || next == copies.X + run_.Columns * w)) {
            if (run_.Columns == 0)
                run_.Columns = (next - copies.X) / w;
            run_.Limit = X + run_.Columns * w;
            copies.Rects[0] = TRect{X, copies.Y, run_.Limit, Y};
            copies.Rects[1] = TRect{X, Y, X + w, Y + h};
            copies.Count = 2;
            run_.Row = &copies.Rects[1];
            return;
        }
    }

    TCopies copies;
    copies.Picture = Picture;
    copies.X = X;
    copies.Y = Y;
    copies.Rects[0] = TRect{X, Y, X + w, Y + h};
    copies.Count = 1;
    Push(std::move(copies),
         X <= 0 && Y <= 0 && std::int64_t(X) + w >= width_ && std::int64_t(Y) + h >= height_);
}

void TDrawing::Push(TRecord Record, bool CoversAll)
{
    if (CoversAll)
        records_.clear();
    records_.push_back(std::move(Record));
    run_ = TRun();
    if (auto* copies = std::get_if<TCopies>(&records_.back())) {
        run_.Picture = copies->Picture.get();
        run_.Step = copies->Picture->Width();
        run_.Limit = width_; // the first row goes on to the drawing's right edge
        run_.Row = &copies->Rects[0];
    }
}

void TDrawing::Render(const TSurface& Target) const
{
    const TRect all{0, 0, width_, height_};
    for (const TRecord& record : records_) {
        if (const auto* fill = std::get_if<TFill>(&record)) {
            FillOn(Target, fill->Rect, fill->Colour);
            continue;
        }
        const auto& copies = std::get<TCopies>(record);
        const TPixmap& picture = *copies.Picture;
        copies.Each(all, [&](int x, int y, const TRect& part) {
            picture.ReadRect(part.Left - x, part.Top - y, part.Right - part.Left,
                             part.Bottom - part.Top, Target.Row(part.Top) + part.Left,
                             Target.Pitch);
            return true;
        });
    }
}
