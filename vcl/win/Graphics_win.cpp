// The Win32 side of Graphics: a DIB section in a memory DC, painted onto a window with BitBlt.
#include "Graphics_win.h"

#include "Consts.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstdint>

TDibSection::TDibSection(int Width, int Height)
{
    if (Width > 0 && Height > 0) {
        // The same ceiling as every other picture of the program, so that a 32-bit process
        // keeps room for the rest; CreateDIBSection would only fail later and less clearly.
        if (std::uint64_t(Width) * std::uint64_t(Height) * sizeof(TPixel) > TPixelBuffer::MaxBytes)
            throw EOutOfResources(TFixedMessage{Consts::SOutOfResources});
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height; // negative: rows top-down, as TSurface has them
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB; // 0x00RRGGBB, the top byte unused
        void* bits = nullptr;
        bitmap_ = TGdiObject(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap_ || !bits)
            throw EOutOfResources(TFixedMessage{Consts::SOutOfResources});
        surface_ = TSurface{static_cast<TPixel*>(bits), Width, Height, Width};
    }
    dc_ = TMemoryDC(CreateCompatibleDC(nullptr));
    if (!dc_)
        throw EInvalidOperation(Consts::SNoCanvasHandle);
    if (bitmap_) {
        previous_ = TSelection(SelectObject(dc_.get(), bitmap_.get()), dc_.get());
        if (!previous_)
            throw EInvalidOperation(Consts::SNoCanvasHandle);
    }
}

void TDibSection::PaintTo(HDC Target, int X, int Y, int Width, int Height) const
{
    Width = std::min(Width, surface_.Width);
    Height = std::min(Height, surface_.Height);
    if (Width <= 0 || Height <= 0)
        return;
    BitBlt(Target, X, Y, Width, Height, dc_.get(), 0, 0, SRCCOPY);
}
