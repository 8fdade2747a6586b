// The desktop wallpaper settings of the current user, and the placement they choose.
#pragma once

#include <string>

class TRegistry;

// The two registry values exactly as read: the stored UTF-16 text as the program's 8-bit text
// (WTF-8, see WideStrUtils.h: UTF-8, and an unpaired surrogate of a file name kept as it is), not
// trimmed, not parsed, not expanded. A missing value, a value without data and a key that did not
// open all give the empty string.
struct TWallpaperSettings {
    std::string Wallpaper;     // the path of the wallpaper file
    std::string TileWallpaper; // "0" for one centred copy; anything else tiles
};

enum TWallpaperPlacement {
    wpCentre, // one copy, centred over a fill of the desktop background colour
    wpTile,   // copies repeated across and down from the top-left corner
};

// Reads "Wallpaper", then "TileWallpaper", from HKEY_CURRENT_USER\control panel\desktop through
// the new reader Registry. Raises ERegistryException when a value is stored as anything but text
// (or vanishes while it is read); "TileWallpaper" is then not read if "Wallpaper" failed.
// Windows only.
TWallpaperSettings ReadWallpaperSettings(TRegistry* Registry);

// wpCentre exactly when TileWallpaper is the one character "0".
TWallpaperPlacement PlacementOf(const TWallpaperSettings& Settings);
