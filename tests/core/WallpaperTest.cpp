// The wallpaper's placement, the file read into a bitmap, and the picture composed from it.
#include "BmpBuilder.h"
#include "Graphics.h"
#include "Outcome.h"
#include "TempFolder.h"
#include "WallpaperPicture.h"
#include "WallpaperSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PlacementOf, CentresOnlyForTheOneCharacterZero)
{
    // Near misses of "0": doubled, with a space on either side, empty, another digit, and the
    // capital letter O.
    const struct {
        const char* tile;
        TWallpaperPlacement expected;
    } cases[] = {
        {"0", wpCentre}, {"1", wpTile}, {"00", wpTile}, {" 0", wpTile},
        {"0 ", wpTile},  {"", wpTile},  {"2", wpTile},  {"O", wpTile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("TileWallpaper \"") + c.tile + "\"");
        EXPECT_EQ(PlacementOf(TWallpaperSettings{"C:\\w.bmp", c.tile}), c.expected);
    }
    // The length is given so that the string holds two characters, a zero digit and a NUL. A
    // comparison that stopped at the NUL would take it for "0" and centre.
    EXPECT_EQ(PlacementOf(TWallpaperSettings{"", std::string("0\0", 2)}), wpTile);
}

TEST(LoadWallpaperBitmap, ReadsAnyFileAsABitmapAndGivesTheHeadersSize)
{
    const TempFolder folder;
    const std::string bmpNamedJpeg = folder.Write("picture.jpg", bmp::Rgb24(3, 2, bmp::Pattern));
    TBitmap bitmap;
    // Neither value can be a size, so both must have been written by the call.
    int w = -1, h = -1;
    LoadWallpaperBitmap(&bitmap, bmpNamedJpeg, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(bitmap.Picture()->At(2, 1), bmp::Pattern(2, 1));

    // The variables still hold 3 and 2 from the first picture, so a load that left them alone for
    // a file of no bytes would fail here. Such a file is no error, unlike the 5-byte one in the
    // next test.
    TBitmap emptyBitmap;
    LoadWallpaperBitmap(&emptyBitmap, folder.Write("empty.bmp", {}), w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(LoadWallpaperBitmap, RaisesTheClassLibrarysErrors)
{
    const TempFolder folder;
    // The files are written while this table is built, so the folder has to be declared before it.
    const struct {
        const char* name;
        std::string path;
        Outcome outcome;
    } rows[] = {
        {"an empty path", "", Outcome::OpenError},
        {"a missing file", folder.Path("missing.bmp"), Outcome::OpenError},
        {"a 5-byte file", folder.Write("5.bmp", {'B', 'M', 0, 0, 0}), Outcome::ReadError},
        {"a JPEG", folder.Write("photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                              0,    1,    1,    0,    0, 1,  0,   1,   0,   0}),
         Outcome::InvalidGraphic},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TBitmap bitmap;
        int w = 0, h = 0;
        // The outcomes are compared by name, so a failure prints words.
        EXPECT_STREQ(
            NameOf(OutcomeOf([&] { LoadWallpaperBitmap(&bitmap, row.path, w, h); }, row.path)),
            NameOf(row.outcome));
    }
}

namespace {

constexpr TPixel White = 0x00FFFFFF;

// The same picture stored top down: a negative height and the rows in the other order.
bmp::Bytes TopDown(int w, int h)
{
    // A bitmap of positive height stores its bottom row first. Turning the pattern over puts its
    // row 0 there, for h = 8 at y = 7, and the negative height then makes that first stored row
    // the top one.
    bmp::Bytes file = bmp::Rgb24(w, h, [h](int x, int y) { return bmp::Pattern(x, h - 1 - y); });
    const std::uint32_t height = std::uint32_t(-h);
    // The height is the four bytes from offset 22, lowest first: for h = 8, -8 is 0xFFFFFFF8 and
    // is written F8 FF FF FF.
    for (int i = 0; i < 4; ++i)
        file[22 + i] = std::uint8_t(height >> (8 * i));
    return file;
}

// A composition on a drawing, whose pixels are then made, as the window's are from an image's
// drawing.
struct Composed {
    TPixelBuffer drawn;
    TPixel desktop = ColorToPixel(clBackground);

    // Composes a pattern picture of w × h (a negative h stores it top down) on a white W × H.
    Composed(int W, int H, int w, int h, TWallpaperPlacement placement)
        : drawn(TPixelBuffer::Allocate(W, H))
    {
        TBitmap picture;
        if (w != 0 || h != 0) {
            const bmp::Bytes file = h < 0 ? TopDown(w, -h) : bmp::Rgb24(w, h, bmp::Pattern);
            picture.LoadFromBytes(file.data(), file.size());
        }
        TDrawing drawing(W, H);
        TCanvas canvas(drawing);
        ComposeWallpaper(&canvas, W, H, &picture, picture.Width(), picture.Height(), placement);
        drawing.Render(drawn.View());
    }

    // Every pixel against model(x, y).
    template <class Model>
    void Expect(const Model& model) const
    {
        const TSurface s = drawn.View();
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x)
                ASSERT_EQ(s.Row(y)[x], model(x, y)) << "at " << x << "," << y;
    }
};

} // namespace

TEST(ComposeWallpaper, CentresOneCopyOverTheDesktopColourHalvingTowardZero)
{
    // A corner is half the difference, rounded toward zero: (1024 - 641) / 2 = 191.5 gives 191,
    // and (1024 - 1601) / 2 = -288.5 gives -288, where rounding down would give -289. Likewise (48
    // - 61) / 2 gives -6.
    const struct {
        const char* name;
        int W, H, w, h;
        int x, y; // where the copy's top-left corner lands
    } cases[] = {
        {"smaller, odd margins", 1024, 768, 641, 480, 191, 144},
        {"wider than the screen", 1024, 768, 1601, 480, -288, 144},
        {"taller than the screen, odd", 64, 48, 10, 61, 27, -6},
        {"exactly the screen", 320, 200, 320, 200, 0, 0},
        {"stored top down", 40, 30, 10, -8, 15, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Composed composed(c.W, c.H, c.w, c.h, wpCentre);
        // A negative height only tells how the file is stored; the rows on the screen are its
        // absolute value.
        const int rows = c.h < 0 ? -c.h : c.h;
        composed.Expect([&](int x, int y) {
            const int px = x - c.x, py = y - c.y;
            return px >= 0 && px < c.w && py >= 0 && py < rows ? bmp::Pattern(px, py)
                                                               : composed.desktop;
        });
    }
}

TEST(ComposeWallpaper, TilesCopiesFromTheTopLeftCornerOverTheWholeSurface)
{
    // In the first case four columns span 1200 and four rows 800, so the last column shows 124 of
    // its 300 pixels and the last row 168 of its 200.
    const struct {
        const char* name;
        int W, H, w, h;
    } cases[] = {
        {"300 x 200 on 1024 x 768: 16 copies, the last column and row cut off", 1024, 768, 300,
         200},
        {"larger than the screen: one copy cut off", 50, 40, 64, 48},
        {"1 x 1: one copy a pixel", 37, 23, 1, 1},
        {"one row", 31, 9, 4, 1},
        {"stored top down", 30, 20, 7, -6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Composed composed(c.W, c.H, c.w, c.h, wpTile);
        const int rows = c.h < 0 ? -c.h : c.h;
        // Copies laid from (0, 0) repeat with the picture's size: at x = 1023 with a width of 300
        // the pixel is column 123 of the fourth copy.
        composed.Expect([&](int x, int y) { return bmp::Pattern(x % c.w, y % rows); });
    }
}

TEST(ComposeWallpaper, TilingAPictureWithoutPixelsShowsTheDesktopColourAndEnds)
{
    // Tiling that advanced by a width or height of zero would never reach the far edge, so a
    // missing guard would show as a test that hangs. The centred case checks that the desktop
    // colour is laid even with nothing to put over it.
    const Composed empty(20, 10, 0, 0, wpTile);
    empty.Expect([&](int, int) { return empty.desktop; });
    const Composed noColumns(20, 10, 0, 5, wpTile);
    noColumns.Expect([&](int, int) { return noColumns.desktop; });
    const Composed centredEmpty(20, 10, 0, 0, wpCentre);
    centredEmpty.Expect([&](int, int) { return centredEmpty.desktop; });
}

// The drawing's pixels are made on a view of none over memory of 4 × 4: whatever was drawn would
// show there, where the null pixels of a buffer of no pixels would only crash.
TEST(ComposeWallpaper, ADrawingWithNoPixelsShowsNone)
{
    const struct {
        const char* name;
        int W, H;
    } surfaces[] = {{"0 x 0", 0, 0}, {"no columns", 0, 4}, {"no rows", 4, 0}};
    TBitmap pictures[2]; // 3 × 3, and 1 × 1, which tiling copies once for every pixel
    const bmp::Bytes three = bmp::Rgb24(3, 3, bmp::Pattern), one = bmp::Rgb24(1, 1, bmp::Pattern);
    pictures[0].LoadFromBytes(three.data(), three.size());
    pictures[1].LoadFromBytes(one.data(), one.size());
    for (const auto& surface : surfaces)
        for (const TBitmap& picture : pictures)
            for (const TWallpaperPlacement placement : {wpCentre, wpTile}) {
                SCOPED_TRACE(std::string(surface.name) + ", " + std::to_string(picture.Width()) +
                             " x " + std::to_string(picture.Height()) +
                             (placement == wpCentre ? ", centred" : ", tiled"));
                std::vector<TPixel> memory(16, White);
                TDrawing drawing(surface.W, surface.H);
                TCanvas canvas(drawing);
                ComposeWallpaper(&canvas, surface.W, surface.H, &picture, picture.Width(),
                                 picture.Height(), placement);
                drawing.Render(TSurface{memory.data(), surface.W, surface.H, 4});
                EXPECT_EQ(memory, std::vector<TPixel>(16, White));
            }
}
