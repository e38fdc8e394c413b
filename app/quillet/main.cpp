// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QPointer>
#include <QSessionManager>
#include <cstdio>
#include <memory>
#include <optional>

#include "QuilletApplication.h"
#include "QuilletBuild.h"
#include "app/common/CommandLine.h"
#include "app/common/DisplayPlatform.h"
#include "app/common/PictureLayerFolder.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/InstanceLock.h"
#include "app/instance/RunningInstances.h"
#include "app/instance/SingleWindow.h"
#include "app/quillet/TerminationSignals.h"
#include "ui/BringToFront.h"
#include "ui/StartArguments.h"
#include "ui/Unit1.h"
#include "util/ConsoleLine.h"
#include "util/FileSizeLimit.h"
#include "util/QuilletError.h"

namespace {

// "quillet /quit": close one running instance (the most recently started)
// and end, without a window of our own.
int QuitRunningQuillet(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // No window to show an error in; the exit code stays 0 as for any "/quit".
    if (const auto error = CaughtError([] { QuitRunningInstance(InstanceDirectory()); }))
        PrintLine(stderr, *error);
    return 0;
}

// Saves that failed while the program ended without asking: nobody is there
// to answer an error box, so they go to standard error.
void ReportFailures(const QStringList& failures)
{
    for (const QString& failure : failures) PrintLine(stderr, failure);
}

// The instance directory, or an empty string when no safe one can be had:
// the window then runs all the same, only other starts cannot reach it.
QString ReachableInstanceDirectory()
{
    QString directory;
    if (const auto error = CaughtError([&directory] { directory = InstanceDirectory(); }))
        PrintLine(stderr, *error + QStringLiteral("; \"quillet /quit\" cannot reach this window"));
    return directory;
}

// Where Qt would abort: what to install or set.
QString NoWindowWithout()
{
    return QStringLiteral(
               "quillet: cannot open a window: %1. Run Quillet in a desktop session (DISPLAY or "
               "WAYLAND_DISPLAY naming a running display server), install qt6-wayland for "
               "Wayland, or set QT_QPA_PLATFORM to a platform plugin that works here.")
        .arg(NoSessionPlatformStarted());
}

int RunWindow(int argc, char** argv)
{
    const auto application = StartApplication<QuilletApplication>(argc, argv, NoWindowWithout());
    QuilletApplication& app = *application;
    KeepPictureLayersInUserCache();
    const auto error = CaughtError([&app] {
        WindowSetup setup;
        setup.arguments = QApplication::arguments().mid(1);
        const bool automation = AsksForFolderAutomation(setup.arguments);
        const QString instances = ReachableInstanceDirectory();
        // A second window on the same note would overwrite the first one's
        // words when it closes: a plain start hands over to the running one.
        // The unattended run goes ahead beside a window; when there is none,
        // it keeps a plain start waiting until it is done.
        std::optional<InstanceLock> windowLock;
        if (!instances.isEmpty()) {
            windowLock = automation ? InstanceLock::TryTake(instances, WindowLockName)
                                    : TakeWindowOrHandOver(instances);
            if (!automation && !windowLock) return;
        }

        TForm1 form(std::move(setup));
        // Every request to end ("/quit", SIGTERM, SIGHUP, the session
        // manager) saves what can be saved and ends, even when a save fails.
        app.setEnding([window = QPointer<TForm1>(&form)] {
            if (window) ReportFailures(window->CloseAnyway());
        });
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                         [&form](QSessionManager&) { ReportFailures(form.SaveWhatCanBeSaved()); });
        const TerminationSignals terminationSignals;
        bool interactive = false;
        std::unique_ptr<InstanceListener> listener;
        if (!instances.isEmpty()) {
            listener = std::make_unique<InstanceListener>(
                instances,
                [&form] {
                    QCoreApplication::quit();
                    return !form.isVisible();
                },
                [&form, &interactive] {
                    if (interactive) BringToFront(form);
                    return interactive;
                });
            if (!listener->listen())
                PrintLine(stderr, QStringLiteral("Cannot listen in %1; \"quillet /quit\" cannot "
                                                 "reach this window")
                                      .arg(instances));
        }
        form.show();
        // Queued behind the automation that showing a "change" run queues: a
        // window still there afterwards is one the user works in.
        QMetaObject::invokeMethod(
            &app, [&interactive] { interactive = true; }, Qt::QueuedConnection);
        QApplication::exec();
    });
    if (error) QuilletApplication::showError(*error);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsFailedWrite();
    QString error;
    const std::optional<StartRequest> request =
        ParseStartRequest(CommandLineArguments(argc, argv), error);
    if (!request) return RefuseCommandLine(QStringLiteral("quillet"), error, StartUsage());
    switch (*request) {
        case StartRequest::Quit:
            return QuitRunningQuillet(argc, argv);
        // Answered without a window, so they work in a terminal with no display.
        case StartRequest::Help:
            std::fputs(StartUsage().toLocal8Bit().constData(), stdout);
            return 0;
        case StartRequest::Version:
            std::printf("quillet %s\n", QuilletVersion);
            return 0;
        case StartRequest::Window:
            break;
    }
    return RunWindow(argc, argv);
}
