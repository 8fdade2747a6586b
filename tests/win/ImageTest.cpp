// The image control: its picture is made on the first use of its canvas, and the form paints it
// at its own size, cut off at the control's bounds, over the form's colour.
#include "WinTest.h"

#include "Consts.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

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

TEST(Image, APictureTooLargeForTheSystemIsEOutOfResourcesAndLeavesNoPicture)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, 100000, 100000);
    try {
        image.Canvas();
        FAIL() << "a 100000 x 100000 picture was made";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), Consts::SOutOfResources);
    }
    EXPECT_EQ(image.Picture(), nullptr);
    image.SetBounds(0, 0, 4, 4);
    EXPECT_EQ(image.Canvas()->Surface().Width, 4);
}

TEST(Image, WithNoSizeHasACanvasWithoutPixels)
{
    TImage image(nullptr);
    image.SetBounds(0, 0, 0, 10);
    const TSurface& surface = image.Canvas()->Surface();
    EXPECT_EQ(surface.Width * surface.Height, 0);
    image.Canvas()->FillRect(TRect{0, 0, 10, 10}); // draws nothing, and nowhere else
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
