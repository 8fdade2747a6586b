// What the benchmarks take from Windows: a surface as a DIB section, pages from VirtualAlloc.
#include "System.h"

#include "DibSection_win.h"

#include <windows.h>

#include <algorithm>

namespace bench {

namespace {

class TDibTarget : public TTarget {
public:
    TDibTarget(int width, int height) : picture_(width, height)
    {
        const TSurface& s = picture_.Surface();
        std::fill(s.Bits, s.Bits + std::size_t(s.Width) * s.Height, TPixel(0xFFFFFF));
    }
    TSurface Surface() const override { return picture_.Surface(); }

private:
    TDibSection picture_; // the cover window's kind of picture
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

void FreePages(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }

} // namespace bench
