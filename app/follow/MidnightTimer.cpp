// SPDX-License-Identifier: MIT
#include "app/follow/MidnightTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimeZone>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "util/QuilletError.h"

namespace {

// A timer rounded down by the kernel must not wake us a hair before the date
// turns.
constexpr qint64 PastMidnightMs = 250;

// Never reached: the clock-set timer exists only to be cancelled.
constexpr time_t FarFuture = 4102444800;  // 2100-01-01

int NewTimer(clockid_t clock)
{
    const int fd = ::timerfd_create(clock, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        throw QuilletError(QStringLiteral("Cannot create a timer: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
    return fd;
}

// Empties a timer's descriptor; false when the read said the clock was set.
bool Drain(int fd)
{
    std::uint64_t expirations = 0;
    return ::read(fd, &expirations, sizeof expirations) >= 0 || errno != ECANCELED;
}

}  // namespace

qint64 MsecsToNextMidnight(const QDateTime& now)
{
    const QDateTime next = now.date().addDays(1).startOfDay(now.timeZone());
    return std::max<qint64>(now.msecsTo(next), 0);
}

MidnightTimer::MidnightTimer(Clock now, QObject* parent) : QObject(parent), now_(std::move(now))
{
    midnightFd_ = NewTimer(CLOCK_BOOTTIME);
    try {
        clockSetFd_ = NewTimer(CLOCK_REALTIME);
    } catch (...) {
        ::close(midnightFd_);
        throw;
    }
    midnightNotifier_ = new QSocketNotifier(midnightFd_, QSocketNotifier::Read, this);
    clockSetNotifier_ = new QSocketNotifier(clockSetFd_, QSocketNotifier::Read, this);
    connect(midnightNotifier_, &QSocketNotifier::activated, this, &MidnightTimer::midnightReached);
    connect(clockSetNotifier_, &QSocketNotifier::activated, this, &MidnightTimer::clockSet);
    armMidnight();
    armClockSet();
}

MidnightTimer::~MidnightTimer()
{
    delete midnightNotifier_;
    delete clockSetNotifier_;
    ::close(midnightFd_);
    ::close(clockSetFd_);
}

void MidnightTimer::armMidnight()
{
    const qint64 ms = MsecsToNextMidnight(now_()) + PastMidnightMs;
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(ms / 1000);
    spec.it_value.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    ::timerfd_settime(midnightFd_, 0, &spec, nullptr);
}

void MidnightTimer::armClockSet()
{
    itimerspec spec{};
    spec.it_value.tv_sec = FarFuture;
    ::timerfd_settime(clockSetFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
}

void MidnightTimer::midnightReached()
{
    Drain(midnightFd_);
    armMidnight();
    Q_EMIT dateMayHaveChanged();
}

void MidnightTimer::clockSet()
{
    if (Drain(clockSetFd_)) return;
    armClockSet();
    // The next midnight is nearer or further now.
    armMidnight();
    Q_EMIT dateMayHaveChanged();
}
