// The Win32 side of Graphics: a drawing painted by GDI.
#include "Graphics_win.h"

#include "WinHandle.h"

namespace {

COLORREF ColorRef(TPixel pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

void PaintOperation(HDC DC, const TDrawing::TOperation& op, const TRect* Rects, int Count, int Left,
                    int Top)
{
    TGdiObject brush;
    if (!op.Picture) {
        brush = TGdiObject(CreateSolidBrush(ColorRef(op.Colour)));
    } else {
        const TPixmap& picture = *op.Picture;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(picture.Dib());
        const int w = picture.Width(), h = picture.Height();
        if (op.Rows == 0 && op.Next == op.X + w) {
            // One copy: from the picture's own rows, whatever their depth.
            SetDIBitsToDevice(DC, Left + op.X, Top + op.Y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h),
                              picture.Bits(), info, DIB_RGB_COLORS);
            return;
        }
        // Copies edge to edge: the brush repeats the picture from its origin, which counts modulo
        // the picture's size.
        brush = TGdiObject(CreateDIBPatternBrushPt(picture.Dib(), DIB_RGB_COLORS));
        const auto origin = [](int at, int size) { return (at % size + size) % size; };
        SetBrushOrgEx(DC, origin(Left + op.X, w), origin(Top + op.Y, h), nullptr);
    }
    for (int i = 0; i < Count; ++i) {
        const RECT r{Left + Rects[i].Left, Top + Rects[i].Top, Left + Rects[i].Right,
                     Top + Rects[i].Bottom};
        FillRect(DC, &r, static_cast<HBRUSH>(brush.get()));
    }
}

} // namespace

void PaintDrawing(HDC DC, const TDrawing& Drawing, int Left, int Top)
{
    // Every operation covers what it covers completely: painted from the last to the first, each
    // leaves what it painted out of the clipping for those before it, which then paint only what
    // still shows.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, Left, Top, Left + Drawing.Width(), Top + Drawing.Height());
    for (std::size_t i = Drawing.Count(); i-- > 0;) {
        const TDrawing::TOperation* op = &Drawing[i];
        TRect covered[2];
        const int count = op->Covered(Drawing.Width(), Drawing.Height(), covered);
        PaintOperation(DC, *op, covered, count, Left, Top);
        for (int i = 0; i < count; ++i)
            ExcludeClipRect(DC, Left + covered[i].Left, Top + covered[i].Top,
                            Left + covered[i].Right, Top + covered[i].Bottom);
        RECT rest;
        if (GetClipBox(DC, &rest) == NULLREGION)
            break;
    }
    RestoreDC(DC, saved);
}
