// The wallpaper settings read from the current user's registry: Control Panel\Desktop.
#include "WallpaperSettings.h"

#include "Registry.h"

TWallpaperSettings ReadWallpaperSettings(TRegistry* Registry)
{
    Registry->SetRootKey(HKEY_CURRENT_USER);
    // A relative name, opened beneath the root; a missing key is not created, and when it does
    // not open both reads give the empty string.
    Registry->OpenKey("control panel\\desktop", false);

    TWallpaperSettings settings;
    settings.Wallpaper = Registry->ReadString("Wallpaper");
    settings.TileWallpaper = Registry->ReadString("TileWallpaper");
    return settings;
}
