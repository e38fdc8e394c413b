#pragma once

#include <QApplication>

// The application object: an error that no handler caught is shown in a
// plain error box with its text, and the message loop carries on.
class QuilletApplication : public QApplication {
    Q_OBJECT

public:
    QuilletApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The plain error box.
    static void showError(const QString& text);
};
