// The canvas: colours as pixels, FillRect and Draw with their clipping, on small surfaces and on
// one large enough for its rows to be written around the cache.
#include "BmpBuilder.h"
#include "Graphics.h"
#include "PixelRows.h"
#include "Platform.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr TPixel White = 0x00FFFFFF;

// A white surface of w × h whose rows lie pitch pixels apart, as a DIB section's or a view's may:
// what lies between the end of one row and the start of the next is white too, and no drawing
// may change it.
struct Surface {
    std::vector<TPixel> memory;
    TSurface view;
    Surface(int w, int h, int pitch)
        : memory(std::size_t(pitch) * h, White), view{memory.data(), w, h, pitch}
    {
    }
    Surface(int w, int h) : Surface(w, h, w) {}
    TSurface View() const { return view; }
    TPixel At(int x, int y) const { return view.Row(y)[x]; }
    bool BetweenRowsIsWhite() const
    {
        for (int y = 0; y < view.Height; ++y)
            for (std::ptrdiff_t x = view.Width; x < view.Pitch; ++x)
                if (view.Row(y)[x] != White)
                    return false;
        return true;
    }
};

TBitmap PatternBitmap(int w, int h)
{
    TBitmap bitmap;
    const bmp::Bytes file = bmp::Rgb24(w, h, bmp::Pattern);
    bitmap.LoadFromBytes(file.data(), file.size());
    return bitmap;
}

} // namespace

TEST(ColorToPixel, SwapsColorRefIntoTheSurfaceLayoutAndLooksUpSystemColours)
{
    // Red, green and blue of values of their own: any other order of the bytes shows.
    EXPECT_EQ(ColorToPixel(TColor(0x00332211)), 0x00112233u);
    EXPECT_EQ(ColorToPixel(TColor(0x000000FF)), 0x00FF0000u); // red
    EXPECT_EQ(ColorToPixel(TColor(0x00FF0000)), 0x000000FFu); // blue
    EXPECT_EQ(ColorToPixel(clWhite), White);
    EXPECT_EQ(ColorToPixel(clBlack), 0u);
    // A system colour is the COLORREF that the system gives for its index, swapped as any other.
    // (The desktop colour, natively and in Wine's prefix, has a red other than its blue: a system
    // colour left unswapped shows on both.)
    const std::uint32_t desktop = Platform::SystemColor(1);
    EXPECT_EQ(ColorToPixel(clBackground), ColorToPixel(TColor(desktop)));
    const std::uint32_t face = Platform::SystemColor(15);
    EXPECT_EQ(ColorToPixel(clBtnFace), ColorToPixel(TColor(face)));
#if !defined(_WIN32)
    // The native build's colours are those of a standard Windows desktop (Platform_native.cpp).
    EXPECT_EQ(ColorToPixel(clBackground), 0x003A6EA5u);
    EXPECT_EQ(ColorToPixel(clBtnFace), 0x00F0F0F0u);
#endif
}

TEST(CanvasFillRect, FillsTheRectangleWithoutItsRightAndBottomEdgesClippedToTheSurface)
{
    struct Case {
        const char* name;
        TRect rect;
        int left, top, right, bottom; // the pixels that must change
    };
    const Case cases[] = {
        {"inside", {1, 2, 4, 5}, 1, 2, 4, 5},
        {"past every edge", {-3, -4, 50, 60}, 0, 0, 7, 6},
        {"empty", {3, 3, 3, 5}, 0, 0, 0, 0},
        {"inside out", {5, 5, 2, 2}, 0, 0, 0, 0},
        {"wholly outside", {-9, 0, -1, 6}, 0, 0, 0, 0},
        {"extreme", {-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, 0, 0, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s(7, 6);
        TCanvas canvas(s.View());
        canvas.Brush->Color = TColor(0x000000FF);
        canvas.FillRect(c.rect);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(s.At(x, y), in ? 0x00FF0000u : White) << x << "," << y;
            }
    }
}

TEST(CanvasFillRect, ClearBrushDrawsNothing)
{
    Surface s(3, 3);
    TCanvas canvas(s.View());
    canvas.Brush->Color = clBlack;
    canvas.Brush->Style = bsClear;
    canvas.FillRect({0, 0, 3, 3});
    EXPECT_EQ(s.At(1, 1), White);
}

// A picture of 1 × 1 is copied by a path of its own, which must clip as the copy of any other
// does: at each edge, just inside and just outside it, and at the extreme positions.
TEST(CanvasDraw, CopiesThePictureUnscaledAndCutsOffWhatFallsOutside)
{
    constexpr int Min = std::numeric_limits<int>::min(), Max = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        int x, y;
    } cases[] = {
        {"inside", 2, 1},
        {"at the top-left corner", 0, 0},
        {"at the bottom-right corner", 7, 6},
        {"over the left and top", -3, -2},
        {"over the right and bottom", 6, 5},
        {"over every edge", -1, -1},
        {"just left", -1, 3},
        {"just above", 3, -1},
        {"just right", 8, 3},
        {"just below", 3, 7},
        {"wholly outside", 9, 0},
        {"far outside", -2147483647, 2147483600},
        {"at the least position", Min, Min},
        {"at the greatest position", Max, Max},
        {"least column, on a row", Min, 2},
        {"greatest row, in a column", 2, Max},
    };
    for (const auto& size : {std::pair{5, 4}, std::pair{1, 1}}) {
        const auto [w, h] = size;
        const TBitmap picture = PatternBitmap(w, h);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", " + c.name);
            Surface s(8, 7, 11);
            TCanvas canvas(s.View());
            canvas.Draw(c.x, c.y, &picture);
            for (int y = 0; y < 7; ++y)
                for (int x = 0; x < 8; ++x) {
                    const long long px = (long long)x - c.x, py = (long long)y - c.y;
                    const bool in = px >= 0 && px < w && py >= 0 && py < h;
                    ASSERT_EQ(s.At(x, y), in ? bmp::Pattern(int(px), int(py)) : White)
                        << x << "," << y;
                }
            EXPECT_TRUE(s.BetweenRowsIsWhite());
        }
    }
}

TEST(CanvasDraw, EmptyBitmapDrawsNothing)
{
    Surface s(2, 2);
    TCanvas canvas(s.View());
    const TBitmap empty;
    canvas.Draw(0, 0, &empty);
    EXPECT_EQ(s.At(0, 0), White);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
}

// The one-pixel copy keeps its own pointer to the pixel, which a move must hand on, not share.
TEST(CanvasDraw, AMovedBitmapDrawsWhereItWentAndTheOneItLeftIsEmpty)
{
    for (const int size : {1, 2}) {
        SCOPED_TRACE(size);
        TBitmap from = PatternBitmap(size, size);
        TBitmap to;
        to = std::move(from);
        const TBitmap built(std::move(to));
        Surface s(3, 3);
        TCanvas canvas(s.View());
        canvas.Draw(0, 0, &from);
        canvas.Draw(0, 0, &to);
        EXPECT_EQ(s.At(0, 0), White);
        canvas.Draw(1, 1, &built);
        EXPECT_EQ(s.At(1, 1), bmp::Pattern(0, 0));
        EXPECT_EQ(from.Width(), 0);
        EXPECT_EQ(to.Height(), 0);
    }
}

// A canvas that holds back fills of its whole surface ends with the same pixels as one that makes
// every fill at once, whatever follows the fill: another fill, a picture over all of the surface or
// over part of it, a one-pixel picture on it or beside it, nothing at all.
TEST(CanvasHoldingBackWholeFills, EndsWithThePixelsOfACanvasThatMakesEveryFill)
{
    constexpr int W = 6, H = 5;
    const TBitmap whole = PatternBitmap(W, H), larger = PatternBitmap(W + 4, H + 3),
                  part = PatternBitmap(3, 2), one = PatternBitmap(1, 1), empty;
    enum Op {
        FillAll,
        FillPart,
        FillAllClear,
        DrawWhole,
        DrawLarger,
        DrawPart,
        DrawOne,
        DrawBeside,
        DrawEmpty
    };
    const struct {
        const char* name;
        std::vector<Op> ops;
    } cases[] = {
        {"a fill alone", {FillAll}},
        {"a fill, then another", {FillAll, FillAll}},
        {"a fill, then a picture over all of it", {FillAll, DrawWhole}},
        {"a fill, then a larger picture over all of it", {FillAll, DrawLarger}},
        {"a fill, then a picture over part of it", {FillAll, DrawPart}},
        {"a fill, then part filled", {FillAll, FillPart}},
        {"a fill, then a clear brush's", {FillAll, FillAllClear}},
        {"a fill, then a one-pixel picture", {FillAll, DrawOne}},
        {"a fill, a one-pixel picture beside the surface, a fill", {FillAll, DrawBeside, FillAll}},
        {"a fill, then an empty bitmap", {FillAll, DrawEmpty}},
        {"a picture over part, then a fill", {DrawPart, FillAll}},
        {"a fill, a picture over all, a part, a one-pixel one",
         {FillAll, DrawWhole, FillPart, DrawOne}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface held(W, H, W + 2), made(W, H, W + 2);
        TCanvas holding(held.View()), making(made.View());
        holding.HoldBackWholeFills();
        for (TCanvas* canvas : {&holding, &making}) {
            TColor colour = TColor(0x00102030);
            for (const Op op : c.ops) {
                canvas->Brush->Color = colour = TColor(colour + 0x00010101);
                canvas->Brush->Style = op == FillAllClear ? bsClear : bsSolid;
                switch (op) {
                case FillAll:
                case FillAllClear: canvas->FillRect({-1, 0, W + 3, H}); break;
                case FillPart: canvas->FillRect({1, 1, 3, 4}); break;
                case DrawWhole: canvas->Draw(0, 0, &whole); break;
                case DrawLarger: canvas->Draw(-2, -1, &larger); break;
                case DrawPart: canvas->Draw(2, 2, &part); break;
                case DrawOne: canvas->Draw(4, 3, &one); break;
                case DrawBeside: canvas->Draw(W, 0, &one); break;
                case DrawEmpty: canvas->Draw(0, 0, &empty); break;
                }
            }
        }
        const TSurface& s = holding.Surface();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(s.Row(y)[x], made.At(x, y)) << x << "," << y;
        EXPECT_TRUE(held.BetweenRowsIsWhite());
    }
}

// The fill held back is not made until the surface is read: a picture drawn over all of it then
// costs the only pass.
TEST(CanvasHoldingBackWholeFills, MakesTheFillOnlyWhenTheSurfaceIsRead)
{
    Surface s(4, 3);
    TCanvas canvas(s.View());
    canvas.HoldBackWholeFills();
    canvas.Brush->Color = TColor(0x000000FF);
    canvas.FillRect({0, 0, 4, 3});
    EXPECT_EQ(s.At(1, 1), White);
    canvas.Flush();
    EXPECT_EQ(s.At(1, 1), 0x00FF0000u);
    canvas.FillRect({0, 0, 4, 3});
    const TBitmap picture = PatternBitmap(4, 3);
    canvas.Draw(0, 0, &picture);
    EXPECT_EQ(s.At(1, 1), bmp::Pattern(1, 1));
}

// On a surface of PixelRows::CacheBypassBytes or more, a fill of it and rows of more than
// PixelRows::ShortRow pixels copied onto it go around the cache where the build can (on i686:
// SSE2's streaming stores, from each row's first 16-byte boundary). The surface's odd width starts
// its rows at each alignment in turn, so the pixels before, at and after the aligned part all show.
TEST(CanvasOnALargeSurface, FillsAndCopiesExactlyAroundTheCache)
{
    constexpr int W = 2101, H = 2100;
    constexpr TPixel Red = 0x00FF0000;
    ASSERT_GE(std::uint64_t(W - 2) * (H - 2) * sizeof(TPixel), PixelRows::CacheBypassBytes);
    Surface s(W, H);
    TCanvas canvas(s.View());
    canvas.Brush->Color = TColor(0x000000FF);
    canvas.FillRect({1, 1, W - 1, H - 1}); // a white border of one pixel all round
    for (int y = 0; y < H; ++y)
        for (const int x : {0, 1, 2, 3, 4, 5, W / 2, W - 6, W - 5, W - 4, W - 3, W - 2, W - 1}) {
            const bool in = x >= 1 && x < W - 1 && y >= 1 && y < H - 1;
            ASSERT_EQ(s.At(x, y), in ? Red : White) << x << "," << y;
        }

    constexpr int w = 45, h = 4;
    static_assert(w - 7 > PixelRows::ShortRow, "every copy below is of long rows");
    const TBitmap picture = PatternBitmap(w, h);
    const struct {
        const char* name;
        int x, y;
    } cases[] = {
        {"inside", 1000, 1001},
        {"over the right edge", W - 40, 500},
        {"over the left and bottom", -7, H - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        canvas.Draw(c.x, c.y, &picture);
        // The copy and a pixel of the fill around it.
        for (int y = std::max(c.y - 1, 0); y < std::min(c.y + h + 1, H); ++y)
            for (int x = std::max(c.x - 1, 0); x < std::min(c.x + w + 1, W); ++x) {
                const int px = x - c.x, py = y - c.y;
                const bool fill = x >= 1 && x < W - 1 && y >= 1 && y < H - 1;
                const TPixel want = px >= 0 && px < w && py >= 0 && py < h ? bmp::Pattern(px, py)
                                    : fill                                 ? Red
                                                                           : White;
                ASSERT_EQ(s.At(x, y), want) << x << "," << y;
            }
    }
}
