// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// How dense the session's screens are, found without their platform: Qt
// scales its drawing (and turns font hinting off) by this figure over 96,
// and the offscreen platform does the same when QT_FONT_DPI says so.
struct SessionDensity {
    std::optional<int> fontDpi;  // a QT_FONT_DPI the offscreen platform lacks
    QString source;              // where the figure came from, for the user
};

// For a session on `platforms` (a QT_QPA_PLATFORM list; the first counts):
// QT_FONT_DPI where the user set it, which every platform applies; on X11
// the X server's Xft.dpi resource; on Wayland QT_WAYLAND_FORCE_DPI when it is
// a number; else none, Qt's 96.
SessionDensity DensityWithoutPlatform(const QByteArray& platforms);
