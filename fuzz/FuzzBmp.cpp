// Arbitrary bytes as a wallpaper file: they decode or fail with one of the class library's
// exceptions, and a picture that results is composed centred and tiled onto a small surface whose
// odd size cuts copies off at every edge. The headers alone must refuse what decoding the whole
// file refuses, as the file reader refuses a file before it reads the rest.
#include "BmpDecoder.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "WallpaperPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

enum class TResult { Decodes, ReadError, InvalidGraphic, OutOfResources };

template <class Read>
TResult ResultOf(Read read)
{
    try {
        read();
        return TResult::Decodes;
    } catch (const EReadError&) {
        return TResult::ReadError;
    } catch (const EInvalidGraphic&) {
        return TResult::InvalidGraphic;
    } catch (const EOutOfResources&) {
        return TResult::OutOfResources;
    }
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
    const TResult layout = ResultOf([&] { ReadBmpLayout(head.get(), size); });

    TBitmap bitmap;
    const TResult decoded = ResultOf([&] { bitmap.LoadFromBytes(data, size); });
    // Memory that cannot be had is no reason here: libFuzzer stops at an allocation above its
    // limit before the allocator could fail.
    if (decoded != layout)
        __builtin_trap();
    if (decoded != TResult::Decodes)
        return 0;

    static TPixelBuffer surface = TPixelBuffer::Allocate(97, 61);
    for (const TWallpaperPlacement placement : {wpCentre, wpTile}) {
        TCanvas canvas(surface.View());
        ComposeWallpaper(&canvas, 97, 61, &bitmap, bitmap.Width(), bitmap.Height(), placement);
    }
    return 0;
}
