#pragma once

#include <QString>

// Makes the picture at `path` (the composed "OutTest.BMP") the desktop
// wallpaper of the running desktop, in the display style recorded in the
// desktop values. Throws QuilletError when no desktop could be told.
void SetDesktopWallpaper(const QString& path);
