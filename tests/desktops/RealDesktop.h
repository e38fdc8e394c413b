// SPDX-License-Identifier: MIT
#pragma once

// The steps every real-desktop test takes: skip when the desktop is not
// installed, then set a new picture in each display style the desktop
// supports and look at the screen after each.

#include <QList>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "DesktopSession.h"
#include "RenderAndApply.h"
#include "ScreenChecks.h"

// "PROGRAM (package PACKAGE) is not installed" for the first program of
// `needed` that is not on the PATH, else empty. The session's own programs
// (Xvfb, xrandr, dbus-daemon) are always among them.
QString MissingProgram(const std::vector<std::pair<QString, QString>>& needed);

struct RealDesktop {
    QString name;  // names its screenshot
    QList<ShownStyle> styles;
    QList<QRect> monitors;
    // Where its panels are.
    QList<QRect> covered;
    // The picture the desktop is set to show, from its own settings.
    std::function<QString()> configured;
};

// Waits up to `timeoutMs` until the screen shows `picture` in `style` on
// every monitor; the last screenshot taken is left in `screen`.
::testing::AssertionResult ScreenShows(const DesktopSession& session, const QImage& picture,
                                       ShownStyle style, const QList<QRect>& monitors,
                                       int timeoutMs, QImage* screen = nullptr,
                                       const QList<QRect>& covered = {});

// Sets a new picture in every style of `desktop` in turn through
// quillet-render --apply and checks each on screen, and that each switch
// removes the older copy only once the desktop names the new one.
void CheckEveryStyle(const DesktopSession& session, const RenderAndApply& quillet,
                     const RealDesktop& desktop);

// Full Screen Display through quillet-render --apply: a copy composed at
// each monitor's size, named for it in the order of `desktop.monitors`, and
// each monitor showing its own copy pixel for pixel.
void CheckFullScreen(const DesktopSession& session, const RenderAndApply& quillet,
                     const RealDesktop& desktop);

// Save & Close in the real window: a copy of the quillet program in the
// session's "Pictures" folder, its settings beside it naming a block picture
// stretched; then the desktop must name the new copy and show it.
void CheckSaveAndClose(const DesktopSession& session, const RenderAndApply& quillet,
                       const RealDesktop& desktop);
