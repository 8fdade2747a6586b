// The image control. A Win32 unit.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "Graphics_win.h"

#include <memory>

// A graphic control that shows a picture at the picture's own size from the control's top-left
// corner, cut off at the control's bounds. A new image has no picture and draws nothing.
class TImage : public TGraphicControl {
public:
    // 105 × 105, the size a new image has until its layout gives it another.
    explicit TImage(TComponent* AOwner);

    // The canvas of the picture. The first use makes the picture: the control's size at that
    // moment, every pixel white. The picture keeps that size when the control is resized later.
    // Every use gives the same canvas. EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません" for a side past
    // TDrawing::MaxSide.
    TCanvas* Canvas();

    // Null until Canvas() has made the picture: what has been drawn on it, which Paint shows.
    const TDrawing* Picture() const { return picture_.get(); }

    void Paint(HDC DC) override;
    bool OpaqueRect(TRect& Rect) const override;

private:
    std::unique_ptr<TDrawing> picture_;
    std::unique_ptr<TCanvas> canvas_; // draws on picture_
};
