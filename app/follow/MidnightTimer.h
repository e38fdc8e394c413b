// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

class QSocketNotifier;

// How long from `now` until the next midnight of its time zone (or the first
// moment of the next day where the clocks skip midnight), in milliseconds.
qint64 MsecsToNextMidnight(const QDateTime& now);

// Signals when the local date may have changed: at each local midnight, and
// whenever the system clock is set (by hand, by NTP stepping it, on wake from
// sleep). Nothing runs in between: the midnight is a kernel timer on the
// boot clock, which counts sleep too, so a midnight slept through fires on
// waking; the clock being set cancels a second timer on the real-time clock,
// which wakes us then.
class MidnightTimer : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // `now` tells the local time (tests give their own); throws QuilletError
    // when the kernel's timers cannot be had.
    explicit MidnightTimer(Clock now = &QDateTime::currentDateTime, QObject* parent = nullptr);
    ~MidnightTimer() override;
    MidnightTimer(const MidnightTimer&) = delete;
    MidnightTimer& operator=(const MidnightTimer&) = delete;

Q_SIGNALS:
    void dateMayHaveChanged();

private:
    void armMidnight();
    void armClockSet();
    void midnightReached();
    void clockSet();

    Clock now_;
    int midnightFd_ = -1;
    int clockSetFd_ = -1;
    QSocketNotifier* midnightNotifier_ = nullptr;
    QSocketNotifier* clockSetNotifier_ = nullptr;
};
