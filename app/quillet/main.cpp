#include "QuilletApplication.h"

#include "app/instance/InstanceDirectory.h"
#include "app/instance/RunningInstances.h"
#include "ui/BringToFront.h"
#include "ui/StartArguments.h"
#include "ui/Unit1.h"
#include "util/ConsoleLine.h"
#include "util/QuilletError.h"

#include <QCoreApplication>

#include <cstring>
#include <exception>
#include <memory>

namespace {

// "quillet /quit": close one running instance (the most recently started)
// and end, without a window of our own.
int QuitRunningQuillet(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        QuitRunningInstance(InstanceDirectory());
    } catch (const QuilletError& error) {
        // No window to show it in; the exit code stays 0 as for any "/quit".
        PrintLine(stderr, error.text());
    }
    return 0;
}

// The instance directory, or an empty string when no safe one can be had:
// the window then runs all the same, only other starts cannot reach it.
QString ReachableInstanceDirectory()
{
    try {
        return InstanceDirectory();
    } catch (const QuilletError& error) {
        PrintLine(stderr,
                  error.text() + QStringLiteral("; \"quillet /quit\" cannot reach this window"));
        return {};
    }
}

int RunWindow(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    try {
        WindowSetup setup;
        setup.arguments = QApplication::arguments().mid(1);
        const bool automation = AsksForFolderAutomation(setup.arguments);
        const QString instances = ReachableInstanceDirectory();
        // A second window on the same note would overwrite the first one's
        // words when it closes: a plain start hands over to the running one.
        if (!automation && !instances.isEmpty() &&
            ShowRunningInstance(instances) == ShowResult::Shown)
            return 0;

        TForm1 form(std::move(setup));
        bool interactive = false;
        std::unique_ptr<InstanceListener> listener;
        if (!instances.isEmpty()) {
            listener = std::make_unique<InstanceListener>(
                instances, [&form] { return form.close(); },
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
        app.exec();
    } catch (const QuilletError& error) {
        QuilletApplication::ShowError(error.text());
    } catch (const std::exception& error) {
        QuilletApplication::ShowError(QString::fromLocal8Bit(error.what()));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the first argument is looked at, and "/quit" only in this spelling.
    if (argc > 1 && std::strcmp(argv[1], "/quit") == 0)
        return QuitRunningQuillet(argc, argv);
    return RunWindow(argc, argv);
}
