// The Win32 side of Graphics: a picture as a 32-bit top-down DIB section selected into a memory
// DC, whose pixels are a TSurface that the portable canvas draws on and that a window paints with
// one BitBlt.
#pragma once

#include "Graphics.h"
#include "Surface.h"
#include "WinHandle.h"

#include <windows.h>

class TDibSection {
public:
    // Width × Height pixels, uninitialised; nothing when either is 0 or less.
    //   EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません": the system cannot make a bitmap of that size;
    //   EInvalidOperation "Canvas に対する描画ができません": no memory DC can be had for it.
    TDibSection(int Width, int Height);
    TDibSection(const TDibSection&) = delete;
    TDibSection& operator=(const TDibSection&) = delete;

    // 0x00RRGGBB, rows top-down, Pitch = Width: a 32-bit DIB's rows need no padding.
    const TSurface& Surface() const { return surface_; }
    HDC DC() const { return dc_.get(); }

    // Copies the top-left Width × Height pixels (at most the picture's size) to (X, Y) of Target.
    void PaintTo(HDC Target, int X, int Y, int Width, int Height) const;

private:
    TGdiObject bitmap_;
    TMemoryDC dc_;
    TSelection previous_; // put back before the bitmap and the DC go
    TSurface surface_;
};
