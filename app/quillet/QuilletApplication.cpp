#include "QuilletApplication.h"

#include <QMessageBox>

#include "util/QuilletError.h"

QuilletApplication::QuilletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("quillet"));
    setApplicationDisplayName(QStringLiteral("Quillet"));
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
