// SPDX-License-Identifier: MIT
#pragma once

#include "desktop/SaveWallpaper.h"

// The desktop steps done on the desktop this program runs in (its own
// environment): the desktop values in the user's folder, the desktop's
// monitors, the wallpaper in the display style the values record. The
// window's "Save & Close" and quillet-render --apply both go through it.
class SessionDesktop final : public DesktopSteps {
public:
    void writeDesktopValues(int wallStyleIndex) override;
    Monitors monitors() override;
    bool takesMonitorPixels() override;
    void setWallpaper(const QString& path, MonitorPictures pictures) override;
};
