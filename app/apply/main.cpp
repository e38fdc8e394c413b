// SPDX-License-Identifier: MIT
// quillet-apply: the desktop side of quillet-render --apply. It is a program
// of its own so that quillet-render loads the desktop libraries (GIO, D-Bus,
// xcb and theirs, a fifth of its start-up) only when it is asked to apply.
//
//   quillet-apply values STYLE    record the display style in the desktop values
//   quillet-apply wallpaper FILE  make FILE the desktop wallpaper
//
// A failure's text goes to standard error and the exit code is 1.

#include <QGuiApplication>
#include <cstdio>

#include "app/common/DisplayPlatform.h"
#include "desktop/DesktopValues.h"
#include "desktop/DesktopWallpaper.h"
#include "util/ConsoleLine.h"
#include "util/FileSizeLimit.h"
#include "util/QuilletError.h"

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsFailedWrite();
    const QString step = argc == 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString value = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    bool isNumber = false;
    const int style = value.toInt(&isNumber);
    if (!(step == QStringLiteral("values") && isNumber) && step != QStringLiteral("wallpaper")) {
        std::fputs("usage: quillet-apply values STYLE | quillet-apply wallpaper FILE\n", stderr);
        return 2;
    }
    const auto failure = CaughtError([&] {
        const auto app = StartHeadlessApplication(argc, argv, QStringLiteral("quillet-apply"));
        if (step == QStringLiteral("values"))
            WriteDesktopValues(style);
        else
            SetDesktopWallpaper(value);
    });
    if (!failure) return 0;
    PrintLine(stderr, *failure);
    return 1;
}
