// Arbitrary bytes as a wallpaper file: they decode or fail with one of the class library's
// exceptions, and a picture that results is composed centred and tiled onto a small drawing whose
// odd size cuts copies off at every edge. The headers alone must refuse what decoding the whole
// file refuses, as the decoder refuses a file before it reads the rest; the file read as a
// stream, in chunks of a size that the input chooses, must give exactly what the bytes in memory
// give, picture and fault alike; and the drawing rendered must show, pixel by pixel, what a plain
// reference works out for each pixel of the screen from the picture and its placement. One picture
// at a time is alive, so that the largest the decoder makes stays within the fuzzer's memory limit.
#include "BmpDecoder.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "WallpaperPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace {

enum class TResult { Decodes, ReadError, InvalidGraphic, OutOfResources };

struct TOutcome {
    TResult Result = TResult::Decodes;
    std::optional<TBmpFault> Fault;
    bool operator==(const TOutcome& o) const { return Result == o.Result && Fault == o.Fault; }
    bool operator!=(const TOutcome& o) const { return !(*this == o); }
};

template <class Read>
TOutcome OutcomeOf(Read read)
{
    try {
        read();
        return {};
    } catch (const EReadError&) {
        return {TResult::ReadError, {}};
    } catch (const EInvalidBitmap& e) {
        return {TResult::InvalidGraphic, e.Fault()};
    } catch (const EInvalidGraphic&) {
        return {TResult::InvalidGraphic, {}};
    } catch (const EOutOfResources&) {
        return {TResult::OutOfResources, {}};
    }
}

// What the comparison of two decodes looks at, so that the first picture is gone before the second
// is made: two pictures at the decoder's ceiling (256 MiB each, from an RLE file of 558 KB) would
// pass the fuzzer's memory limit of 512 MB, where one stays within it. The sizes, the length of
// the packed DIB and a 64-bit hash of all its bytes, header, table and rows.
struct TDigest {
    std::int32_t Width = 0, Height = 0;
    std::size_t Bytes = 0; // 0 for no picture
    std::uint64_t Hash = 0;
    bool operator==(const TDigest& o) const
    {
        return Width == o.Width && Height == o.Height && Bytes == o.Bytes && Hash == o.Hash;
    }
    bool operator!=(const TDigest& o) const { return !(*this == o); }
};

// The bytes, 8 at a time, through the round of XXH64: 32 bytes at a time into four lanes, which
// keep the multiplier busy, then the lanes and the last words one after another into one value,
// and XXH64's final mix. The round is a bijection of the word for a given state and of the state
// for a given word, and the final mix a bijection too, so two blocks of one length that differ
// only inside one aligned 8-byte word (a wrong byte, a wrong 32-bit pixel) never share a hash; any
// other difference does with a chance of about 2^-64, as with any well-mixed 64-bit hash: at a
// thousand comparisons a second, once in hundreds of millions of years. The sizes beside it are
// compared exactly.
//
// It reads only the picture's own block, of the length the picture gives, so it is left out of the
// sanitizers' checks and of the coverage that guides the fuzzer, which would not guide it anyway:
// the trace of its comparison and the check of its load on each word took most of the time of a
// large picture. Nothing is called in the loops, as a function with the checks would not be
// inlined into one without them.
__attribute__((no_sanitize("address", "undefined", "coverage"))) std::uint64_t
HashOf(const std::uint8_t* p, std::size_t n)
{
    constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87u, prime2 = 0xC2B2AE3D27D4EB4Fu;
    constexpr std::uint64_t prime3 = 0x165667B19E3779F9u;
    std::uint64_t lanes[4] = {prime1 + prime2, prime2, 0, 0 - prime1};
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p + i, 32);
        for (std::size_t k = 0; k < 4; ++k) {
            const std::uint64_t v = lanes[k] + words[k] * prime2;
            lanes[k] = (v << 31 | v >> 33) * prime1;
        }
    }
    // The lanes, the words left, and the bytes left as one word padded with zeros.
    std::uint64_t words[8] = {lanes[0], lanes[1], lanes[2], lanes[3], 0, 0, 0, 0};
    std::memcpy(words + 4, p + i, n - i);
    std::uint64_t h = prime3 ^ n;
    for (std::size_t k = 0; k < 4 + (n - i + 7) / 8; ++k) {
        const std::uint64_t v = h + words[k] * prime2;
        h = (v << 31 | v >> 33) * prime1;
    }
    h ^= h >> 33;
    h *= prime2;
    h ^= h >> 29;
    h *= prime3;
    return h ^ (h >> 32);
}

TDigest DigestOf(std::int32_t width, std::int32_t height, const TPixmap* picture)
{
    TDigest digest{width, height};
    if (picture) {
        digest.Bytes = std::size_t(picture->Bits() - picture->Dib()) +
                       picture->Stride() * std::size_t(picture->Height());
        digest.Hash = HashOf(picture->Dib(), digest.Bytes);
    }
    return digest;
}

// The chunks that the streamed read is given, chosen by the input's last byte: one byte, a prime,
// one row of the decoded picture, 64 KiB; and the stream's buffer, the smallest or the usual. One
// byte at a time only for a file under 4 KiB, where reads end at every byte of every structure of
// the file: for the long files it took nearly half of the fuzzer's time. They are given 61 bytes
// instead, odd and far below a colour table, so that their reads still end inside them.
struct TChunking {
    std::size_t Chunk, Capacity;
};

TChunking ChunkingOf(const std::uint8_t* data, std::size_t size, std::size_t stride)
{
    const unsigned choice = size ? data[size - 1] : 0;
    const std::size_t small = size < 4096 ? 1 : 61;
    const std::size_t chunks[] = {small, 4099, std::max<std::size_t>(stride, 1), 65536};
    return {chunks[choice % 4], choice & 4 ? TBmpStream::MinCapacity : TBmpStream::DefaultCapacity};
}

// What the screen must show of the picture laid out as the desktop lays it out, worked out plainly
// for each pixel: one copy centred over the desktop colour (the halving rounds toward zero), or
// copies repeated from the top-left corner; a picture with no columns or no rows tiled shows the
// desktop colour. The reference for the drawing's records and their pixels.
TPixel Expected(const TBitmap& bitmap, TWallpaperPlacement placement, int W, int H, int x, int y)
{
    const TPixmap* picture = bitmap.Picture().get();
    const int w = bitmap.Width(), h = bitmap.Height() < 0 ? -bitmap.Height() : bitmap.Height();
    const TPixel desktop = ColorToPixel(clBackground);
    if (placement == wpTile)
        return picture ? picture->At(x % w, y % h) : desktop;
    const long long px = (long long)x - (W - w) / 2, py = (long long)y - (H - h) / 2;
    const bool onPicture = picture && px >= 0 && px < w && py >= 0 && py < h;
    return onPicture ? picture->At(int(px), int(py)) : desktop;
}

// The picture composed centred and tiled as a drawing: it shows what the plain reference gives.
void CheckComposition(const TBitmap& bitmap)
{
    constexpr int W = 97, H = 61;
    static TPixelBuffer drawn = TPixelBuffer::Allocate(W, H);
    const TSurface d = drawn.View();
    for (const TWallpaperPlacement placement : {wpCentre, wpTile}) {
        TDrawing drawing(W, H);
        TCanvas canvas(drawing);
        ComposeWallpaper(&canvas, W, H, &bitmap, bitmap.Width(), bitmap.Height(), placement);
        drawing.Render(d);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (d.Row(y)[x] != Expected(bitmap, placement, W, H, x, y))
                    __builtin_trap();
    }
}

} // namespace

// AddressSanitizer keeps freed memory aside for a while to catch its later use, by default up to
// 256 MB: after a picture near the decoder's limit of 256 MiB, the next one would bring the
// process near libFuzzer's memory limit of 512 MB without leaking anything. A smaller quarantine
// still holds everything freed in the last few runs. What it holds stays in the process beside
// the largest picture (256 MiB and its shadow, 288 MiB): with 64 MB, long runs peaked at 408 to
// 446 MB, with 16 MB at 383 to 386 MB.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The headers alone: a source that ends after them, with the file's length.
    const std::size_t headSize = std::min(size, BmpHeadBytes);
    const TOutcome headers = OutcomeOf([&] {
        TMemorySource head(data, headSize);
        DecodeBmp(head, size);
    });

    TDigest inMemory;
    std::size_t stride = 0;
    {
        TBitmap bitmap;
        const TOutcome decoded = OutcomeOf([&] { bitmap.LoadFromBytes(data, size); });
        // The same refusal from the headers; a file that decodes is read on past them, and finds
        // the rest missing. Memory that cannot be had is no reason here: libFuzzer stops at an
        // allocation above its limit before the allocator could fail.
        const bool readsOn = decoded.Result == TResult::Decodes && size > headSize;
        if (headers != (readsOn ? TOutcome{TResult::ReadError, {}} : decoded))
            __builtin_trap();
        if (decoded.Result != TResult::Decodes)
            return 0;
        CheckComposition(bitmap);
        inMemory = DigestOf(bitmap.Width(), bitmap.Height(), bitmap.Picture().get());
        stride = bitmap.Picture() ? bitmap.Picture()->Stride() : 0;
    } // the picture is freed here, before the streamed one is made

    const TChunking chunking = ChunkingOf(data, size, stride);
    TBmpImage streamed;
    const TOutcome read = OutcomeOf([&] {
        TMemorySource source(data, size, chunking.Chunk);
        streamed = DecodeBmp(source, size, chunking.Capacity);
    });
    // The bytes in memory decoded without a fault: so must the stream, to the same picture.
    if (read != TOutcome{} ||
        DigestOf(streamed.Width, streamed.Height, streamed.Pixels.get()) != inMemory)
        __builtin_trap();
    return 0;
}
