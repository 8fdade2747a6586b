// Arbitrary bytes as a wallpaper file: they decode or fail with one of the class library's
// exceptions, and a picture that results is composed centred and tiled onto a small surface whose
// odd size cuts copies off at every edge. The headers alone must refuse what decoding the whole
// file refuses, as the file reader refuses a file before it reads the rest; the file read as a
// stream, in chunks of a size that the input chooses, must give exactly what the bytes in memory
// give, picture and fault alike; and the composition kept as a drawing must show exactly what the
// composition drawn at once on a surface shows.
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

// Whether two decoded pictures are the same: sizes, and every byte of the packed DIB, header,
// table and rows.
bool Same(const TBmpImage& a, const TBitmap& b)
{
    if (a.Width != b.Width() || a.Height != b.Height() || !a.Pixels != !b.Picture())
        return false;
    if (!a.Pixels)
        return true;
    const TPixmap &p = *a.Pixels, &q = *b.Picture();
    const std::size_t bytes =
        std::size_t(p.Bits() - p.Dib()) + p.Stride() * std::size_t(p.Height());
    const std::size_t other =
        std::size_t(q.Bits() - q.Dib()) + q.Stride() * std::size_t(q.Height());
    return bytes == other && std::memcmp(p.Dib(), q.Dib(), bytes) == 0;
}

// The chunks that the streamed read is given, chosen by the input's last byte: one byte, a prime,
// one row of the picture, 64 KiB; and the stream's buffer, the smallest or the usual.
struct TChunking {
    std::size_t Chunk, Capacity;
};

TChunking ChunkingOf(const std::uint8_t* data, std::size_t size, std::size_t stride)
{
    const unsigned choice = size ? data[size - 1] : 0;
    const std::size_t chunks[] = {1, 4099, std::max<std::size_t>(stride, 1), 65536};
    return {chunks[choice % 4], choice & 4 ? TBmpStream::MinCapacity : TBmpStream::DefaultCapacity};
}

} // namespace

// AddressSanitizer keeps freed memory aside for a while to catch its later use, by default up to
// 256 MB: after a picture near the decoder's limit of 256 MiB, the next one would bring the
// process near libFuzzer's memory limit of 512 MB without leaking anything. A smaller quarantine
// still holds everything freed in the last few runs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The headers in a buffer of their own, so that a read past them is seen.
    const std::size_t headSize = std::min(size, BmpHeadBytes);
    const std::unique_ptr<std::uint8_t[]> head(new std::uint8_t[headSize]);
    std::memcpy(head.get(), data, headSize);
    TBmpLayout layout;
    const TOutcome headers = OutcomeOf([&] { layout = ReadBmpLayout(head.get(), size); });

    TBitmap bitmap;
    const TOutcome decoded = OutcomeOf([&] { bitmap.LoadFromBytes(data, size); });
    // Memory that cannot be had is no reason here: libFuzzer stops at an allocation above its
    // limit before the allocator could fail.
    if (decoded != headers)
        __builtin_trap();
    if (decoded.Result != TResult::Decodes)
        return 0;

    const TChunking chunking = ChunkingOf(data, size, layout.Stride);
    {
        TBmpImage streamed;
        const TOutcome read = OutcomeOf([&] {
            TMemorySource rest(data + headSize, size - headSize, chunking.Chunk);
            TBmpStream stream(rest, size, head.get(), headSize, chunking.Capacity);
            streamed = DecodeBmp(layout, stream);
        });
        if (read != decoded || !Same(streamed, bitmap))
            __builtin_trap();
    }

    static TPixelBuffer surface = TPixelBuffer::Allocate(97, 61);
    static TPixelBuffer drawn = TPixelBuffer::Allocate(97, 61);
    const TSurface s = surface.View(), d = drawn.View();
    for (const TWallpaperPlacement placement : {wpCentre, wpTile}) {
        std::fill(s.Bits, s.Bits + std::size_t(97) * 61, 0x00FFFFFFu);
        TCanvas canvas(s);
        ComposeWallpaper(&canvas, 97, 61, &bitmap, bitmap.Width(), bitmap.Height(), placement);
        TDrawing drawing(97, 61);
        TCanvas recording(drawing);
        ComposeWallpaper(&recording, 97, 61, &bitmap, bitmap.Width(), bitmap.Height(), placement);
        drawing.Render(d);
        if (!std::equal(s.Bits, s.Bits + std::size_t(97) * 61, d.Bits))
            __builtin_trap();
    }
    return 0;
}
