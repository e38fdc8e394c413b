// SPDX-License-Identifier: MIT
#include "app/quillet/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// The pipe the handler writes to: read end, write end.
int wakeUp[2] = {-1, -1};

// Runs inside the signal: only async-signal-safe calls, errno kept.
void OnTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing more is needed.
    [[maybe_unused]] const ssize_t written = ::write(wakeUp[1], &byte, 1);
    errno = savedErrno;
}

// Takes the signals that are not ignored: a program started in the
// background of a script, or under nohup, inherits SIGINT, SIGQUIT or SIGHUP
// ignored and keeps it so.
void TakeSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : Handled) {
        struct sigaction before = {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

void GiveSignalsBack()
{
    struct sigaction current = {};
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int signal : Handled) {
        if (::sigaction(signal, nullptr, &current) == 0 &&
            current.sa_handler == OnTerminationSignal)
            ::sigaction(signal, &standard, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // Without the pipe the signals keep their default action: the program
    // ends as it did before, but nothing is left half done.
    if (::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::takeSignals);
    TakeSignals();
}

TerminationSignals::~TerminationSignals()
{
    if (notifier_ == nullptr) return;
    GiveSignalsBack();
    delete notifier_;
    ::close(wakeUp[0]);
    ::close(wakeUp[1]);
    wakeUp[0] = wakeUp[1] = -1;
}

void TerminationSignals::takeSignals()
{
    char bytes[64];
    while (::read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}
