// The image control: its picture is made on the first use of its canvas, and the form paints what
// was drawn on it at its own size, cut off at the control's bounds, over the form's colour.
#include "WinTest.h"

#include "BmpBuilder.h"
#include "Consts.h"
#include "DibSection_win.h"
#include "ImportPatch_win.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Graphics_win.h"
#include "Surface.h"
#include "SysUtils.h"
#include "WallpaperPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The pixels of a drawing, made as a test reads them.
TPixelBuffer Rendered(const TDrawing& drawing)
{
    TPixelBuffer pixels = TPixelBuffer::Allocate(drawing.Width(), drawing.Height());
    drawing.Render(pixels.View());
    return pixels;
}

// A new image on the form, at Left, Top with Width × Height; the form owns it.
TImage* ImageOn(TForm& Form, int Left, int Top, int Width, int Height)
{
    auto* image = new TImage(&Form);
    image->SetParent(&Form);
    image->SetBounds(Left, Top, Width, Height);
    return image;
}

TEST(Image, TheFirstCanvasUseMakesAWhitePictureOfTheSizeOfThatMomentWhichKeepsItsSize)
{
    TImage image(nullptr);
    EXPECT_EQ(image.Width(), 105);
    EXPECT_EQ(image.Height(), 105);
    image.SetBounds(0, 0, 30, 20);
    EXPECT_EQ(image.Picture(), nullptr);

    TCanvas* canvas = image.Canvas();
    ASSERT_NE(image.Picture(), nullptr);
    EXPECT_EQ(image.Picture()->Width(), 30);
    EXPECT_EQ(image.Picture()->Height(), 20);
    const TPixelBuffer pixels = Rendered(*image.Picture());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixels.View().Row(y)[x], 0x00FFFFFFu) << "at " << x << ", " << y;

    image.SetBounds(0, 0, 1024, 768);
    EXPECT_EQ(image.Canvas(), canvas);
    EXPECT_EQ(image.Picture()->Width(), 30);
    EXPECT_EQ(image.Picture()->Height(), 20);
}

// The picture holds what is drawn, not its pixels: a screen of any size has one, beyond the
// ceiling of a picture's pixels (TPixelBuffer::MaxBytes at 32 bits a pixel) too. Only a side past
// TDrawing::MaxSide is refused: EOutOfResources, no picture, and a canvas of a smaller size later.
TEST(Image, ASideBeyondTheDrawingsLimitIsEOutOfResourcesAndLeavesNoPicture)
{
    const struct {
        const char* name;
        int Width, Height;
        bool Made;
    } rows[] = {
        {"at the pixels' ceiling", 8192, 8192, true},
        {"a row over the pixels' ceiling", 8192, 8193, true},
        {"a screen of 10240 x 8192", 10240, 8192, true},
        {"one row of 2^31 bits", 67108864, 1, true},
        {"far over the pixels' ceiling", 100000, 100000, true},
        {"the longest side", TDrawing::MaxSide, TDrawing::MaxSide, true},
        {"a column past the longest side", TDrawing::MaxSide + 1, 1, false},
        {"a row past the longest side", 1, TDrawing::MaxSide + 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TImage image(nullptr);
        image.SetBounds(0, 0, row.Width, row.Height);
        try {
            image.Canvas();
            EXPECT_TRUE(row.Made) << "a " << row.Width << " x " << row.Height
                                  << " picture was made";
        } catch (const EOutOfResources& e) {
            EXPECT_FALSE(row.Made);
            EXPECT_EQ(e.Message(), Consts::SOutOfResources.Text);
        }
        EXPECT_EQ(image.Picture() != nullptr, row.Made);
        image.SetBounds(0, 0, 4, 4);
        EXPECT_EQ(image.Canvas()->Brush->Style, bsSolid);
        EXPECT_EQ(image.Picture()->Width(), row.Made ? row.Width : 4);
    }
}

TEST(Image, WithNoSizeHasACanvasWithoutPixels)
{
    const struct {
        const char* name;
        int Width, Height;
    } rows[] = {{"no columns", 0, 10}, {"no rows", 10, 0}, {"neither", 0, 0}, {"less", -5, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TImage image(nullptr);
        image.SetBounds(0, 0, row.Width, row.Height);
        TCanvas* canvas = image.Canvas();
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(image.Picture(), nullptr);
        EXPECT_EQ(image.Picture()->Width() * image.Picture()->Height(), 0);
        canvas->FillRect(TRect{0, 0, 10, 10});
        EXPECT_EQ(Rendered(*image.Picture()).View().Bits, nullptr);
    }
}

TEST(FormPaint, ShowsThePictureAtItsSizeCutOffAtTheBoundsAndTheFormColourElsewhere)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 120, 80);
    auto* picture = ImageOn(*form, 10, 20, 30, 40);
    TCanvas* canvas = picture->Canvas(); // 30 × 40
    canvas->Brush->Color = 0x0000FF;     // red, as a COLORREF
    canvas->FillRect(TRect{0, 0, 30, 40});
    picture->SetBounds(10, 20, 50, 20); // wider than the picture, and not as high
    ImageOn(*form, 70, 10, 20, 20);     // an image without a picture

    const wintest::TClientCapture shot(form->Handle());
    const std::uint32_t red = 0xFF0000;
    const std::uint32_t face = wintest::SystemPixel(COLOR_BTNFACE);
    struct {
        const char* Where;
        int X, Y;
        std::uint32_t Expected;
    } const probes[] = {
        {"the picture's top-left pixel", 10, 20, red},
        {"the last pixel inside both", 39, 39, red},
        {"below the bounds, inside the picture", 10, 40, face},
        {"inside the bounds, right of the picture", 40, 25, face},
        {"left of the image", 9, 20, face},
        {"above the image", 10, 19, face},
        {"under the image without a picture", 75, 15, face},
        {"the form's corner", 119, 79, face},
    };
    for (const auto& probe : probes) {
        SCOPED_TRACE(probe.Where);
        EXPECT_EQ(shot.Pixel(probe.X, probe.Y), probe.Expected);
    }
}

} // namespace

namespace {

// Pictures of every depth: those the picture keeps as the file stores them, bottom up and top
// down, and those it converts to 32 bits. Neighbouring pixels differ.
std::vector<std::vector<std::uint32_t>> Grid(int w, int h, std::uint32_t (*value)(int, int))
{
    std::vector<std::vector<std::uint32_t>> rows(std::size_t(h), std::vector<std::uint32_t>(w, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[y][x] = value(x, y);
    return rows;
}

bmp::Bytes Indexed(int w, int h, std::uint16_t bits, bool topDown)
{
    const std::uint32_t count = 1u << bits;
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < count; ++i)
        colours.push_back(bmp::Pattern(int(i * 5), int(i * 3 + 1)));
    auto rows = Grid(w, h, [](int x, int y) { return std::uint32_t(x * 3 + y * 5); });
    for (auto& row : rows)
        for (auto& v : row)
            v %= count;
    return bmp::File(bmp::Info(w, topDown ? -h : h, bits), bmp::Palette(colours),
                     bmp::PackRows(bits, rows, topDown));
}

bmp::Bytes Direct(int w, int h, std::uint16_t bits, bool topDown)
{
    const auto rows = Grid(w, h, [](int x, int y) { return bmp::Pattern(x, y) | 0xAB000000u; });
    return bmp::File(
        bmp::Info(w, topDown ? -h : h, bits), {},
        bmp::PackRows(
            bits,
            bits == 16
                ? Grid(w, h, [](int x, int y) { return std::uint32_t(x * 1021 + y * 77) & 0x7FFF; })
                : rows,
            topDown));
}

struct TPictureKind {
    const char* Name;
    bmp::Bytes (*File)(int w, int h);
};

const TPictureKind Kinds[] = {
    {"1 bit", [](int w, int h) { return Indexed(w, h, 1, false); }},
    {"4 bits", [](int w, int h) { return Indexed(w, h, 4, false); }},
    {"8 bits", [](int w, int h) { return Indexed(w, h, 8, false); }},
    {"8 bits top down", [](int w, int h) { return Indexed(w, h, 8, true); }},
    {"24 bits", [](int w, int h) { return Direct(w, h, 24, false); }},
    {"24 bits top down", [](int w, int h) { return Direct(w, h, 24, true); }},
    {"32 bits", [](int w, int h) { return Direct(w, h, 32, false); }},
    {"16 bits, made 32", [](int w, int h) { return Direct(w, h, 16, false); }},
};

TBitmap Loaded(const bmp::Bytes& file)
{
    TBitmap bitmap;
    bitmap.LoadFromBytes(file.data(), file.size());
    return bitmap;
}

} // namespace

// What the window shows of an image is what its drawing renders, every pixel: pictures of every
// depth, one copy centred over a fill and cut at the picture's edges, tiled from one pixel, a
// small tile and one whose last column and row are cut, and a tiling partly drawn over.
TEST(ImagePaint, ShowsWhatItsDrawingRenders)
{
    const struct {
        const char* name;
        int w, h;
        TWallpaperPlacement placement;
        bool drawnOver;
    } layouts[] = {
        {"centred", 37, 23, wpCentre, false},
        {"centred, larger than the picture", 170, 121, wpCentre, false},
        {"tiled 1 x 1", 1, 1, wpTile, false},
        {"tiled 8 x 8", 8, 8, wpTile, false},
        {"tiled 23 x 17", 23, 17, wpTile, false},
        {"tiled, then drawn over", 9, 6, wpTile, true},
    };
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 160, 120);
    const std::uint32_t face = wintest::SystemPixel(COLOR_BTNFACE);
    for (const TPictureKind& kind : Kinds)
        for (const auto& layout : layouts) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + layout.name);
            auto* image = ImageOn(*form, 5, 7, 140, 100);
            TCanvas* canvas = image->Canvas(); // 140 x 100
            image->SetBounds(5, 7, 150, 110);  // more than the picture
            const TBitmap picture = Loaded(kind.File(layout.w, layout.h));
            ComposeWallpaper(canvas, 140, 100, &picture, picture.Width(), picture.Height(),
                             layout.placement);
            if (layout.drawnOver) {
                canvas->Brush->Color = TColor(0x00336699);
                canvas->FillRect(TRect{10, 12, 50, 33});
                canvas->Draw(30, 20, &picture);
            }
            const TPixelBuffer expected = Rendered(*image->Picture());
            const wintest::TClientCapture shot(form->Handle());
            int wrong = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) {
                    const bool inside = x >= 5 && x < 145 && y >= 7 && y < 107;
                    const std::uint32_t want = inside ? expected.View().Row(y - 7)[x - 5] : face;
                    if (shot.Pixel(x, y) != want && ++wrong <= 3)
                        ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex
                                      << shot.Pixel(x, y) << " instead of " << want;
                }
            delete image;
        }
}

// Painting a part, as the system asks once a window that hid it is gone: what lies inside the
// clipping is the drawing's, and nothing outside it is touched.
TEST(ImagePaint, PaintsOnlyInsideTheClipping)
{
    TDrawing drawing(60, 40);
    TCanvas canvas(drawing);
    const TBitmap tile = Loaded(Indexed(7, 5, 8, false));
    const TBitmap copy = Loaded(Direct(20, 15, 24, false));
    ComposeWallpaper(&canvas, 60, 40, &tile, 7, 5, wpTile);
    canvas.Draw(30, 18, &copy);
    const TPixelBuffer expected = Rendered(drawing);
    const TDibSection target(80, 60);
    const TSurface& s = target.Surface();
    const std::uint32_t untouched = TDibSection::Untouched;
    target.Fill(untouched);
    IntersectClipRect(target.DC(), 20, 10, 50, 33);
    PaintDrawing(target.DC(), drawing, 3, 2);
    GdiFlush();
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            const bool inside = x >= 20 && x < 50 && y >= 10 && y < 33;
            ASSERT_EQ(s.Row(y)[x] & 0x00FFFFFF,
                      inside ? expected.View().Row(y - 2)[x - 3] : untouched)
                << x << ", " << y;
        }
}

namespace {

// The stand-ins for the calls that paint a picture: each refuses as the system does when it
// cannot (CreateDIBPatternBrushPt gives NULL, SetDIBitsToDevice 0), or counts and calls the
// system.
int brushesMade = 0;
decltype(&CreateDIBPatternBrushPt) makeBrush = nullptr;

HBRUSH WINAPI RefuseBrush(const void*, UINT) { return nullptr; }
HBRUSH WINAPI CountBrush(const void* Dib, UINT Usage)
{
    ++brushesMade;
    return makeBrush(Dib, Usage);
}
int WINAPI RefuseBits(HDC, int, int, DWORD, DWORD, int, int, UINT, UINT, const void*,
                      const BITMAPINFO*, UINT)
{
    return 0;
}

// Every GDI handle the process can have, taken while it lives.
class TNoGdiHandles {
public:
    TNoGdiHandles()
    {
        while (const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3)))
            brushes_.push_back(brush);
    }
    ~TNoGdiHandles()
    {
        for (const HBRUSH brush : brushes_)
            DeleteObject(brush);
    }
    TNoGdiHandles(const TNoGdiHandles&) = delete;
    TNoGdiHandles& operator=(const TNoGdiHandles&) = delete;

private:
    std::vector<HBRUSH> brushes_;
};

enum class Fault { None, BrushRefused, BitsRefused, NoGdiHandles };
const char* const FaultNames[] = {"none", "the pattern brush refused", "SetDIBitsToDevice refused",
                                  "no GDI handle left"};

// A row of 2^26 pixels at one bit, stripes of every width up to 8 pixels: 8 MiB.
bmp::Bytes LongRow()
{
    bmp::Bytes row(std::size_t(1) << 23);
    for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = std::uint8_t(0x5A ^ (i * 37));
    return bmp::File(bmp::Info(1 << 26, 1, 1),
                     bmp::Palette({bmp::Pattern(1, 2), bmp::Pattern(7, 3)}), row);
}

} // namespace

// What the window paints when the system refuses a call is what lies beneath in the drawing (the
// fill, or the white the picture started with), never what the screen held; a tiling whose pattern
// brush cannot be had is painted copy by copy; and only a picture smaller than the drawing both
// ways is ever made a brush of. The drawing is 60 x 40, painted at (3, 2) of a larger target.
TEST(ImagePaint, ShowsWhatLiesBeneathWhereTheSystemRefuses)
{
    const bmp::Bytes longRow = LongRow();
    // Each scene with the pattern brushes its painting asks for when nothing is refused.
    const struct {
        const char* Name;
        bmp::Bytes File;
        TWallpaperPlacement Placement;
        int Brushes;
    } scenes[] = {
        {"a small tile", Indexed(7, 5, 8, false), wpTile, 1},
        {"a centred copy", Direct(20, 15, 24, false), wpCentre, 0},
        {"a tile as wide as the drawing", Direct(60, 7, 24, true), wpTile, 0},
        {"a one-pixel tile", Direct(1, 1, 24, false), wpTile, 0},
        {"a tile of one row of 2^26 pixels at one bit", longRow, wpTile, 0},
    };
    enum Shows { TheDrawing, WhatLiesBeneath };
    const struct {
        const char* Scene;
        Fault Refused;
        Shows Expected;
    } rows[] = {
        {"a small tile", Fault::None, TheDrawing},
        {"a small tile", Fault::BrushRefused, TheDrawing},
        {"a small tile", Fault::BitsRefused, TheDrawing},
        {"a small tile", Fault::NoGdiHandles, TheDrawing},
        {"a centred copy", Fault::None, TheDrawing},
        {"a centred copy", Fault::BitsRefused, WhatLiesBeneath},
        {"a centred copy", Fault::NoGdiHandles, TheDrawing},
        {"a tile as wide as the drawing", Fault::None, TheDrawing},
        {"a tile as wide as the drawing", Fault::BitsRefused, WhatLiesBeneath},
        {"a tile as wide as the drawing", Fault::NoGdiHandles, TheDrawing},
        {"a one-pixel tile", Fault::None, TheDrawing},
        {"a one-pixel tile", Fault::NoGdiHandles, TheDrawing},
        {"a tile of one row of 2^26 pixels at one bit", Fault::None, TheDrawing},
        {"a tile of one row of 2^26 pixels at one bit", Fault::BitsRefused, WhatLiesBeneath},
    };
    const std::uint32_t untouched = TDibSection::Untouched;
    for (const auto& row : rows) {
        const auto* scene = std::find_if(std::begin(scenes), std::end(scenes), [&](const auto& s) {
            return std::string_view(s.Name) == row.Scene;
        });
        ASSERT_NE(scene, std::end(scenes));
        SCOPED_TRACE(std::string(row.Scene) + ", " + FaultNames[int(row.Refused)]);
        const TBitmap picture = Loaded(scene->File);
        TDrawing drawing(60, 40), beneath(60, 40);
        TCanvas canvas(drawing), under(beneath);
        ComposeWallpaper(&canvas, 60, 40, &picture, picture.Width(), picture.Height(),
                         scene->Placement);
        if (scene->Placement == wpCentre) {
            const TBitmap none;
            ComposeWallpaper(&under, 60, 40, &none, 0, 0, wpCentre);
        }
        const TPixelBuffer expected = Rendered(row.Expected == TheDrawing ? drawing : beneath);

        const TDibSection target(80, 60);
        const TSurface& s = target.Surface();
        target.Fill(untouched);
        brushesMade = 0;
        {
            std::unique_ptr<TImportPatch> patch;
            std::unique_ptr<TNoGdiHandles> exhausted;
            switch (row.Refused) {
            case Fault::None:
                patch = std::make_unique<TImportPatch>("gdi32.dll", "CreateDIBPatternBrushPt",
                                                       reinterpret_cast<void*>(&CountBrush));
                makeBrush = patch->Original<decltype(makeBrush)>();
                break;
            case Fault::BrushRefused:
                patch = std::make_unique<TImportPatch>("gdi32.dll", "CreateDIBPatternBrushPt",
                                                       reinterpret_cast<void*>(&RefuseBrush));
                break;
            case Fault::BitsRefused:
                patch = std::make_unique<TImportPatch>("gdi32.dll", "SetDIBitsToDevice",
                                                       reinterpret_cast<void*>(&RefuseBits));
                break;
            case Fault::NoGdiHandles: exhausted = std::make_unique<TNoGdiHandles>(); break;
            }
            ASSERT_TRUE(!patch || patch->Patched());
            PaintDrawing(target.DC(), drawing, 3, 2);
            GdiFlush();
        }
        if (row.Refused == Fault::None) {
            EXPECT_EQ(brushesMade, scene->Brushes) << "pattern brushes asked for";
        }
        int wrong = 0;
        for (int y = 0; y < s.Height; ++y)
            for (int x = 0; x < s.Width; ++x) {
                const bool inside = x >= 3 && x < 63 && y >= 2 && y < 42;
                const std::uint32_t want = inside ? expected.View().Row(y - 2)[x - 3] : untouched;
                if ((s.Row(y)[x] & 0x00FFFFFF) != want && ++wrong <= 3)
                    ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex
                                  << (s.Row(y)[x] & 0x00FFFFFF) << " instead of " << want;
            }
    }
}

// The form's colour, and the picture over it, with no GDI handle left to the process.
TEST(FormPaint, PaintsWithNoGdiHandleLeft)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 60, 40);
    auto* image = ImageOn(*form, 10, 5, 20, 15);
    const TBitmap picture = Loaded(Direct(20, 15, 24, false));
    image->Canvas()->Draw(0, 0, &picture);
    const TDibSection target(60, 40);
    const TSurface& s = target.Surface();
    target.Fill(TDibSection::Untouched);
    {
        const TNoGdiHandles exhausted;
        SendMessageW(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(target.DC()),
                     PRF_CLIENT);
        GdiFlush();
    }
    const std::uint32_t face = wintest::SystemPixel(COLOR_BTNFACE);
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            const bool onPicture = x >= 10 && x < 30 && y >= 5 && y < 20;
            ASSERT_EQ(s.Row(y)[x] & 0x00FFFFFF,
                      onPicture ? picture.Picture()->At(x - 10, y - 5) : face)
                << x << ", " << y;
        }
}

// A drawing larger than the ceiling of a picture's pixels records what is drawn on it and paints
// it: here the middle of a 10240 x 8192 screen, a picture centred over the desktop colour.
TEST(ImagePaint, PaintsADrawingLargerThanAnyPicture)
{
    TDrawing drawing(10240, 8192);
    TCanvas canvas(drawing);
    const TBitmap picture = Loaded(Direct(40, 30, 24, false));
    canvas.Brush->Color = TColor(0x00336699);
    canvas.FillRect(TRect{0, 0, 10240, 8192});
    canvas.Draw((10240 - 40) / 2, (8192 - 30) / 2, &picture);
    ASSERT_EQ(drawing.Records().size(), 2u);

    // The target shows (5080, 4051) to (5160, 4111) of the drawing.
    const TDibSection target(80, 60);
    PaintDrawing(target.DC(), drawing, -5080, -4051);
    GdiFlush();
    const TSurface& s = target.Surface();
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x) {
            const int px = x + 5080 - 5100, py = y + 4051 - 4081;
            const bool onPicture = px >= 0 && px < 40 && py >= 0 && py < 30;
            ASSERT_EQ(s.Row(y)[x] & 0x00FFFFFF,
                      onPicture ? picture.Picture()->At(px, py) : 0x00996633u)
                << x << ", " << y;
        }
}
