#include "QuilletApplication.h"

#include <QMessageBox>
#include <exception>

#include "util/QuilletError.h"

QuilletApplication::QuilletApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("quillet"));
    setApplicationDisplayName(QStringLiteral("Quillet"));
}

bool QuilletApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const QuilletError& error) {
        ShowError(error.text());
    } catch (const std::exception& error) {
        ShowError(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

bool QuilletApplication::event(QEvent* event)
{
    if (event->type() == QEvent::Quit && ending_) ending_();
    return QApplication::event(event);
}

void QuilletApplication::ShowError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillet"), text, QMessageBox::Ok);
    box.exec();
}
