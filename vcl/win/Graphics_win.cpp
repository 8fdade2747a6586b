// The Win32 side of Graphics: a drawing painted by GDI.
#include "Graphics_win.h"

#include "WinHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// A rectangle of the DC, left <= x < right, top <= y < bottom, in 64-bit arithmetic: the drawing's
// positions plus the place it is painted at.
struct TArea {
    std::int64_t Left, Top, Right, Bottom;

    bool Empty() const { return Left >= Right || Top >= Bottom; }
    TArea Cut(const TArea& other) const
    {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    RECT Rect() const { return {LONG(Left), LONG(Top), LONG(Right), LONG(Bottom)}; }
};

COLORREF ColorRef(TPixel pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// With the DC's own brush (GetStockObject(DC_BRUSH), its colour set by SetDCBrushColor) a fill
// needs no object of its own, so it is painted even when the process has no GDI handle left.
bool Fill(HDC DC, const TArea& Area, COLORREF Colour)
{
    const RECT r = Area.Rect();
    return SetDCBrushColor(DC, Colour) != CLR_INVALID &&
           FillRect(DC, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH))) != 0;
}

// The rows of a picture handed to SetDIBitsToDevice a band at a time, each band a DIB of its own:
// the picture's header and colour table with the band's height. Given all of a large picture at
// once, the system converts everything of it that is shown into one buffer of the screen's size;
// "to reduce the amount of memory required to set bits from a large DIB on a device surface, an
// application can band the output by repeatedly calling SetDIBitsToDevice" (its documentation).
class TBands {
public:
    explicit TBands(const TPixmap& Picture) : picture_(Picture)
    {
        std::memcpy(&info_, Picture.Dib(),
                    TPixmap::HeaderBytes + Picture.TableSize() * sizeof(RGBQUAD));
        info_.Header.biSizeImage = 0; // BI_RGB: the system works the size out
    }

    // The part of the copy whose top-left corner is at (X, Y) of the DC that lies in Part, which
    // must lie inside that copy. False when the system refuses a band.
    bool Paint(HDC DC, std::int64_t X, std::int64_t Y, const TArea& Part)
    {
        const int columns = int(Part.Right - Part.Left);
        // About 128 KiB of the screen's pixels a band, at 32 bits a pixel.
        const int bandRows = std::max(1, (1 << 15) / columns);
        for (std::int64_t top = Part.Top; top < Part.Bottom; top += bandRows) {
            const int first = int(top - Y),
                      rows = int(std::min<std::int64_t>(bandRows, Part.Bottom - top));
            // The band's rows are stored one after another: from its last row up in a picture
            // stored bottom up, from its first one down in one stored top down.
            const int stored = picture_.TopDown() ? first : picture_.Height() - first - rows;
            info_.Header.biHeight = picture_.TopDown() ? -rows : rows;
            const std::uint8_t* bits = picture_.Bits() + std::size_t(stored) * picture_.Stride();
            if (SetDIBitsToDevice(DC, int(Part.Left), int(top), DWORD(columns), DWORD(rows),
                                  int(Part.Left - X), 0, 0, UINT(rows), bits,
                                  reinterpret_cast<const BITMAPINFO*>(&info_), DIB_RGB_COLORS) == 0)
                return false;
        }
        return true;
    }

private:
    const TPixmap& picture_;
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Table[256];
    } info_;
};

// The copies of one operation: Picture laid edge to edge from (X, Y) of the DC over Rects.
struct TCopies {
    const TPixmap& Picture;
    std::int64_t X, Y;
    const TArea* Rects;
    int Count;

    // The first and the last column (or row) of copies that meet [From, To), To > From, for copies
    // Size wide from At.
    static std::pair<std::int64_t, std::int64_t> Span(std::int64_t From, std::int64_t To,
                                                      std::int64_t At, std::int64_t Size)
    {
        const auto below = [Size](std::int64_t a) {
            return a >= 0 ? a / Size : -((Size - 1 - a) / Size);
        };
        return {below(From - At), below(To - 1 - At)};
    }

    // How many copies meet Clip.
    std::int64_t Meeting(const TArea& Clip) const
    {
        std::int64_t copies = 0;
        for (int i = 0; i < Count; ++i) {
            const TArea area = Rects[i].Cut(Clip);
            if (area.Empty())
                continue;
            const auto columns = Span(area.Left, area.Right, X, Picture.Width());
            const auto rows = Span(area.Top, area.Bottom, Y, Picture.Height());
            copies += (columns.second - columns.first + 1) * (rows.second - rows.first + 1);
        }
        return copies;
    }

    // F(x, y, part) for each copy that meets Clip, its top-left corner at (x, y) and part where
    // it meets; false as soon as F is.
    template <class F>
    bool Each(const TArea& Clip, F f) const
    {
        const std::int64_t w = Picture.Width(), h = Picture.Height();
        for (int i = 0; i < Count; ++i) {
            const TArea area = Rects[i].Cut(Clip);
            if (area.Empty())
                continue;
            const auto columns = Span(area.Left, area.Right, X, w);
            const auto rows = Span(area.Top, area.Bottom, Y, h);
            for (std::int64_t row = rows.first; row <= rows.second; ++row)
                for (std::int64_t column = columns.first; column <= columns.second; ++column) {
                    const std::int64_t x = X + column * w, y = Y + row * h;
                    if (!f(x, y, area.Cut(TArea{x, y, x + w, y + h})))
                        return false;
                }
        }
        return true;
    }
};

// Copies painted one by one from the picture's rows: each that meets the clipping, as far as it
// does. A tiling of many small copies takes a call for each of them, where a pattern brush paints
// them in one: under Wine a small copy costs about half a microsecond, so that this many, the
// 16 x 16 tiles of a 3840 x 2160 screen twice over, take some 30 ms. Beyond it they are not
// painted one by one.
constexpr std::int64_t MaxSeparateCopies = 65536;

bool PaintSeparately(HDC DC, const TCopies& Copies, const TArea& Clip)
{
    TBands bands(Copies.Picture);
    return Copies.Each(Clip, [&](std::int64_t x, std::int64_t y, const TArea& part) {
        return bands.Paint(DC, x, y, part);
    });
}

// A pattern brush holds a copy of the picture, which the system converts to the screen's depth
// and repeats from the brush's origin: one call paints a whole tiling. It serves a picture smaller
// than the drawing both ways and of at most 1 MiB at 32 bits a pixel, tiles up to 512 × 512 (a
// larger picture is painted a few copies a row, at no cost of a second copy). False when the
// brush cannot be made or the fill fails.
constexpr std::uint64_t MaxBrushPixels = (1u << 20) / 4;

bool BrushServes(const TPixmap& Picture, const TDrawing& Drawing)
{
    return Picture.Width() < Drawing.Width() && Picture.Height() < Drawing.Height() &&
           std::uint64_t(Picture.Width()) * std::uint64_t(Picture.Height()) <= MaxBrushPixels;
}

bool PaintByBrush(HDC DC, const TCopies& Copies)
{
    const TGdiObject brush(CreateDIBPatternBrushPt(Copies.Picture.Dib(), DIB_RGB_COLORS));
    if (!brush)
        return false;
    // The brush's origin counts modulo the picture's size.
    const auto origin = [](std::int64_t at, int size) { return int((at % size + size) % size); };
    if (!SetBrushOrgEx(DC, origin(Copies.X, Copies.Picture.Width()),
                       origin(Copies.Y, Copies.Picture.Height()), nullptr))
        return false;
    for (int i = 0; i < Copies.Count; ++i) {
        const RECT r = Copies.Rects[i].Rect();
        if (!FillRect(DC, &r, static_cast<HBRUSH>(brush.get())))
            return false;
    }
    return true;
}

// Paints one operation over Rects, its rectangles in the DC; false when the system refused
// something, and then what the operation covers shows what lay beneath it.
bool PaintOperation(HDC DC, const TDrawing& Drawing, const TDrawing::TOperation& op,
                    const TArea* Rects, int Count, std::int64_t Left, std::int64_t Top,
                    const TArea& Clip)
{
    const auto fillAll = [&](COLORREF colour) {
        for (int i = 0; i < Count; ++i)
            if (!Fill(DC, Rects[i], colour))
                return false;
        return true;
    };
    if (!op.Picture)
        return fillAll(ColorRef(op.Colour));
    const TPixmap& picture = *op.Picture;
    // A one-pixel picture's copies are a fill of its colour, the same pixels on a screen of 24 bits
    // or more, at a fraction of the pattern brush's cost. (On fewer bits the system may render the
    // picture's colour and a brush's apart: there the brush stays, or the fill if it cannot be
    // had.)
    const bool onePixel = picture.Width() == 1 && picture.Height() == 1;
    const bool trueColour = GetDeviceCaps(DC, BITSPIXEL) * GetDeviceCaps(DC, PLANES) >= 24;
    if (onePixel && trueColour)
        return fillAll(ColorRef(picture.At(0, 0)));
    const TCopies copies{picture, Left + op.X, Top + op.Y, Rects, Count};
    const std::int64_t meeting = copies.Meeting(Clip);
    if (meeting > 1 && BrushServes(picture, Drawing) && PaintByBrush(DC, copies))
        return true;
    if (meeting <= MaxSeparateCopies)
        return PaintSeparately(DC, copies, Clip);
    // Too many to paint one by one, and no brush for them: a one-pixel picture's copies are still
    // a fill of its colour, as near as the screen shows it.
    return onePixel && fillAll(ColorRef(picture.At(0, 0)));
}

// The clipping of the DC, as far as it can be told.
TArea ClipArea(HDC DC)
{
    RECT box{};
    if (GetClipBox(DC, &box) == ERROR)
        return {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    return {box.left, box.top, box.right, box.bottom};
}

// The drawing's operations with their rectangles in the DC (one or two each).
class TPainter {
public:
    TPainter(HDC DC, const TDrawing& Drawing, int Left, int Top)
        : dc_(DC), drawing_(Drawing), left_(Left), top_(Top)
    {
    }

    // Every operation covers what it covers completely: painted from the last to the first, each
    // leaves what it painted out of the clipping for those before it, which then paint only what
    // still shows. One that the system refused stays in the clipping, so that what lies beneath
    // it shows rather than whatever the screen held. False when the system could not change the
    // clipping: what has been left out of it is painted as it must be, the rest not yet.
    bool BackToFront() const
    {
        if (IntersectClipRect(dc_, left_, top_, left_ + drawing_.Width(),
                              top_ + drawing_.Height()) == ERROR)
            return false;
        for (std::size_t i = drawing_.Count(); i-- > 0;) {
            TArea covered[2];
            const int count = Rects(drawing_[i], covered);
            if (!Paint(drawing_[i], covered, count, ClipArea(dc_)))
                continue;
            for (int k = 0; k < count; ++k) {
                const RECT r = covered[k].Rect();
                if (ExcludeClipRect(dc_, r.left, r.top, r.right, r.bottom) == ERROR)
                    return false;
            }
            RECT rest;
            if (GetClipBox(dc_, &rest) == NULLREGION)
                break;
        }
        return true;
    }

    // Without changing the clipping: every operation over the ones before it, from the first,
    // each inside the drawing by its own rectangles.
    void InOrder() const
    {
        const TArea clip = ClipArea(dc_);
        for (std::size_t i = 0; i < drawing_.Count(); ++i) {
            TArea covered[2];
            const int count = Rects(drawing_[i], covered);
            Paint(drawing_[i], covered, count, clip);
        }
    }

private:
    int Rects(const TDrawing::TOperation& Operation, TArea (&Into)[2]) const
    {
        TRect covered[2];
        const int count = Operation.Covered(drawing_.Width(), drawing_.Height(), covered);
        for (int i = 0; i < count; ++i)
            Into[i] = TArea{
                std::int64_t(left_) + covered[i].Left, std::int64_t(top_) + covered[i].Top,
                std::int64_t(left_) + covered[i].Right, std::int64_t(top_) + covered[i].Bottom};
        return count;
    }

    bool Paint(const TDrawing::TOperation& Operation, const TArea* Rects, int Count,
               const TArea& Clip) const
    {
        return PaintOperation(dc_, drawing_, Operation, Rects, Count, left_, top_, Clip);
    }

    HDC dc_;
    const TDrawing& drawing_;
    int left_, top_;
};

} // namespace

void PaintDrawing(HDC DC, const TDrawing& Drawing, int Left, int Top)
{
    // A clipping region is an object of the process's, as a brush is: when the process has no
    // GDI handle left, the clipping cannot be changed, and the operations are painted in order.
    const TPainter painter(DC, Drawing, Left, Top);
    const int saved = SaveDC(DC);
    if (saved == 0 || !painter.BackToFront())
        painter.InOrder();
    if (saved != 0)
        RestoreDC(DC, saved);
}
