// SPDX-License-Identifier: MIT
#include "desktop/SessionDesktop.h"

#include <QProcessEnvironment>
#include <utility>

#include "desktop/DesktopMonitors.h"
#include "desktop/DesktopValues.h"
#include "desktop/DesktopWallpaper.h"

// Hands each desktop step on to a free function, giving the process's own environment to those
// that look for monitors or set the wallpaper.
void SessionDesktop::writeDesktopValues(int wallStyleIndex) { WriteDesktopValues(wallStyleIndex); }

Monitors SessionDesktop::monitors()
{
    return DesktopMonitors(QProcessEnvironment::systemEnvironment());
}

bool SessionDesktop::takesMonitorPixels()
{
    return DesktopTakesMonitorPixels(QProcessEnvironment::systemEnvironment());
}

void SessionDesktop::setWallpaper(const QString& path, MonitorPictures pictures)
{
    // The style comes from the recorded values, so a newly chosen one counts here only after
    // writeDesktopValues() has stored it.
    SetDesktopWallpaper(path, ReadDesktopWallpaperStyle(), QProcessEnvironment::systemEnvironment(),
                        std::move(pictures));
}
