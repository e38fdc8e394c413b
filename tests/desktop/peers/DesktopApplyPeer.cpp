// SPDX-License-Identifier: MIT
// Runs the save and close command's desktop steps in a fresh process, so that
// each run meets GIO's settings store as configured by its own environment:
// desktop_apply_peer OUTPUT STYLE. Prints the error text and exits 1 on
// failure.
#include <QGuiApplication>
#include <cstdio>

#include "desktop/DesktopValues.h"
#include "desktop/DesktopWallpaper.h"
#include "util/QuilletError.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) return 2;
    try {
        WriteDesktopValues(arguments.at(2).toInt());
        SetDesktopWallpaper(arguments.at(1));
    } catch (const QuilletError& error) {
        std::fprintf(stderr, "%s\n", error.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
