// The wallpaper file read into a bitmap, and the picture composed from it, centred or tiled.
#include "WallpaperPicture.h"

#include "Graphics.h"

#include <cstdint>

void LoadWallpaperBitmap(TBitmap* Bitmap, const std::string& Path, int& Width, int& Height)
{
    Bitmap->LoadFromFile(Path);
    Width = Bitmap->Width();
    Height = Bitmap->Height();
}

namespace {

void FillWithDesktopColour(TCanvas* Canvas, int W, int H)
{
    Canvas->Brush->Color = clBackground;
    Canvas->Brush->Style = bsSolid;
    Canvas->FillRect(TRect{0, 0, W, H});
}

} // namespace

void ComposeWallpaper(TCanvas* Canvas, int W, int H, const TBitmap* Bitmap, int Width, int Height,
                      TWallpaperPlacement Placement)
{
    // A picture stored top down has a negative height; it is placed by its number of rows.
    // (The decoder refuses a height of INT_MIN, so the negation cannot overflow.)
    const int rows = Height < 0 ? -Height : Height;

    if (Placement == wpCentre) {
        FillWithDesktopColour(Canvas, W, H);
        // Signed halving rounds toward zero: the odd column goes to the right, the odd row to
        // the bottom, on the screen or cut off beyond it.
        Canvas->Draw((W - Width) / 2, (H - rows) / 2, Bitmap);
        return;
    }

    // Copies of a picture with no columns or no rows would never advance: show the desktop
    // colour, as the desktop itself does with no picture.
    if (Width < 1 || rows < 1) {
        FillWithDesktopColour(Canvas, W, H);
        return;
    }
    // Unsigned positions: each is below W or H, at most INT_MAX, when it is drawn at, so the last
    // step past a large screen stays below 2^32 and the loops still end. They are 32 bits wide,
    // as a 32-bit processor's registers are: tiling a tiny picture makes millions of steps.
    const unsigned right = W > 0 ? unsigned(W) : 0, bottom = H > 0 ? unsigned(H) : 0;
    for (unsigned y = 0; y < bottom; y += unsigned(rows))
        for (unsigned x = 0; x < right; x += unsigned(Width))
            Canvas->Draw(int(x), int(y), Bitmap);
}
