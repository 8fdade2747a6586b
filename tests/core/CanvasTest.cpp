// The canvas: colours as pixels, FillRect and Draw with their clipping, recorded on drawings, whose
// pixels must be those that the same drawing made plainly, pixel by pixel, gives.
#include "BmpBuilder.h"
#include "Graphics.h"
#include "Platform.h"
#include "WallpaperPicture.h"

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

// The pattern of the tests' pictures, or, shifted, another picture of the same size.
TBitmap PatternBitmap(int w, int h, int shift = 0)
{
    TBitmap bitmap;
    const bmp::Bytes file =
        bmp::Rgb24(w, h, [shift](int x, int y) { return bmp::Pattern(x + shift, y + shift); });
    bitmap.LoadFromBytes(file.data(), file.size());
    return bitmap;
}

// What a drawing of w x h shows once it has been drawn on with Paint, made on a white surface
// whose rows lie pitch pixels apart.
template <class Paint>
Surface Drawn(int w, int h, int pitch, Paint paint)
{
    TDrawing drawing(w, h);
    TCanvas canvas(drawing);
    paint(canvas);
    Surface s(w, h, pitch);
    drawing.Render(s.View());
    return s;
}

// The plain way to the pixels of what a canvas draws: each fill and each copy set pixel by pixel
// on a white surface, in the order they are drawn. The drawing's records are checked against it.
struct PlainCanvas {
    Surface& On;

    void FillRect(const TRect& r, TPixel colour)
    {
        for (int y = 0; y < On.view.Height; ++y)
            for (int x = 0; x < On.view.Width; ++x)
                if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
                    On.view.Row(y)[x] = colour;
    }
    void Draw(int X, int Y, const TBitmap& bitmap)
    {
        const TPixmap* picture = bitmap.Picture().get();
        for (int y = 0; picture && y < On.view.Height; ++y)
            for (int x = 0; x < On.view.Width; ++x) {
                const long long px = (long long)x - X, py = (long long)y - Y;
                if (px >= 0 && px < picture->Width() && py >= 0 && py < picture->Height())
                    On.view.Row(y)[x] = picture->At(int(px), int(py));
            }
    }
};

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
        const Surface s = Drawn(7, 6, 9, [&](TCanvas& canvas) {
            canvas.Brush->Color = TColor(0x000000FF);
            canvas.FillRect(c.rect);
        });
        EXPECT_TRUE(s.BetweenRowsIsWhite());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(s.At(x, y), in ? 0x00FF0000u : White) << x << "," << y;
            }
    }
}

TEST(CanvasFillRect, ClearBrushDrawsNothing)
{
    const Surface s = Drawn(3, 3, 3, [](TCanvas& canvas) {
        canvas.Brush->Color = clBlack;
        canvas.Brush->Style = bsClear;
        canvas.FillRect({0, 0, 3, 3});
    });
    EXPECT_EQ(s.At(1, 1), White);
}

// At each edge, just inside and just outside it, and at the extreme positions; a picture of
// 1 x 1 too, which tiling copies millions of times.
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
            const Surface s =
                Drawn(8, 7, 11, [&](TCanvas& canvas) { canvas.Draw(c.x, c.y, &picture); });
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
    const TBitmap empty;
    const Surface s = Drawn(2, 2, 2, [&](TCanvas& canvas) { canvas.Draw(0, 0, &empty); });
    EXPECT_EQ(s.At(0, 0), White);
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
}

TEST(CanvasDraw, AMovedBitmapDrawsWhereItWentAndTheOneItLeftIsEmpty)
{
    for (const int size : {1, 2}) {
        SCOPED_TRACE(size);
        TBitmap from = PatternBitmap(size, size);
        TBitmap to;
        to = std::move(from);
        const TBitmap built(std::move(to));
        // The bitmaps moved from are drawn and read on purpose: a move leaves them empty.
        // NOLINTNEXTLINE(bugprone-use-after-move)
        const Surface emptied = Drawn(3, 3, 3, [&](TCanvas& canvas) {
            canvas.Draw(0, 0, &from); // NOLINT(bugprone-use-after-move)
            canvas.Draw(0, 0, &to);   // NOLINT(bugprone-use-after-move)
        });
        EXPECT_EQ(emptied.At(0, 0), White);
        const Surface s = Drawn(3, 3, 3, [&](TCanvas& canvas) { canvas.Draw(1, 1, &built); });
        EXPECT_EQ(s.At(1, 1), bmp::Pattern(0, 0));
        EXPECT_EQ(from.Width(), 0);
        EXPECT_EQ(to.Height(), 0);
    }
}

// A drawing ends with the pixels of the same drawing made plainly, whatever is drawn on it: fills
// of all or part, pictures over all or part of it or beside it, and copies laid as tiling lays
// them, whole grids, grids whose last row is short, and rows broken off, out of order, gapped, or
// continued by another picture.
TEST(Drawing, EndsWithThePixelsOfThePlainWay)
{
    constexpr int W = 9, H = 7;
    const TBitmap whole = PatternBitmap(W, H), larger = PatternBitmap(W + 4, H + 3),
                  part = PatternBitmap(3, 2), other = PatternBitmap(3, 2, 5),
                  one = PatternBitmap(1, 1), empty;
    enum Op {
        FillAll,
        FillPart,
        FillAllClear,
        DrawWhole,
        DrawLarger,
        DrawEmpty,
        Copy,
        CopyOther,
        CopyOne
    };
    struct Step {
        Op op;
        int x = 0, y = 0;
    };
    // Copies of part (3 × 2) laid row by row from (x, y) for as long as tiling lays them.
    const auto tiled = [](int x, int y, int count) {
        std::vector<Step> steps;
        for (int row = y; row < H && int(steps.size()) < count; row += 2)
            for (int column = x; column < W && int(steps.size()) < count; column += 3)
                steps.push_back({Copy, column, row});
        return steps;
    };
    const auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The copies of a whole grid from the nth on.
    const auto rest = [&](std::size_t n) {
        const std::vector<Step> all = tiled(0, 0, 100);
        return std::vector<Step>(all.begin() + std::ptrdiff_t(n), all.end());
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a fill alone", {{FillAll}}},
        {"a fill, then another", {{FillAll}, {FillAll}}},
        {"a fill, then a picture over all of it", {{FillAll}, {DrawWhole}}},
        {"a fill, then a larger picture over all of it", {{FillAll}, {DrawLarger, -2, -1}}},
        {"a fill, then a picture over part of it", {{FillAll}, {Copy, 2, 2}}},
        {"a fill, then part filled", {{FillAll}, {FillPart}}},
        {"a fill, then a clear brush's", {{FillAll}, {FillAllClear}}},
        {"a fill, then an empty bitmap", {{FillAll}, {DrawEmpty}}},
        {"a picture over part, then a fill", {{Copy, 2, 2}, {FillAll}}},
        {"a picture beside the drawing, then part filled", {{Copy, W, 0}, {FillPart}}},
        {"a whole grid", tiled(0, 0, 100)},
        {"a grid from a corner outside", tiled(-2, -1, 100)},
        {"a grid whose last row is short", tiled(0, 0, 13)},
        {"a grid's first row cut short", tiled(0, 0, 2)},
        {"a grid, then a fill over part", join(tiled(0, 0, 100), {{FillPart}})},
        {"a grid broken by a fill, then gone on",
         join(join(tiled(0, 0, 5), {{FillPart}}), rest(5))},
        {"a row continued by another picture", join(tiled(0, 0, 2), {{CopyOther, 6, 0}})},
        {"a row out of order", {{Copy, 3, 0}, {Copy, 0, 0}, {Copy, 6, 0}}},
        {"a row with a gap", {{Copy, 0, 0}, {Copy, 6, 0}, {Copy, 0, 2}}},
        {"a second row longer than the first", {{Copy, 0, 0}, {Copy, 0, 2}, {Copy, 3, 2}}},
        {"a second row starting elsewhere", {{Copy, 0, 0}, {Copy, 3, 0}, {Copy, 1, 2}}},
        {"copies a row apart that overlap", {{Copy, 0, 0}, {Copy, 0, 1}, {Copy, 3, 1}}},
        {"a grid with an empty bitmap and a copy outside between",
         join(join(tiled(0, 0, 4), {{DrawEmpty}, {Copy, W + 5, 0}}), rest(4))},
        {"one-pixel copies laid over everything",
         [] {
             std::vector<Step> steps;
             for (int y = 0; y < H; ++y)
                 for (int x = 0; x < W; ++x)
                     steps.push_back({CopyOne, x, y});
             return steps;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface made(W, H, W + 2), drawn(W, H, W + 2);
        PlainCanvas plain{made};
        TDrawing drawing(W, H);
        TCanvas canvas(drawing);
        TColor colour = TColor(0x00102030);
        for (const Step& step : c.steps) {
            canvas.Brush->Color = colour = TColor(colour + 0x00010101);
            canvas.Brush->Style = step.op == FillAllClear ? bsClear : bsSolid;
            // The same on both, the plain way's colour the pixel the brush's colour is.
            const auto fill = [&](const TRect& r) {
                canvas.FillRect(r);
                if (step.op != FillAllClear)
                    plain.FillRect(r, ColorToPixel(colour));
            };
            const auto draw = [&](int x, int y, const TBitmap& bitmap) {
                canvas.Draw(x, y, &bitmap);
                plain.Draw(x, y, bitmap);
            };
            switch (step.op) {
            case FillAll:
            case FillAllClear: fill({-1, 0, W + 3, H}); break;
            case FillPart: fill({1, 1, 5, 4}); break;
            case DrawWhole: draw(0, 0, whole); break;
            case DrawLarger: draw(step.x, step.y, larger); break;
            case DrawEmpty: draw(0, 0, empty); break;
            case Copy: draw(step.x, step.y, part); break;
            case CopyOther: draw(step.x, step.y, other); break;
            case CopyOne: draw(step.x, step.y, one); break;
            }
        }
        drawing.Render(drawn.View());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(drawn.At(x, y), made.At(x, y)) << x << "," << y;
        EXPECT_TRUE(drawn.BetweenRowsIsWhite());
    }
}

// What the window paints: copies laid as tiling lays them are one record, with the rows laid and
// the last row as the two rectangles they cover, which the system paints with one brush; and a
// record that covers the whole drawing leaves none before it, so that nothing is painted twice.
TEST(Drawing, KeepsTilingAsOneRecordAndDropsWhatIsCoveredWhole)
{
    const TBitmap tile = PatternBitmap(3, 2), one = PatternBitmap(1, 1),
                  large = PatternBitmap(64, 64);
    const struct {
        const char* name;
        const TBitmap* picture;
        int W, H;
        std::vector<TRect> covered;
    } cases[] = {
        // The last column and the last row reach past the drawing, as they were drawn.
        {"3 x 2 on 10 x 7", &tile, 10, 7, {{0, 0, 12, 6}, {0, 6, 12, 8}}},
        {"1 x 1 on 40 x 30", &one, 40, 30, {{0, 0, 40, 29}, {0, 29, 40, 30}}},
        {"one row", &tile, 10, 2, {{0, 0, 12, 2}}},
        // A drawing holds no pixels: a screen beyond the ceiling of a picture's has one too.
        {"64 x 64 on a screen of 10240 x 8192",
         &large,
         10240,
         8192,
         {{0, 0, 10240, 8128}, {0, 8128, 10240, 8192}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawing drawing(c.W, c.H);
        TCanvas canvas(drawing);
        canvas.Brush->Color = clBlack;
        canvas.FillRect({0, 0, c.W, c.H});
        ComposeWallpaper(&canvas, c.W, c.H, c.picture, c.picture->Width(), c.picture->Height(),
                         wpTile);
        ASSERT_EQ(drawing.Records().size(), 2u); // the fill, then the copies
        const auto* copies = std::get_if<TDrawing::TCopies>(&drawing.Records()[1]);
        ASSERT_NE(copies, nullptr);
        EXPECT_EQ(copies->Picture, c.picture->Picture());
        EXPECT_EQ(copies->X, 0);
        EXPECT_EQ(copies->Y, 0);
        ASSERT_EQ(copies->Count, int(c.covered.size()));
        for (int i = 0; i < copies->Count; ++i) {
            const TRect& r = copies->Rects[i];
            const TRect& want = c.covered[std::size_t(i)];
            EXPECT_EQ(std::vector<int>({r.Left, r.Top, r.Right, r.Bottom}),
                      std::vector<int>({want.Left, want.Top, want.Right, want.Bottom}))
                << "rectangle " << i;
        }
    }
    TDrawing drawing(5, 4);
    TCanvas canvas(drawing);
    ASSERT_EQ(drawing.Records().size(), 1u); // a new drawing's white
    canvas.Draw(1, 1, &tile);
    canvas.Brush->Color = TColor(0x00336699);
    canvas.FillRect({-1, -1, 6, 5});
    ASSERT_EQ(drawing.Records().size(), 1u);
    const auto* fill = std::get_if<TDrawing::TFill>(drawing.Records().data());
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->Colour, 0x00996633u);
    EXPECT_EQ(
        std::vector<int>({fill->Rect.Left, fill->Rect.Top, fill->Rect.Right, fill->Rect.Bottom}),
        std::vector<int>({0, 0, 5, 4}));
    const TBitmap whole = PatternBitmap(5, 4);
    canvas.Draw(0, 0, &whole);
    ASSERT_EQ(drawing.Records().size(), 1u);
    const auto* copy = std::get_if<TDrawing::TCopies>(drawing.Records().data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Picture, whole.Picture());
}

// The drawing keeps the picture: it shows the same once the bitmap is gone.
TEST(Drawing, ShowsAPictureAfterItsBitmapIsGone)
{
    TDrawing drawing(4, 3);
    {
        TCanvas canvas(drawing);
        const TBitmap picture = PatternBitmap(4, 3);
        canvas.Draw(0, 0, &picture);
    }
    Surface s(4, 3);
    drawing.Render(s.View());
    EXPECT_EQ(s.At(3, 2), bmp::Pattern(3, 2));
}
