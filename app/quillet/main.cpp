#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <exception>

#include "QuilletApplication.h"
#include "QuilletBuild.h"
#include "app/instance/InstanceDirectory.h"
#include "app/instance/RunningInstances.h"
#include "ui/Unit1.h"
#include "util/ConsoleLine.h"
#include "util/QuilletError.h"

namespace {

constexpr char Usage[] =
    "usage: quillet [change | /quit | --help | --version]\n"
    "Keeps a short note in view by writing it into the desktop wallpaper.\n"
    "  (nothing)  open the window with your note\n"
    "  change     compose a new wallpaper from a random picture of your wallpaper\n"
    "             folder with your note, set it and exit\n"
    "  /quit      close a running Quillet; it keeps its note and settings\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "See quillet(1) and quillet-render(1).\n";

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

int RunWindow(int argc, char** argv)
{
    QuilletApplication app(argc, argv);
    try {
        WindowSetup setup;
        setup.arguments = QApplication::arguments().mid(1);
        TForm1 form(std::move(setup));
        InstanceListener listener(InstanceDirectory(), [&form] { return form.close(); });
        listener.listen();
        form.show();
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
    if (argc > 1 && std::strcmp(argv[1], "/quit") == 0) return QuitRunningQuillet(argc, argv);
    // Answered without a window, so they work in a terminal with no display.
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillet %s\n", QuilletVersion);
        return 0;
    }
    return RunWindow(argc, argv);
}
