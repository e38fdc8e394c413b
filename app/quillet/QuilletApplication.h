// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <functional>

// The application object: an error that no handler caught is shown in a
// plain error box with its text, and the message loop carries on.
class QuilletApplication : public QApplication {
    Q_OBJECT

public:
    QuilletApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `ending` when the application is told to end (a quit request, a
    // termination signal, the session manager), before its windows close.
    void setEnding(std::function<void()> ending) { ending_ = std::move(ending); }

    // The plain error box.
    static void showError(const QString& text);

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> ending_;
};
