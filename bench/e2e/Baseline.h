// What the baseline program paints, for the driver to look for.
#pragma once

#include <windows.h>

inline constexpr COLORREF BaselineColour = RGB(0x2A, 0x6B, 0xB5);
