// Colours, brushes, bitmaps and the canvas that draws them onto a pixel surface. Portable.
#pragma once

#include "BmpDecoder.h"
#include "Surface.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

// 0x00BBGGRR, or, with the top bit set, a system colour named by its low byte.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBackground = TColor(0x80000001); // COLOR_BACKGROUND: the desktop
inline constexpr TColor clBtnFace = TColor(0x8000000F);    // COLOR_BTNFACE

// The colour as a COLORREF (0x00BBGGRR), and as a pixel of the surface; a system colour is looked
// up at the moment of the call.
std::uint32_t ColorToRGB(TColor color);
TPixel ColorToPixel(TColor color);

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0; // covers Left <= x < Right, Top <= y < Bottom
};

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// A picture read from a BMP file. A new bitmap is empty: 0 × 0, and drawing it changes nothing.
class TBitmap {
public:
    TBitmap() = default;
    // A bitmap moved from is empty.
    TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }
    TBitmap& operator=(TBitmap&& other) noexcept
    {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::exchange(other.pixels_, TPixelBuffer());
        onePixel_ = std::exchange(other.onePixel_, nullptr);
        return *this;
    }

    // Reads the file at FileName (the program's text, WTF-8: any name the file system holds) as a
    // BMP file, whatever its name or extension, and closes it again before returning or raising.
    // On failure the bitmap keeps what it had. The errors, in the order of the steps that give
    // them:
    //   EFOpenError      the file cannot be opened (Platform::TFileReader);
    //                    a file of 0 bytes is no error but an empty bitmap;
    //   EReadError       1 to 13 bytes;
    //   EInvalidGraphic  the file does not start with "BM";
    //   EStreamError     "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました": the file is longer than
    //                    Platform::MaxFileBytes;
    //   the headers' errors of DecodeBmp, decided from them and the file's length alone, a picture
    //   over TPixelBuffer::MaxBytes (EOutOfResources) included;
    //   EStreamError     neither a view of the file nor memory for its bytes can be had;
    //   EReadError       the file gives fewer bytes than its length, or the system fails to read
    //                    them (Platform::TFileBytes);
    //   EOutOfResources  memory for the picture cannot be had.
    void LoadFromFile(const std::string& FileName);
    // The same for a file already in memory.
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);

    // As the file's header gives them: Height is negative for a picture stored top down.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The picture, upright: Width × |Height| pixels.
    TSurface Pixels() const { return pixels_.View(); }

private:
    friend class TCanvas;

    void Assign(TBmpImage image);

    int width_ = 0;
    int height_ = 0;
    TPixelBuffer pixels_;
    // The pixel of a picture of 1 × 1, which TCanvas::Draw copies by a path of its own; null for
    // a picture of any other size.
    const TPixel* onePixel_ = nullptr;
};

// The canvas keeps what its one-pixel copy reads in types other than the pixel's (see below).
static_assert(!std::is_same_v<TPixel, unsigned long> && !std::is_same_v<TPixel, long>,
              "a pixel's store must not alias the canvas's unsigned long and long fields");

// Draws on a surface that it does not own.
class TCanvas {
public:
    explicit TCanvas(TSurface target) : target_(target) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush* const Brush = &brush_;

    // Sets every pixel of Rect, its right and bottom edges excluded, to the brush's colour, which
    // is looked up now; a bsClear brush draws nothing. What lies outside the surface is cut off.
    void FillRect(const TRect& Rect);

    // From now on a fill of the whole surface is held back until something else is drawn or the
    // surface is read: a fill that the next fill or a picture drawn over the whole surface
    // replaces then costs no pass over the pixels. Surface() and Flush() make the fill held back;
    // whoever reads the pixels in another way calls Flush() first.
    void HoldBackWholeFills() { holdsBack_ = true; }
    // Makes the fill held back, if there is one.
    void Flush()
    {
        if (held_)
            MakeHeldFill();
    }

    // Copies the whole picture unscaled with its top-left corner at (X, Y), each pixel replacing
    // the one beneath it; what falls outside the surface is cut off, and an empty bitmap draws
    // nothing.
    void Draw(int X, int Y, const TBitmap* Graphic)
    {
        // Tiling a one-pixel picture draws once for every pixel of the screen, so that copy is
        // inline where the tiling loop calls it, and written for the compiler to make a tight loop
        // of those calls. The picture is tested through a pointer, which a pixel's store cannot
        // change: after one such copy the compiler knows that the next is one too, and runs the
        // rest of the row without the test or the call. Everything else the copy reads is read
        // before the bounds test, the two bounds are compared with no branch between them, and
        // the test is marked as the likely way: every copy then makes those reads, and GCC makes
        // them once before the loop instead. (Reads inside the store's branch, which might not
        // run, it would make again on every copy.)
        //
        // A fill held back (HoldBackWholeFills) sends the copy the way of every other picture,
        // which makes the fill first. It is tested together with the picture, so that after one
        // copy the loop knows that no fill is held back either.
        const TPixel* const pixel = Graphic->onePixel_;
        if (__builtin_expect((pixel != nullptr) & !held_, 1)) {
            TPixel* const bits = bits_;
            const long pitch = pitch_;
            if (__builtin_expect((Position(X) < columns_) & (Position(Y) < rows_), 1))
                bits[Y * pitch + X] = *pixel;
            return;
        }
        DrawClipped(X, Y, Graphic);
    }

    // The surface, with every drawing made on it.
    const TSurface& Surface()
    {
        Flush();
        return target_;
    }

private:
    // Every picture but a one-pixel one, and that one too while a fill is held back.
    void DrawClipped(int X, int Y, const TBitmap* Graphic);
    void MakeHeldFill();

    // A position as the one-pixel copy compares it: a negative one becomes larger than any
    // surface is wide or high, so that one comparison tests both ends.
    static unsigned long Position(int v) { return unsigned(v); }

    TSurface target_;
    // The surface as the one-pixel copy reads it, in types that a pixel's store (an unsigned int)
    // cannot change under C++'s aliasing rules, as it could change target_'s int fields: over a
    // tiling loop's copies the compiler keeps these in registers instead of reading them again
    // after every store.
    TPixel* const bits_ = target_.Bits;
    const unsigned long columns_ = unsigned(target_.Width), rows_ = unsigned(target_.Height);
    const long pitch_ = long(target_.Pitch);
    TBrush brush_;
    bool holdsBack_ = false;
    bool held_ = false; // a fill of the whole surface, of heldFill_, is held back
    TPixel heldFill_ = 0;
};
