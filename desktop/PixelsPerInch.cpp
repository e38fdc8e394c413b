// SPDX-License-Identifier: MIT
#include "desktop/PixelsPerInch.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

int PixelsPerInch()
{
    constexpr int Fallback = 96;
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (screen == nullptr) return Fallback;
    const int ppi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return ppi > 0 ? ppi : Fallback;
}
