// The image control: its picture is made on the first use of its canvas, and the form paints it
// at its own size, cut off at the control's bounds, over the form's colour.
#include "WinTest.h"

#include "Consts.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Surface.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

TEST(Image, TheFirstCanvasUseMakesAWhitePictureOfTheSizeOfThatMomentWhichKeepsItsSize)
{
    TImage image(nullptr);
    EXPECT_EQ(image.Width(), 105);
    EXPECT_EQ(image.Height(), 105);
    image.SetBounds(0, 0, 30, 20);
    EXPECT_EQ(image.Picture(), nullptr);

    TCanvas* canvas = image.Canvas();
    ASSERT_NE(image.Picture(), nullptr);
    const TSurface& surface = canvas->Surface();
    EXPECT_EQ(surface.Width, 30);
    EXPECT_EQ(surface.Height, 20);
    for (int y = 0; y < surface.Height; ++y)
        for (int x = 0; x < surface.Width; ++x)
            ASSERT_EQ(surface.Row(y)[x], 0x00FFFFFFu) << "at " << x << ", " << y;

    image.SetBounds(0, 0, 1024, 768);
    EXPECT_EQ(image.Canvas(), canvas);
    EXPECT_EQ(image.Canvas()->Surface().Width, 30);
    EXPECT_EQ(image.Picture()->Surface().Height, 20);
}

// Whether the system makes a 32-bit top-down DIB section of Width × Height, as TImage asks for.
bool SystemMakesADibSection(int Width, int Height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap)
        DeleteObject(bitmap);
    return bitmap && bits;
}

// Refused by the program's own ceiling, the one of every picture (TPixelBuffer::MaxBytes), or by
// CreateDIBSection: either way EOutOfResources, no picture, and a canvas of a smaller size later.
TEST(Image, APictureTooLargeForTheProgramOrTheSystemIsEOutOfResourcesAndLeavesNoPicture)
{
    const struct {
        const char* name;
        int Width, Height;
        bool WithinTheCeiling, SystemMakesIt;
    } rows[] = {
        // Without the ceiling, the system would make it.
        {"a row over the ceiling", 8192, 8193, false, true},
        {"far over the ceiling", 100000, 100000, false, false},
        // As many bytes as the ceiling allows, in one row of 2^31 bits: Wine refuses it, and makes
        // one of a pixel fewer.
        {"within the ceiling, a row too long for the system", 67108864, 1, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(std::uint64_t(row.Width) * std::uint64_t(row.Height) * sizeof(TPixel) <=
                      TPixelBuffer::MaxBytes,
                  row.WithinTheCeiling);
        ASSERT_EQ(SystemMakesADibSection(row.Width, row.Height), row.SystemMakesIt)
            << "CreateDIBSection of " << row.Width << " x " << row.Height
            << (row.SystemMakesIt ? " failed" : " succeeded")
            << ": the row would test something else here";
        TImage image(nullptr);
        image.SetBounds(0, 0, row.Width, row.Height);
        try {
            image.Canvas();
            ADD_FAILURE() << "a " << row.Width << " x " << row.Height << " picture was made";
        } catch (const EOutOfResources& e) {
            EXPECT_EQ(e.Message(), Consts::SOutOfResources);
        }
        EXPECT_EQ(image.Picture(), nullptr);
        image.SetBounds(0, 0, 4, 4);
        EXPECT_EQ(image.Canvas()->Surface().Width, 4);
    }
}

TEST(Image, WithNoSizeHasACanvasWithoutPixels)
{
    const struct {
        const char* name;
        int Width, Height;
    } rows[] = {{"no columns", 0, 10}, {"no rows", 10, 0}, {"neither", 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TImage image(nullptr);
        image.SetBounds(0, 0, row.Width, row.Height);
        TCanvas* canvas = image.Canvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_NE(image.Picture(), nullptr);
        const TSurface& surface = canvas->Surface();
        EXPECT_EQ(surface.Bits, nullptr);
        EXPECT_EQ(surface.Width * surface.Height, 0);
        canvas->FillRect(TRect{0, 0, 10, 10}); // nothing to draw on: it must touch no memory
    }
}

TEST(FormPaint, ShowsThePictureAtItsSizeCutOffAtTheBoundsAndTheFormColourElsewhere)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 120, 80);
    auto* picture = new TImage(form.get());
    picture->SetParent(form.get());
    picture->SetBounds(10, 20, 30, 40);
    TCanvas* canvas = picture->Canvas(); // 30 × 40
    canvas->Brush->Color = 0x0000FF;     // red, as a COLORREF
    canvas->FillRect(TRect{0, 0, 30, 40});
    picture->SetBounds(10, 20, 50, 20); // wider than the picture, and not as high
    auto* empty = new TImage(form.get());
    empty->SetParent(form.get());
    empty->SetBounds(70, 10, 20, 20);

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
