// The pixel surface that the BMP decoder fills, the canvas draws on and the window paints with one
// BitBlt: 32 bits a pixel, 0x00RRGGBB (blue in the lowest byte, the layout of a 32-bit DIB), rows
// top-down. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using TPixel = std::uint32_t;

// A view of pixels owned elsewhere.
struct TSurface {
    TPixel* Bits = nullptr; // the top-left pixel; null when Width or Height is 0
    int Width = 0;
    int Height = 0;           // rows, top-down
    std::ptrdiff_t Pitch = 0; // pixels from the start of one row to the start of the next

    TPixel* Row(int y) const { return Bits + y * Pitch; }
};

// Pixels on the heap, Width × Height with Pitch = Width.
class TPixelBuffer {
public:
    TPixelBuffer() = default;

    // Raises EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません" when width × height × 4 does not fit in
    // MaxBytes or the memory cannot be had. Both sizes must be 0 or more; the pixels are not
    // initialised.
    static TPixelBuffer Allocate(int width, int height);
    // The same with every pixel black (0). The zeros come from the system's fresh pages, so a
    // large buffer costs neither the time to clear it nor memory for the parts never written.
    static TPixelBuffer AllocateBlack(int width, int height);
    // What Allocate refuses before it asks for memory: EOutOfResources when width × height × 4
    // does not fit in MaxBytes. Both sizes must be 0 or more.
    static void CheckSize(int width, int height);

    // The largest buffer Allocate makes: 256 MiB, 67 million pixels (8192 × 8192), several times
    // the largest screen. A 32-bit process has about 2 GiB of address space, and a wallpaper's
    // file bytes, its picture and the screen's surface must fit in it side by side.
    static constexpr std::size_t MaxBytes = std::size_t(256) << 20;

    TSurface View() const { return {bits_.get(), width_, height_, width_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

private:
    static TPixelBuffer Make(int width, int height, bool black);

    struct Free {
        void operator()(TPixel* p) const { std::free(p); }
    };
    std::unique_ptr<TPixel, Free> bits_;
    int width_ = 0;
    int height_ = 0;
};
