// A pixel surface: 32 bits a pixel, 0x00RRGGBB (blue in the lowest byte, the layout of a 32-bit
// DIB), rows top-down. A canvas draws on one at once, and a drawing's pixels are made on one where
// something reads them. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using TPixel = std::uint32_t;

// The pixel of the channels' values, each 0-255.
constexpr TPixel Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (r << 16) | (g << 8) | b;
}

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
    // What Allocate refuses before it asks for memory: EOutOfResources when width × height × 4
    // does not fit in MaxBytes. Both sizes must be 0 or more.
    static void CheckSize(int width, int height);

    // The largest buffer Allocate makes, and the ceiling of every picture counted at 32 bits a
    // pixel: 256 MiB, 67 million pixels (8192 × 8192), several times the largest screen, and a
    // block that a 32-bit process can still find room for in one piece.
    static constexpr std::size_t MaxBytes = std::size_t(256) << 20;

    TSurface View() const { return {bits_.get(), width_, height_, width_}; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

private:
    struct Free {
        void operator()(TPixel* p) const { std::free(p); }
    };
    std::unique_ptr<TPixel, Free> bits_;
    int width_ = 0;
    int height_ = 0;
};
