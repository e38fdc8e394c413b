// SPDX-License-Identifier: MIT
// quillet-apply: the desktop side of quillet-render --apply. It is a program
// of its own so that quillet-render loads the desktop libraries (GIO, D-Bus,
// xcb and theirs, a fifth of its start-up) only when it is asked to apply.
//
//   quillet-apply values STYLE    record the display style in the desktop values
//   quillet-apply monitors        print the monitors to compose for, one a line
//   quillet-apply wallpaper FILE [MONITOR PICTURE]...
//                                 make FILE the desktop wallpaper; each MONITOR
//                                 (a line as "monitors" prints it) gets its
//                                 own PICTURE
//
// Every argument is taken by its place, never as an option, so no file name
// can be mistaken for one. A failure's text goes to standard error and the
// exit code is 1; arguments that are not understood give 2.

#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "app/common/DisplayPlatform.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/DesktopValues.h"
#include "desktop/DesktopWallpaper.h"
#include "desktop/MonitorList.h"
#include "util/ConsoleLine.h"
#include "util/FileSizeLimit.h"
#include "util/QuilletError.h"

namespace {

struct Request {
    QString step;
    int style = 0;
    QString file;
    MonitorPictures pictures;
};

std::optional<Request> ParseRequest(const QStringList& arguments)
{
    Request request;
    request.step = arguments.value(0);
    if (request.step == QStringLiteral("values") && arguments.size() == 2) {
        bool isNumber = false;
        request.style = arguments.at(1).toInt(&isNumber);
        if (isNumber) return request;
    } else if (request.step == QStringLiteral("monitors") && arguments.size() == 1) {
        return request;
    } else if (request.step == QStringLiteral("wallpaper") && arguments.size() >= 2 &&
               arguments.size() % 2 == 0) {
        request.file = arguments.at(1);
        if (request.file.isEmpty()) return std::nullopt;
        for (qsizetype i = 2; i < arguments.size(); i += 2) {
            const auto failure = CaughtError([&] {
                request.pictures.push_back(
                    {ParseMonitorLine(arguments.at(i)), arguments.at(i + 1)});
            });
            if (failure || arguments.at(i + 1).isEmpty()) return std::nullopt;
        }
        return request;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsFailedWrite();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<Request> request = ParseRequest(arguments);
    if (!request) {
        std::fputs(
            "usage: quillet-apply values STYLE | quillet-apply monitors | "
            "quillet-apply wallpaper FILE [MONITOR PICTURE]...\n",
            stderr);
        return 2;
    }
    const auto failure = CaughtError([&] {
        // Qt reads options such as "-platform" from the arguments it is
        // given: it gets the program name alone.
        int qtArgc = 1;
        const auto app =
            StartHeadlessApplication(qtArgc, argv, argv, QStringLiteral("quillet-apply"));
        if (request->step == QStringLiteral("values")) {
            WriteDesktopValues(request->style);
        } else if (request->step == QStringLiteral("monitors")) {
            const QByteArray list =
                MonitorListText(DesktopMonitors(QProcessEnvironment::systemEnvironment()));
            std::fwrite(list.constData(), 1, static_cast<size_t>(list.size()), stdout);
        } else {
            SetDesktopWallpaper(request->file, request->pictures);
        }
    });
    if (!failure) return 0;
    PrintLine(stderr, *failure);
    return 1;
}
