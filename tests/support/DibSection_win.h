// A 32-bit top-down DIB section selected into a memory DC, whose pixels are a TSurface: what the
// tests capture a window's painting into, and the benchmarks' surface of the kind GDI draws on.
#pragma once

#include "Consts.h"
#include "Surface.h"
#include "SysUtils.h"
#include "WinHandle.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

class TDibSection {
public:
    // Width × Height pixels, uninitialised; nothing when either is 0 or less. EOutOfResources when
    // the system cannot make the bitmap, EInvalidOperation when no memory DC can be had.
    TDibSection(int Width, int Height)
    {
        if (Width > 0 && Height > 0) {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = Width;
            info.bmiHeader.biHeight = -Height; // negative: rows top-down, as TSurface has them
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB; // 0x00RRGGBB, the top byte unused
            void* bits = nullptr;
            bitmap_ =
                TBitmapHandle(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
            if (!bitmap_ || !bits)
                throw EOutOfResources(Consts::SOutOfResources);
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
    TDibSection(const TDibSection&) = delete;
    TDibSection& operator=(const TDibSection&) = delete;

    // 0x00RRGGBB, rows top-down, Pitch = Width: a 32-bit DIB's rows need no padding.
    const TSurface& Surface() const { return surface_; }
    // Every pixel Colour.
    void Fill(std::uint32_t Colour) const
    {
        for (int y = 0; y < surface_.Height; ++y)
            std::fill(surface_.Row(y), surface_.Row(y) + surface_.Width, Colour);
    }
    // A colour that nothing paints: a target filled with it first shows what a painting leaves.
    static constexpr std::uint32_t Untouched = 0x00123456;
    HDC DC() const { return dc_.get(); }

private:
    TBitmapHandle bitmap_;
    TMemoryDC dc_;
    TSelection previous_; // put back before the bitmap and the DC go
    TSurface surface_;
};
