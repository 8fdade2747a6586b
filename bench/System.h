// What the benchmarks take from the system: the screen-sized surface that the composition
// benchmarks draw on, and pages never touched before. The surface is, on Windows, a 32-bit
// top-down DIB section, as the cover window's picture is, and elsewhere pixels on the heap; each of
// its pages is touched once when it is made, so that no benchmark pays for the first touch of its
// memory.
#pragma once

#include "Surface.h"

#include <cstddef>
#include <memory>

namespace bench {

class TTarget {
public:
    virtual ~TTarget() = default;
    virtual TSurface Surface() const = 0;
};

std::unique_ptr<TTarget> MakeTarget(int width, int height);

// Memory straight from the system (mmap, VirtualAlloc), as a heap gets its large blocks: every
// page is new and is faulted in, and zeroed, at its first touch. Null when it cannot be had.
void* AllocatePages(std::size_t size);
void FreePages(void* block, std::size_t size);

} // namespace bench
