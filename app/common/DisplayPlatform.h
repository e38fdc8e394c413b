// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <memory>

#include "app/common/RuntimeDirectory.h"

// Which display platform the programs start on, and what they do when none
// of the session's can start: a Wayland socket without a compositor, an X
// server that is gone, a platform plugin that is not installed. Qt itself
// would end the program with an abort there.

// "none of the display platforms "wayland;xcb" could start".
QString NoSessionPlatformStarted();

// While one lives, a platform that cannot start ends the program with exit
// code 1 and `failure` on standard error, where Qt would abort.
class PlatformStartGuard {
public:
    explicit PlatformStartGuard(const QString& failure);
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};

template <typename Application>
std::unique_ptr<Application> StartApplication(int& argc, char** argv, const QString& failure)
{
    ProvideRuntimeDirectory();
    const PlatformStartGuard guard(failure);
    return std::make_unique<Application>(argc, argv);
}

// The application object of a program without windows (`program` names it
// on standard error). Timers, ssh sessions and scripts have no display: they
// draw offscreen, which draws the same text. Otherwise the session's
// platforms are tried first; where none starts, it draws offscreen at the
// density the session's screen would have had, and says so in one line.
// Qt is given `argc` and `argv`; a program that starts over for that density
// runs `commandLine` again (main's own argv, ending with a null pointer).
std::unique_ptr<QGuiApplication> StartHeadlessApplication(int& argc, char** argv,
                                                          char** commandLine,
                                                          const QString& program);
