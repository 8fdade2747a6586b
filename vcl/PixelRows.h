// The row primitives beneath the canvas: rows of pixels set to one value, and rows copied, each in
// the fastest way for the processor the build is for. The build picks the implementation:
// PixelRows_i686.cpp for a 32-bit x86 processor, PixelRows.cpp for every other.
#pragma once

#include "Surface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace PixelRows {

// Pixels written over at least this many bytes go around the processor's caches where the build
// can send them straight to memory: that much is more than the caches hold, so nothing written
// there would stay in them anyway.
inline constexpr std::uint64_t CacheBypassBytes = std::uint64_t(16) << 20;

// Rows of up to this many pixels are copied in place, where the canvas calls the copy: tiling a
// small picture copies tens of thousands of them for a screen, and a call for each row would cost
// more than the copy.
inline constexpr int ShortRow = 32;

// Whether pixels written over a region of this many bytes should bypass the cache: when the region
// is at least CacheBypassBytes and the processor can write around the cache. Always false where
// the build has no such way.
bool ShouldBypassCache(std::uint64_t regionBytes);

// Sets columns pixels of each of rows rows, pitch pixels apart, to value. A fill of a region that
// should bypass the cache does; a smaller one leaves what it wrote in the cache, for a picture
// drawn over it to find there.
void FillRows(TPixel* to, std::ptrdiff_t pitch, std::size_t columns, int rows, TPixel value);

// Copies rows of more than ShortRow pixels onto a surface of surfaceBytes bytes. Onto a surface
// whose writes should bypass the cache they do: drawn on row after row, it leaves the cache anyway.
void CopyLongRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from, std::ptrdiff_t fromPitch,
                  std::size_t columns, int rows, std::uint64_t surfaceBytes);

// Copies rows of columns pixels onto a surface of surfaceBytes bytes; the pitches are in pixels.
// Short rows are copied here, four pixels at a time, longer ones by CopyLongRows.
inline void CopyRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from,
                     std::ptrdiff_t fromPitch, int columns, int rows, std::uint64_t surfaceBytes)
{
    if (columns > ShortRow) {
        CopyLongRows(to, toPitch, from, fromPitch, std::size_t(columns), rows, surfaceBytes);
        return;
    }
    for (; rows > 0; --rows, from += fromPitch, to += toPitch) {
        int x = 0;
        for (; x + 4 <= columns; x += 4)
            std::memcpy(to + x, from + x, 4 * sizeof(TPixel)); // a fixed size: moves, no call
        for (; x < columns; ++x)
            to[x] = from[x];
    }
}

// The bytes of a surface's pixels, whatever its pitch, in 64-bit arithmetic.
inline std::uint64_t SurfaceBytes(const TSurface& s)
{
    return std::uint64_t(s.Width) * std::uint64_t(s.Height) * sizeof(TPixel);
}

} // namespace PixelRows
