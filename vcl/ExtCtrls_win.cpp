// The image control over Win32: its picture made on the first use of its canvas, and painted.
#include "ExtCtrls.h"

#include <algorithm>

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner)
{
    width_ = 105;
    height_ = 105;
}

TCanvas* TImage::Canvas()
{
    if (!canvas_) {
        auto picture = std::make_unique<TDibSection>(width_, height_);
        const TSurface& s = picture->Surface();
        canvas_ = std::make_unique<TCanvas>(s);
        // A new picture is white. The fill goes through the canvas's own, the fastest there is;
        // the brush a new canvas has is solid white already.
        canvas_->FillRect(TRect{0, 0, s.Width, s.Height});
        picture_ = std::move(picture);
        Invalidate(BoundsRect());
    }
    return canvas_.get();
}

void TImage::Paint(HDC DC)
{
    if (picture_)
        picture_->PaintTo(DC, left_, top_, width_, height_);
}

bool TImage::OpaqueRect(TRect& Rect) const
{
    if (!picture_)
        return false;
    const TSurface& s = picture_->Surface();
    Rect = {left_, top_, left_ + std::min(width_, s.Width), top_ + std::min(height_, s.Height)};
    return Rect.Left < Rect.Right && Rect.Top < Rect.Bottom;
}
