#include "System.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {

class TDibTarget : public TTarget {
public:
    TDibTarget(int width, int height) : width_(width), height_(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top down, as TSurface
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap_)
            throw std::runtime_error("CreateDIBSection failed");
        bits_ = static_cast<TPixel*>(bits);
        std::fill(bits_, bits_ + std::size_t(width) * height, TPixel(0xFFFFFF));
    }
    ~TDibTarget() override { DeleteObject(bitmap_); }
    TSurface Surface() const override { return {bits_, width_, height_, width_}; }

private:
    HBITMAP bitmap_ = nullptr;
    TPixel* bits_ = nullptr;
    int width_, height_;
};

} // namespace

std::unique_ptr<TTarget> MakeTarget(int width, int height)
{
    return std::make_unique<TDibTarget>(width, height);
}

void* AllocatePages(std::size_t size)
{
    return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreePages(void* block, std::size_t)
{
    VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace bench
