// The image control over Win32: its picture made on the first use of its canvas, and painted by
// GDI from what was drawn on it.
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
        auto picture = std::make_unique<TDrawing>(width_, height_);
        canvas_ = std::make_unique<TCanvas>(*picture);
        picture_ = std::move(picture);
        Invalidate(BoundsRect());
    }
    return canvas_.get();
}

void TImage::Paint(HDC DC)
{
    if (picture_)
        PaintDrawing(DC, *picture_, left_, top_);
}

bool TImage::OpaqueRect(TRect& Rect) const
{
    if (!picture_)
        return false;
    Rect = {left_, top_, left_ + std::min(width_, picture_->Width()),
            top_ + std::min(height_, picture_->Height())};
    return Rect.Left < Rect.Right && Rect.Top < Rect.Bottom;
}
