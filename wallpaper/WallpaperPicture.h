// The wallpaper file read into a bitmap, and the screen-sized picture composed from it.
#pragma once

#include "WallpaperSettings.h"

#include <string>

class TBitmap;
class TCanvas;

// Loads the file at Path (the "Wallpaper" setting, unchanged) into the new, empty Bitmap and gives
// its width and height as the file's header states them (0 and 0 for an empty file). Raises the
// bitmap's loading errors.
void LoadWallpaperBitmap(TBitmap* Bitmap, const std::string& Path, int& Width, int& Height);

// Paints the whole W × H picture onto Canvas: for wpCentre one copy of Bitmap in the middle of a
// fill of the desktop background colour, for wpTile copies from the top-left corner, row by row
// from the top, each row from left to right. Width and Height are what LoadWallpaperBitmap gave.
void ComposeWallpaper(TCanvas* Canvas, int W, int H, const TBitmap* Bitmap, int Width, int Height,
                      TWallpaperPlacement Placement);
