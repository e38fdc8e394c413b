// SPDX-License-Identifier: MIT
#include "app/follow/QtScreenWatch.h"

#include <QGuiApplication>
#include <QScreen>

// Turns changes of Qt's screens into monitorsMayHaveChanged, hooking up the screens present at
// construction and each one added later.
QtScreenWatch::QtScreenWatch()
{
    const auto app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // The new screen has no connections of its own yet; without this its later resizes would
        // go unnoticed.
        watch(screen);
        Q_EMIT monitorsMayHaveChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &MonitorWatch::monitorsMayHaveChanged);
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
}

// Needs no counterpart for a removed screen, as Qt drops a destroyed object's connections.
void QtScreenWatch::watch(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &MonitorWatch::monitorsMayHaveChanged);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this,
            &MonitorWatch::monitorsMayHaveChanged);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this,
            &MonitorWatch::monitorsMayHaveChanged);
}
