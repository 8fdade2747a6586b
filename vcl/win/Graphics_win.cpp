// The Win32 side of Graphics: a drawing painted by GDI from its records.
#include "Graphics_win.h"

#include "WinHandle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

COLORREF ColorRef(TPixel pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// The DC and where the drawing's top-left corner lies in it.
struct TTarget {
    HDC DC;
    int Left, Top;

    RECT Place(const TRect& r) const
    {
        return {Left + r.Left, Top + r.Top, Left + r.Right, Top + r.Bottom};
    }
};

// The DC's own brush (GetStockObject(DC_BRUSH)) in Colour: a fill with it needs no object of its
// own, so it is painted even when the process has no GDI handle left. Null when the colour cannot
// be set.
HBRUSH DcBrush(const TTarget& To, COLORREF Colour)
{
    return SetDCBrushColor(To.DC, Colour) != CLR_INVALID
               ? static_cast<HBRUSH>(GetStockObject(DC_BRUSH))
               : nullptr;
}

bool Fill(const TTarget& To, const TRect& Rect, HBRUSH Brush)
{
    const RECT r = To.Place(Rect);
    return Brush && FillRect(To.DC, &r, Brush) != 0;
}

// The parts of the copies' rectangles that Clip shows, filled with Brush.
bool FillCopies(const TTarget& To, const TDrawing::TCopies& Copies, const TRect& Clip, HBRUSH Brush)
{
    for (int i = 0; i < Copies.Count; ++i) {
        const TRect part = Intersection(Copies.Rects[i], Clip);
        if (!part.Empty() && !Fill(To, part, Brush))
            return false;
    }
    return true;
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

    // The part of the copy whose top-left corner is at (X, Y) of the drawing that lies in Part,
    // which must lie inside that copy. False when the system refuses a band.
    bool Paint(const TTarget& To, int X, int Y, const TRect& Part)
    {
        const int columns = Part.Right - Part.Left;
        // About 128 KiB of the screen's pixels a band, at 32 bits a pixel.
        const int bandRows = std::max(1, (1 << 15) / columns);
        for (int top = Part.Top; top < Part.Bottom; top += bandRows) {
            const int first = top - Y, rows = std::min(bandRows, Part.Bottom - top);
            // The band's rows are stored one after another: from its last row up in a picture
            // stored bottom up, from its first one down in one stored top down.
            const int stored = picture_.TopDown() ? first : picture_.Height() - first - rows;
            info_.Header.biHeight = picture_.TopDown() ? -rows : rows;
            const std::uint8_t* bits = picture_.Bits() + std::size_t(stored) * picture_.Stride();
            if (SetDIBitsToDevice(To.DC, To.Left + Part.Left, To.Top + top, DWORD(columns),
                                  DWORD(rows), Part.Left - X, 0, 0, UINT(rows), bits,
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

// Copies painted one by one from the picture's rows: each that meets the clipping, as far as it
// does. A tiling of many small copies takes a call for each of them, where a pattern brush paints
// them in one: under Wine a small copy costs about half a microsecond, so that this many, the
// 16 x 16 tiles of a 3840 x 2160 screen twice over, take some 30 ms. Beyond it they are not
// painted one by one.
constexpr std::int64_t MaxSeparateCopies = 65536;

bool PaintSeparately(const TTarget& To, const TDrawing::TCopies& Copies, const TRect& Clip)
{
    TBands bands(*Copies.Picture);
    return Copies.Each(
        Clip, [&](int x, int y, const TRect& part) { return bands.Paint(To, x, y, part); });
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

bool PaintByBrush(const TTarget& To, const TDrawing::TCopies& Copies, const TRect& Clip)
{
    const TPixmap& picture = *Copies.Picture;
    const TBrushHandle brush(CreateDIBPatternBrushPt(picture.Dib(), DIB_RGB_COLORS));
    if (!brush)
        return false;
    // The brush's origin counts modulo the picture's size.
    const auto origin = [](std::int64_t at, int size) { return int((at % size + size) % size); };
    return SetBrushOrgEx(To.DC, origin(std::int64_t(To.Left) + Copies.X, picture.Width()),
                         origin(std::int64_t(To.Top) + Copies.Y, picture.Height()), nullptr) &&
           FillCopies(To, Copies, Clip, brush.get());
}

bool PaintCopies(const TTarget& To, const TDrawing& Drawing, const TDrawing::TCopies& Copies,
                 const TRect& Clip)
{
    const TPixmap& picture = *Copies.Picture;
    const auto fillAll = [&](COLORREF colour) {
        return FillCopies(To, Copies, Clip, DcBrush(To, colour));
    };
    // A one-pixel picture's copies are a fill of its colour, the same pixels on a screen of 24 bits
    // or more, at a fraction of the pattern brush's cost. (On fewer bits the system may render the
    // picture's colour and a brush's apart: there the brush stays.)
    const bool onePixel = picture.Width() == 1 && picture.Height() == 1;
    const bool trueColour = GetDeviceCaps(To.DC, BITSPIXEL) * GetDeviceCaps(To.DC, PLANES) >= 24;
    if (onePixel && trueColour)
        return fillAll(ColorRef(picture.At(0, 0)));
    const std::int64_t meeting = Copies.Meeting(Clip);
    if (meeting > 1 && BrushServes(picture, Drawing) && PaintByBrush(To, Copies, Clip))
        return true;
    if (meeting <= MaxSeparateCopies)
        return PaintSeparately(To, Copies, Clip);
    // Too many to paint one by one, and no brush for them: a one-pixel picture's copies are still
    // a fill of its colour, as near as the screen shows it.
    return onePixel && fillAll(ColorRef(picture.At(0, 0)));
}

// The records with the rectangles they cover: one, or two for copies.
struct TCovered {
    const TRect* Rects;
    int Count;
};

TCovered CoveredBy(const TDrawing::TRecord& Record)
{
    if (const auto* fill = std::get_if<TDrawing::TFill>(&Record))
        return {&fill->Rect, 1};
    const auto& copies = std::get<TDrawing::TCopies>(Record);
    return {copies.Rects, copies.Count};
}

// The part of the drawing that the DC's clipping can show, as far as it can be told.
TRect ClipOf(const TTarget& To, const TDrawing& Drawing)
{
    const TRect all{0, 0, Drawing.Width(), Drawing.Height()};
    RECT box{};
    if (GetClipBox(To.DC, &box) == ERROR)
        return all;
    const auto inside = [](std::int64_t v, int size) {
        return int(std::clamp<std::int64_t>(v, 0, size));
    };
    return {inside(std::int64_t(box.left) - To.Left, all.Right),
            inside(std::int64_t(box.top) - To.Top, all.Bottom),
            inside(std::int64_t(box.right) - To.Left, all.Right),
            inside(std::int64_t(box.bottom) - To.Top, all.Bottom)};
}

// Paints one record as far as Clip shows it; false when the system refused something, and then
// what the record covers shows what lay beneath it.
bool PaintRecord(const TTarget& To, const TDrawing& Drawing, const TDrawing::TRecord& Record,
                 const TRect& Clip)
{
    if (const auto* fill = std::get_if<TDrawing::TFill>(&Record))
        return Fill(To, fill->Rect, DcBrush(To, ColorRef(fill->Colour)));
    return PaintCopies(To, Drawing, std::get<TDrawing::TCopies>(Record), Clip);
}

// Every record covers what it covers completely: painted from the last to the first, each leaves
// what it painted out of the clipping for those before it, which then paint only what still
// shows. One that the system refused stays in the clipping, so that what lies beneath it shows
// rather than whatever the screen held. False when the system could not change the clipping: what
// has been left out of it is painted as it must be, the rest not yet.
bool PaintBackToFront(const TTarget& To, const TDrawing& Drawing)
{
    if (IntersectClipRect(To.DC, To.Left, To.Top, To.Left + Drawing.Width(),
                          To.Top + Drawing.Height()) == ERROR)
        return false;
    const std::vector<TDrawing::TRecord>& records = Drawing.Records();
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (!PaintRecord(To, Drawing, *record, ClipOf(To, Drawing)))
            continue;
        const TCovered covered = CoveredBy(*record);
        for (int i = 0; i < covered.Count; ++i) {
            const RECT r = To.Place(covered.Rects[i]);
            if (ExcludeClipRect(To.DC, r.left, r.top, r.right, r.bottom) == ERROR)
                return false;
        }
        RECT rest;
        if (GetClipBox(To.DC, &rest) == NULLREGION)
            break;
    }
    return true;
}

} // namespace

void PaintDrawing(HDC DC, const TDrawing& Drawing, int Left, int Top)
{
    // A clipping region is an object of the process's, as a brush is: when the process has no GDI
    // handle left, the clipping cannot be changed, and the records are painted over the ones
    // before them instead, from the first, each inside the drawing by its own rectangles.
    const TTarget to{DC, Left, Top};
    const int saved = SaveDC(DC);
    if (saved == 0 || !PaintBackToFront(to, Drawing)) {
        const TRect clip = ClipOf(to, Drawing);
        for (const TDrawing::TRecord& record : Drawing.Records())
            PaintRecord(to, Drawing, record, clip);
    }
    if (saved != 0)
        RestoreDC(DC, saved);
}
