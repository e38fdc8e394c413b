// SPDX-License-Identifier: MIT
#include "QuilletApplication.h"

#include <QIcon>
#include <QMessageBox>

#include "QuilletBuild.h"
#include "util/QuilletError.h"

QuilletApplication::QuilletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("quillet"));
    setApplicationDisplayName(QStringLiteral("Quillet"));
    setApplicationVersion(QLatin1String(QuilletVersion));
    // Matches the window to its menu entry and icon on X11 and Wayland.
    setDesktopFileName(QLatin1String(QuilletAppId));
    // Built in, so a build-tree copy carries it as well as an installed one;
    // every window and dialog takes it from here.
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/quillet/icons/quillet-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool QuilletApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    if (const auto error = CaughtError([&] { handled = QApplication::notify(receiver, event); }))
        showError(*error);
    return handled;
}

bool QuilletApplication::event(QEvent* event)
{
    if (event->type() == QEvent::Quit && ending_) ending_();
    return QApplication::event(event);
}

void QuilletApplication::showError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillet"), text, QMessageBox::Ok);
    box.exec();
}
