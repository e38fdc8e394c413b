#include <QCoreApplication>
#include <cstring>

#include "QuilletApplication.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/RunningInstances.h"
#include "ui/Unit1.h"
#include "util/ConsoleLine.h"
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

int RunWindow(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    const auto error = CaughtError([] {
        WindowSetup setup;
        setup.arguments = QApplication::arguments().mid(1);
        TForm1 form(std::move(setup));
        InstanceListener listener(InstanceDirectory(), [&form] { return form.close(); });
        listener.listen();
        form.show();
        QApplication::exec();
    });
    if (error) QuilletApplication::showError(*error);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the first argument is looked at, and "/quit" only in this spelling.
    if (argc > 1 && std::strcmp(argv[1], "/quit") == 0) return QuitRunningQuillet(argc, argv);
    return RunWindow(argc, argv);
}
