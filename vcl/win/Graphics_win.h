// The Win32 side of Graphics: a drawing painted by GDI straight from its pictures.
#pragma once

#include "Graphics.h"

#include <windows.h>

// Paints Drawing with its top-left corner at (Left, Top) of DC, inside DC's clipping, every pixel
// once: a fill with the DC's own brush; copies of a picture from its rows with SetDIBitsToDevice,
// in bands, those that meet the clipping one by one, or a tiling of a small picture with a pattern
// brush of it; the copies of a one-pixel picture as a fill of its colour on a screen of 24 bits or
// more. The system converts the picture's depth to the device's. What the system refuses to
// paint shows what lies beneath it in the drawing.
void PaintDrawing(HDC DC, const TDrawing& Drawing, int Left, int Top);
