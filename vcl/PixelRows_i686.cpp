// The row primitives for a 32-bit x86 processor: the string instructions, and SSE2's streaming
// stores over regions larger than the caches when the processor has SSE2.
#include "PixelRows.h"

#if !defined(__i386__) || !defined(__GNUC__)
#error "PixelRows_i686.cpp is for a 32-bit x86 target of GCC or Clang; PixelRows.cpp is for others"
#endif

#include <emmintrin.h>

namespace PixelRows {

namespace {

// The string instructions write whole cache lines without reading them first: nearly twice the
// speed of a loop of 32-bit stores, and faster than the C runtime's memset and memcpy.
void FillRow(TPixel* to, std::size_t count, TPixel value)
{
    asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(value) : "memory");
}

void CopyRow(TPixel* to, const TPixel* from, std::size_t count)
{
    asm volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
}

// SSE2's streaming stores send whole lines straight to memory, about half again as fast as the
// string instructions. The build assumes only an i686, so the processor is asked for SSE2 first.
bool HasSse2()
{
    static const bool sse2 = __builtin_cpu_supports("sse2");
    return sse2;
}

[[gnu::target("sse2")]] void StreamRow(TPixel* to, std::size_t count, TPixel value)
{
    for (; count != 0 && (reinterpret_cast<std::uintptr_t>(to) & 15) != 0; --count)
        *to++ = value;
    const __m128i four = _mm_set1_epi32(int(value));
    for (; count >= 4; count -= 4, to += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), four);
    for (; count != 0; --count)
        *to++ = value;
}

[[gnu::target("sse2")]] void StreamCopyRow(TPixel* to, const TPixel* from, std::size_t count)
{
    for (; count != 0 && (reinterpret_cast<std::uintptr_t>(to) & 15) != 0; --count)
        *to++ = *from++;
    for (; count >= 4; count -= 4, to += 4, from += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    for (; count != 0; --count)
        *to++ = *from++;
}

// Streaming stores are not ordered with the others: the fence makes them all seen before any
// later store.
[[gnu::target("sse2")]] void EndStreaming() { _mm_sfence(); }

} // namespace

bool ShouldBypassCache(std::uint64_t regionBytes)
{
    return regionBytes >= CacheBypassBytes && HasSse2();
}

void FillRows(TPixel* to, std::ptrdiff_t pitch, std::size_t columns, int rows, TPixel value)
{
    if (ShouldBypassCache(std::uint64_t(columns) * std::uint64_t(rows) * sizeof(TPixel))) {
        for (; rows > 0; --rows, to += pitch)
            StreamRow(to, columns, value);
        EndStreaming();
        return;
    }
    for (; rows > 0; --rows, to += pitch)
        FillRow(to, columns, value);
}

void CopyLongRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from, std::ptrdiff_t fromPitch,
                  std::size_t columns, int rows, std::uint64_t surfaceBytes)
{
    if (ShouldBypassCache(surfaceBytes)) {
        for (; rows > 0; --rows, from += fromPitch, to += toPitch)
            StreamCopyRow(to, from, columns);
        EndStreaming();
        return;
    }
    for (; rows > 0; --rows, from += fromPitch, to += toPitch)
        CopyRow(to, from, columns);
}

} // namespace PixelRows
