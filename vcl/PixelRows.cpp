// The row primitives in portable C++, for every processor but a 32-bit x86 one: the compiler's own
// fill and the C library's memcpy are as fast as anything written by hand there.
#include "PixelRows.h"

#include <algorithm>
#include <cstring>

namespace PixelRows {

// Portable code has no way to write around the cache.
bool ShouldBypassCache(std::uint64_t) { return false; }

void FillRows(TPixel* to, std::ptrdiff_t pitch, std::size_t columns, int rows, TPixel value)
{
    for (; rows > 0; --rows, to += pitch)
        std::fill(to, to + columns, value);
}

void CopyLongRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from, std::ptrdiff_t fromPitch,
                  std::size_t columns, int rows, std::uint64_t)
{
    for (; rows > 0; --rows, from += fromPitch, to += toPitch)
        std::memcpy(to, from, columns * sizeof(TPixel));
}

} // namespace PixelRows
