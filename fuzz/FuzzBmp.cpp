// Arbitrary bytes as a wallpaper file: they decode or fail with one of the class library's
// exceptions, and a picture that results is composed centred and tiled onto a small surface whose
// odd size cuts copies off at every edge.
#include "Graphics.h"
#include "SysUtils.h"
#include "WallpaperPicture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(data, size);
    } catch (const Exception&) {
        return 0;
    }

    static TPixelBuffer surface = TPixelBuffer::Allocate(97, 61);
    for (const TWallpaperPlacement placement : {wpCentre, wpTile}) {
        TCanvas canvas(surface.View());
        ComposeWallpaper(&canvas, 97, 61, &bitmap, bitmap.Width(), bitmap.Height(), placement);
    }
    return 0;
}
