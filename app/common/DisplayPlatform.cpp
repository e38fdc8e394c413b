// SPDX-License-Identifier: MIT
#include "app/common/DisplayPlatform.h"

#include <unistd.h>

#include <QByteArrayList>
#include <QScreen>
#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/common/SessionDensity.h"
#include "desktop/PixelsPerInch.h"
#include "util/ConsoleLine.h"

namespace {

constexpr char Offscreen[] = "offscreen";

QString& StartFailure()
{
    static QString failure;
    return failure;
}
QtMessageHandler handlerBeforeStart = nullptr;

void EndWhenNoPlatformStarts(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        PrintLine(stderr, StartFailure());
        std::_Exit(1);
    }
    if (handlerBeforeStart != nullptr)
        handlerBeforeStart(type, context, text);
    else
        PrintLine(stderr, qFormatLogMessage(type, context, text));
}

bool NamesOffscreen(const QByteArray& platforms)
{
    for (const QByteArray& platform : platforms.split(';'))
        if (platform.split(':').constFirst().trimmed().toLower() == Offscreen) return true;
    return false;
}

// Set for the program as it starts over offscreen: what to say then, the
// platforms that failed and where the density came from, a line each.
constexpr char StartedOverNote[] = "QUILLET_STARTED_OVER_OFFSCREEN";

void SayDrawingOffscreen(const QString& program, const QString& noneStarted,
                         const QString& densitySource)
{
    PrintLine(stderr,
              QStringLiteral("%1: %2; drawing offscreen at %3 pixels per inch, scale %4 (%5)")
                  .arg(program, noneStarted)
                  .arg(PixelsPerInch())
                  .arg(QGuiApplication::primaryScreen()->devicePixelRatio())
                  .arg(densitySource));
}

bool NoDisplay()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The platforms Qt tries, in its own order: those named in QT_QPA_PLATFORM,
// else Wayland in a Wayland session, then X11.
QByteArray SessionPlatforms()
{
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    if (!named.isEmpty()) return named;
    // As QGuiApplication orders them when the user names none, ending with
    // its built-in default (X11 in Linux builds, where platformName() does
    // not tell it before the application object exists).
    QByteArrayList order;
    if (qEnvironmentVariableIsSet("DISPLAY")) order << "xcb";
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        order.prepend("wayland");
    QByteArray builtIn = QGuiApplication::platformName().toLatin1();
    if (builtIn.isEmpty()) builtIn = "xcb";
    if (!order.contains(builtIn)) order << builtIn;
    return order.join(';');
}

}  // namespace

QString NoSessionPlatformStarted()
{
    return QStringLiteral("none of the display platforms \"%1\" could start")
        .arg(QString::fromLocal8Bit(SessionPlatforms()));
}

PlatformStartGuard::PlatformStartGuard(const QString& failure)
{
    StartFailure() = failure;
    handlerBeforeStart = qInstallMessageHandler(EndWhenNoPlatformStarts);
}

PlatformStartGuard::~PlatformStartGuard() { qInstallMessageHandler(handlerBeforeStart); }

std::unique_ptr<QGuiApplication> StartHeadlessApplication(int& argc, char** argv,
                                                          char** commandLine,
                                                          const QString& program)
{
    const QString failure =
        QStringLiteral("%1: no display platform could start, not even offscreen").arg(program);
    const QByteArray startedOver = qgetenv(StartedOverNote);
    qunsetenv(StartedOverNote);
    if (!startedOver.isEmpty()) {
        auto app = StartApplication<QGuiApplication>(argc, argv, failure);
        const QStringList said = QString::fromLocal8Bit(startedOver).split(QLatin1Char('\n'));
        SayDrawingOffscreen(program, said.constFirst(), said.constLast());
        return app;
    }
    if (NoDisplay()) {
        qputenv("QT_QPA_PLATFORM", Offscreen);
        return StartApplication<QGuiApplication>(argc, argv, failure);
    }
    const QByteArray session = SessionPlatforms();
    if (NamesOffscreen(session)) return StartApplication<QGuiApplication>(argc, argv, failure);

    const QString noneStarted = NoSessionPlatformStarted();
    // Qt tries the platforms of a list in turn and starts the first that works.
    qputenv("QT_QPA_PLATFORM", session + ';' + Offscreen);
    auto app = StartApplication<QGuiApplication>(argc, argv, failure);
    if (QGuiApplication::platformName() != QLatin1String(Offscreen)) return app;

    // The helpers this program runs start offscreen at once.
    qputenv("QT_QPA_PLATFORM", Offscreen);
    SessionDensity density = DensityWithoutPlatform(session);
    if (density.fontDpi) {
        // Qt reads the density once in a process, as its first platform
        // starts: the program starts over, offscreen at the session's.
        qputenv("QT_FONT_DPI", QByteArray::number(*density.fontDpi));
        qputenv(StartedOverNote, (noneStarted + QLatin1Char('\n') + density.source).toLocal8Bit());
        std::fflush(nullptr);
        ::execv("/proc/self/exe", commandLine);
        density.source = QStringLiteral("the default; cannot start over at %1: %2")
                             .arg(density.source, QString::fromLocal8Bit(std::strerror(errno)));
        qunsetenv(StartedOverNote);
        qunsetenv("QT_FONT_DPI");
    }
    SayDrawingOffscreen(program, noneStarted, density.source);
    return app;
}
