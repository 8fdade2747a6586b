// The image control over Win32: its picture made on the first use of its canvas, and painted.
#include "ExtCtrls.h"

#include "FormResource.h"

#include <algorithm>

// Layouts create images by name. The entry has a name of its own for the link: nothing refers to
// this file for the sake of its registration, so vcl/CMakeLists.txt has every program that links
// the library take the file in, even one that names TImage nowhere but in a layout.
extern "C" TRegisteredClass zandrel_ImageClass asm("zandrel_ImageClass");
TRegisteredClass zandrel_ImageClass{
    "TImage", [](TComponent* Owner) -> TControl* { return new TImage(Owner); }};

namespace {
const struct TImageRegistrar {
    TImageRegistrar() { RegisterControlClass(zandrel_ImageClass); }
} imageRegistrar;
} // namespace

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
        // the brush a new canvas has is solid white already. The canvas holds it back, and a
        // program that fills the whole picture again or draws over all of it before the picture
        // is painted never pays for it.
        canvas_->HoldBackWholeFills();
        canvas_->FillRect(TRect{0, 0, s.Width, s.Height});
        picture_ = std::move(picture);
        Invalidate(BoundsRect());
    }
    return canvas_.get();
}

const TDibSection* TImage::Picture() const
{
    if (canvas_)
        canvas_->Flush();
    return picture_.get();
}

void TImage::Paint(HDC DC)
{
    if (picture_)
        Picture()->PaintTo(DC, left_, top_, width_, height_);
}

bool TImage::OpaqueRect(TRect& Rect) const
{
    if (!picture_)
        return false;
    const TSurface& s = picture_->Surface();
    Rect = {left_, top_, left_ + std::min(width_, s.Width), top_ + std::min(height_, s.Height)};
    return Rect.Left < Rect.Right && Rect.Top < Rect.Bottom;
}
