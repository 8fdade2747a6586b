// The wallpaper settings' placement: only TileWallpaper "0" centres.
#include "WallpaperSettings.h"

TWallpaperPlacement PlacementOf(const TWallpaperSettings& Settings)
{
    // Byte for byte: "00", " 0", "0 " and "" all tile.
    return Settings.TileWallpaper == "0" ? wpCentre : wpTile;
}
