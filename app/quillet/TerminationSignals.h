// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a shutdown, a logout, a closed terminal), SIGINT and
// SIGQUIT (Ctrl-C, Ctrl-\ in the terminal it was started from) end the
// program the way a request to quit does, so the note and the settings are
// saved first. The signal handler only writes a byte to a pipe; the message
// loop reads it and asks the application to quit.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the signals it took back their default action.
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void takeSignals();

    QSocketNotifier* notifier_ = nullptr;
};
