// What the benchmarks take from the system, natively: a surface on the heap, pages from mmap.
#include "System.h"

#include <sys/mman.h>

#include <algorithm>

namespace bench {

namespace {

class THeapTarget : public TTarget {
public:
    THeapTarget(int width, int height) : pixels_(TPixelBuffer::Allocate(width, height))
    {
        const TSurface s = pixels_.View();
        std::fill(s.Bits, s.Bits + std::size_t(s.Width) * s.Height, TPixel(0xFFFFFF));
    }
    TSurface Surface() const override { return pixels_.View(); }

private:
    TPixelBuffer pixels_;
};

} // namespace

std::unique_ptr<TTarget> MakeTarget(int width, int height)
{
    return std::make_unique<THeapTarget>(width, height);
}

void* AllocatePages(std::size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void FreePages(void* block, std::size_t size) { munmap(block, size); }

} // namespace bench
