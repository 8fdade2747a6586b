#include "Graphics.h"

#include "Consts.h"
#include "Platform.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#if defined(__i386__) && defined(__GNUC__)
#include <emmintrin.h>
#endif

std::uint32_t ColorToRGB(TColor color)
{
    const std::uint32_t value = std::uint32_t(color);
    return (value & 0x80000000u) ? Platform::SystemColor(int(value & 0xFF)) : (value & 0x00FFFFFFu);
}

TPixel ColorToPixel(TColor color)
{
    // COLORREF is 0x00BBGGRR; the surface is 0x00RRGGBB.
    const std::uint32_t ref = ColorToRGB(color);
    return ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
}

void TBitmap::LoadFromFile(const std::string& FileName)
{
    // The headers first, and from them and the file's length whatever the decoder would refuse:
    // a picture too large to make is refused before memory for the file is asked for and the rest
    // of it read.
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    TBmpLayout layout;
    {
        Platform::TFileReader file(FileName);
        const std::uint64_t length = file.Size();
        std::uint8_t head[BmpHeadBytes];
        const std::size_t fileHeader =
            std::size_t(std::min<std::uint64_t>(length, BmpFileHeaderBytes));
        file.Read(head, fileHeader);
        if (CheckBmpFileHeader(head, length)) {
            if (length > Platform::MaxFileBytes)
                throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
            size = std::size_t(length);
            const std::size_t headSize = std::min(size, BmpHeadBytes);
            file.Read(head + fileHeader, headSize - fileHeader);
            layout = ReadBmpLayout(head, size);
            // Not cleared first: the read sets every byte, and clearing would touch each page of a
            // large file twice.
            bytes.reset(new (std::nothrow) std::uint8_t[size]);
            if (!bytes)
                throw EStreamError(TFixedMessage{Consts::SMemoryStreamError});
            std::memcpy(bytes.get(), head, headSize);
            file.Read(bytes.get() + headSize, size - headSize);
        }
    } // the file is closed here; its bytes are freed as soon as the picture is decoded
    Assign(DecodeBmp(layout, bytes.get(), size));
}

void TBitmap::LoadFromBytes(const std::uint8_t* data, std::size_t size)
{
    Assign(DecodeBmp(data, size));
}

void TBitmap::Assign(TBmpImage image)
{
    width_ = image.Width;
    height_ = image.Height;
    pixels_ = std::move(image.Pixels);
}

namespace {

// A row of pixels set to one value, and a row copied. On a 32-bit x86 build they are the
// processor's string instructions, which write whole cache lines without reading them first:
// nearly twice the speed of a loop of 32-bit stores, and faster than the C runtime's memset and
// memcpy there. Elsewhere the compiler's own fill and the C library's memcpy are as fast.
void FillPixels(TPixel* to, std::size_t count, TPixel value)
{
#if defined(__i386__) && defined(__GNUC__)
    asm volatile("rep stosl" : "+D"(to), "+c"(count) : "a"(value) : "memory");
#else
    std::fill(to, to + count, value);
#endif
}

#if defined(__i386__) && defined(__GNUC__)
// Pixels written over more memory than the processor's caches hold gain nothing from passing
// through them: SSE2's streaming stores send whole lines straight to memory, about half again as
// fast as the string instructions. Only a fill that large, or a copy onto a surface that large,
// takes this way, so that a picture drawn over a smaller fill finds it still in the cache. SSE2 is
// asked of the processor first, as the build assumes only an i686.
constexpr std::uint64_t StreamingBytes = std::uint64_t(16) << 20;

bool CanStream()
{
    static const bool sse2 = __builtin_cpu_supports("sse2");
    return sse2;
}

[[gnu::target("sse2")]] void StreamPixels(TPixel* to, std::size_t count, TPixel value)
{
    for (; count != 0 && (reinterpret_cast<std::uintptr_t>(to) & 15) != 0; --count)
        *to++ = value;
    const __m128i four = _mm_set1_epi32(int(value));
    for (; count >= 4; count -= 4, to += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), four);
    for (; count != 0; --count)
        *to++ = value;
}

[[gnu::target("sse2")]] void StreamCopy(TPixel* to, const TPixel* from, std::size_t count)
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
[[gnu::target("sse2")]] void EndStreaming()
{
    _mm_sfence();
}
#endif

void CopyPixels(TPixel* to, const TPixel* from, std::size_t count)
{
#if defined(__i386__) && defined(__GNUC__)
    asm volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
#else
    std::memcpy(to, from, count * sizeof(TPixel));
#endif
}

// The part of the rectangle (x, y, x + w, y + h) that lies on a surface of width × height, in
// 64-bit arithmetic so that no position can overflow. Empty when nothing lies on it.
struct TClip {
    int Left, Top, Right, Bottom;
    bool Empty() const { return Left >= Right || Top >= Bottom; }
};

TClip ClipTo(const TSurface& s, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h)
{
    return {int(std::max<std::int64_t>(x, 0)), int(std::max<std::int64_t>(y, 0)),
            int(std::min<std::int64_t>(x + w, s.Width)),
            int(std::min<std::int64_t>(y + h, s.Height))};
}

} // namespace

void TCanvas::FillRect(const TRect& Rect)
{
    if (brush_.Style == bsClear)
        return;
    const TClip c = ClipTo(target_, Rect.Left, Rect.Top, std::int64_t(Rect.Right) - Rect.Left,
                           std::int64_t(Rect.Bottom) - Rect.Top);
    if (c.Empty())
        return;
    const TPixel pixel = ColorToPixel(brush_.Color);
    const std::size_t columns = std::size_t(c.Right - c.Left);
#if defined(__i386__) && defined(__GNUC__)
    if (std::uint64_t(columns) * (c.Bottom - c.Top) * sizeof(TPixel) >= StreamingBytes &&
        CanStream()) {
        for (int y = c.Top; y < c.Bottom; ++y)
            StreamPixels(target_.Row(y) + c.Left, columns, pixel);
        EndStreaming();
        return;
    }
#endif
    for (int y = c.Top; y < c.Bottom; ++y)
        FillPixels(target_.Row(y) + c.Left, columns, pixel);
}

namespace {

// Whether what is drawn on the surface goes around the cache: a surface larger than the caches
// leaves them anyway as it is drawn, row after row.
bool StreamTo(const TSurface& s)
{
#if defined(__i386__) && defined(__GNUC__)
    return std::uint64_t(s.Width) * s.Height * sizeof(TPixel) >= StreamingBytes && CanStream();
#else
    (void)s;
    return false;
#endif
}

// Copies rows of columns pixels. Tiling a small picture makes a call of Draw for each copy, tens
// of thousands of them for a screen: rows of a few pixels are copied in place, four pixels at a
// time, rather than through a call for each row, which would cost more than the copy.
void CopyRows(TPixel* to, std::ptrdiff_t toPitch, const TPixel* from, std::ptrdiff_t fromPitch,
              int columns, int rows, bool stream)
{
    constexpr int Short = 32;
#if defined(__i386__) && defined(__GNUC__)
    if (columns > Short && stream) {
        for (; rows > 0; --rows, from += fromPitch, to += toPitch)
            StreamCopy(to, from, std::size_t(columns));
        EndStreaming();
        return;
    }
#else
    (void)stream;
#endif
    if (columns > Short) {
        for (; rows > 0; --rows, from += fromPitch, to += toPitch)
            CopyPixels(to, from, std::size_t(columns));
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

} // namespace

void TCanvas::DrawClipped(int X, int Y, const TBitmap* Graphic)
{
    const TSurface source = Graphic->Pixels();
    const TClip c = ClipTo(target_, X, Y, source.Width, source.Height);
    if (c.Empty())
        return;
    CopyRows(target_.Row(c.Top) + c.Left, target_.Pitch, source.Row(c.Top - Y) + (c.Left - X),
             source.Pitch, c.Right - c.Left, c.Bottom - c.Top, StreamTo(target_));
}
