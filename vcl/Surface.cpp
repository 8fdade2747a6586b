// Pixels on the heap: the size checked against MaxBytes before anything is allocated.
#include "Surface.h"

#include "Consts.h"
#include "SysUtils.h"

#include <cstdlib>

void TPixelBuffer::CheckSize(int width, int height)
{
    if (width < 0 || height < 0)
        throw EOutOfResources(Consts::SOutOfResources);
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    // size_t is 32 bits on i686: test against the limit before multiplying further.
    if (w != 0 && h > MaxBytes / sizeof(TPixel) / w)
        throw EOutOfResources(Consts::SOutOfResources);
}

TPixelBuffer TPixelBuffer::Allocate(int width, int height)
{
    CheckSize(width, height);
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    TPixelBuffer buffer;
    if (w * h != 0) {
        const std::size_t count = w * h;
        buffer.bits_.reset(static_cast<TPixel*>(std::malloc(count * sizeof(TPixel))));
        if (!buffer.bits_)
            throw EOutOfResources(Consts::SOutOfResources);
    }
    buffer.width_ = width;
    buffer.height_ = height;
    return buffer;
}
