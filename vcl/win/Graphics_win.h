// The Win32 side of Graphics: a drawing painted by GDI straight from its pictures.
#pragma once

#include "Graphics.h"

#include <windows.h>

// Paints Drawing with its top-left corner at (Left, Top) of DC, inside DC's clipping, every pixel
// once: a fill with a solid brush, one copy of a picture with SetDIBitsToDevice from its DIB, more
// copies with a pattern brush of it. The system converts the picture's depth to the device's.
void PaintDrawing(HDC DC, const TDrawing& Drawing, int Left, int Top);
