// Colours, brushes, bitmaps, the drawing of a picture that the system shows, and the canvas that
// draws on such a drawing. Portable.
#pragma once

#include "BmpDecoder.h"
#include "Pixmap.h"
#include "Surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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
    bool Empty() const { return Left >= Right || Top >= Bottom; }
};

// The part of A that lies in B: empty when they do not meet.
inline TRect Intersection(const TRect& A, const TRect& B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
}

enum TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// A picture read from a BMP file. A new bitmap is empty: 0 × 0, and drawing it changes nothing.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;
    // A bitmap moved from is empty.
    TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }
    TBitmap& operator=(TBitmap&& other) noexcept
    {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        picture_ = std::move(other.picture_);
        return *this;
    }

    // Reads the file at FileName (the program's text, WTF-8: any name the file system holds) as a
    // BMP file, whatever its name or extension, and closes it again before returning or raising.
    // EFOpenError when it cannot be opened (Platform::TFileReader), EReadError when its length
    // cannot be had; then DecodeBmp's errors, in their order (BmpDecoder.h). On failure the bitmap
    // keeps what it had.
    void LoadFromFile(const std::string& FileName);
    // The same for a file already in memory: DecodeBmp over the bytes.
    void LoadFromBytes(const std::uint8_t* data, std::size_t size);

    // As the file's header gives them: Height is negative for a picture stored top down.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The picture, Width × |Height| pixels in the layout DecodeBmp gives it; null when it has no
    // columns or no rows. Whoever keeps it keeps it past the bitmap.
    const std::shared_ptr<const TPixmap>& Picture() const { return picture_; }

private:
    void Assign(TBmpImage image);

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<const TPixmap> picture_;
};

// What is drawn on a picture that the system shows, kept as records of the drawing rather than as
// its pixels: fills of one colour, and copies of pictures, which it holds by reference. Whoever
// shows it makes the pixels from the records alone: the window by the system's own drawing
// (Graphics_win), a test by Render. So nothing of the drawing's size is held, and a picture drawn
// over everything else costs only its own copy. A new drawing is white.
class TDrawing {
public:
    // Every pixel of Rect, which lies inside the drawing and is not empty, takes Colour
    // (0x00RRGGBB).
    struct TFill {
        TRect Rect;
        TPixel Colour = 0;
    };

    // Copies of Picture laid edge to edge as tiling lays them, row by row from the top and each
    // row from the left, the first with its top-left corner at (X, Y); one copy is a row of one.
    // Each lies at least partly inside the drawing. They cover Rects[0 .. Count) as they were
    // drawn, not cut to the drawing: the whole rows of copies, then the row below them, or the
    // one row.
    struct TCopies {
        std::shared_ptr<const TPixmap> Picture;
        int X = 0, Y = 0;
        TRect Rects[2];
        int Count = 0;

        // How many copies meet Area, a rectangle of the drawing.
        std::int64_t Meeting(const TRect& Area) const;
        // Each copy that meets Area, a rectangle of the drawing: F(x, y, part) with the copy's
        // top-left corner and the part of it that lies in Area; it stops when F gives false, and
        // then gives false.
        template <class F>
        bool Each(const TRect& Area, F f) const;

    private:
        // The column or the row of copies, laid from At at steps of Size, that holds Place.
        static std::int64_t Holding(std::int64_t Place, std::int64_t At, std::int64_t Size)
        {
            const std::int64_t a = Place - At;
            return a >= 0 ? a / Size : -((Size - 1 - a) / Size);
        }
    };

    using TRecord = std::variant<TFill, TCopies>;

    // Width × Height pixels (sizes below 0 count as 0). It holds none of them, so its size is not
    // bound by the ceiling of a picture's; only a side of more than MaxSide pixels, which no
    // screen comes near, is refused, with EOutOfResources "ｼｽﾃﾑ ﾘｿｰｽが足りません": within it, no
    // position of a copy that the drawing works out can overflow.
    TDrawing(int Width, int Height);
    static constexpr int MaxSide = 1 << 30;
    TDrawing(const TDrawing&) = delete;
    TDrawing& operator=(const TDrawing&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Every pixel of Rect, cut to the drawing, takes Colour.
    void Fill(const TRect& Rect, TPixel Colour);

    // A copy of Picture with its top-left corner at (X, Y), cut to the drawing; a null picture
    // draws nothing.
    void Draw(int X, int Y, const std::shared_ptr<const TPixmap>& Picture)
    {
        // Tiling a small picture draws it at every place of a grid that covers the screen, millions
        // of times for one pixel: the copy that comes next in the row being laid costs only these
        // comparisons and the new end of its row. None of the positions can overflow: every copy
        // lies partly inside the drawing, which is at most MaxSide wide, and a picture at most
        // TPixelBuffer's ceiling.
        if (X == run_.Row->Right && Y == run_.Row->Top && X < run_.Limit &&
            Picture.get() == run_.Picture) {
            run_.Row->Right = X + run_.Step;
            return;
        }
        Add(X, Y, Picture);
    }

    // The records, the earliest first; each covers what it covers completely, and one that covers
    // the whole drawing leaves none before it.
    const std::vector<TRecord>& Records() const { return records_; }

    // The pixels, made on Target, which must be Width × Height.
    void Render(const TSurface& Target) const;

private:
    void Add(int X, int Y, const std::shared_ptr<const TPixmap>& Picture);
    // Adds Record after the others, which it leaves out when it covers the whole drawing; copies
    // become the ones being laid.
    void Push(TRecord Record, bool CoversAll);

    int width_, height_;
    std::vector<TRecord> records_;
    // While the last record is copies, the state of their laying: the picture, the columns of
    // the rows laid (0 while the first row is being laid), the picture's width, the place from
    // which a copy no longer continues the row, and the rectangle in the record of the row being
    // laid, whose right edge is where its next copy goes. Records grow only after the copies being
    // laid are done, so the rectangle stays where it is. With none being laid, the row is one that
    // no copy continues.
    struct TRun {
        const TPixmap* Picture = nullptr;
        int Columns = 0, Step = 0, Limit = INT_MIN;
        TRect* Row = &None;
        static inline TRect None{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    } run_;
};

template <class F>
bool TDrawing::TCopies::Each(const TRect& Area, F f) const
{
    // Positions in 64 bits: a copy's corner lies up to a picture's width past the drawing.
    const std::int64_t w = Picture->Width(), h = Picture->Height();
    for (int i = 0; i < Count; ++i) {
        const TRect c = Intersection(Rects[i], Area);
        if (c.Empty())
            continue;
        for (std::int64_t row = Holding(c.Top, Y, h); Y + row * h < c.Bottom; ++row)
            for (std::int64_t column = Holding(c.Left, X, w); X + column * w < c.Right; ++column) {
                const std::int64_t x = X + column * w, y = Y + row * h;
                const TRect part{int(std::max<std::int64_t>(x, c.Left)),
                                 int(std::max<std::int64_t>(y, c.Top)),
                                 int(std::min<std::int64_t>(x + w, c.Right)),
                                 int(std::min<std::int64_t>(y + h, c.Bottom))};
                if (!f(int(x), int(y), part))
                    return false;
            }
    }
    return true;
}

// Draws on a drawing, which keeps what is drawn as its records.
class TCanvas {
public:
    explicit TCanvas(TDrawing& Drawing) : drawing_(Drawing) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush* const Brush = &brush_;

    // Sets every pixel of Rect, its right and bottom edges excluded, to the brush's colour, which
    // is looked up now; a bsClear brush draws nothing. What lies outside the drawing is cut off.
    void FillRect(const TRect& Rect);

    // Copies the whole picture unscaled with its top-left corner at (X, Y), each pixel replacing
    // the one beneath it; what falls outside the drawing is cut off, and an empty bitmap draws
    // nothing.
    void Draw(int X, int Y, const TBitmap* Graphic) { drawing_.Draw(X, Y, Graphic->Picture()); }

private:
    TDrawing& drawing_;
    TBrush brush_;
};
