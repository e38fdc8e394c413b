// SPDX-License-Identifier: MIT
#include "app/instance/SingleWindow.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>

#include "app/instance/RunningInstances.h"
#include "util/QuilletError.h"

namespace {

constexpr int PollMs = 50;
constexpr int ShowTimeoutMs = 5000;

}  // namespace

std::optional<InstanceLock> TakeWindowOrHandOver(const QString& instanceDirectory, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Asked first, so that a window of an earlier version, which holds
        // no lock, is found as well.
        const int answerMs =
            static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, ShowTimeoutMs));
        if (ShowRunningInstance(instanceDirectory, answerMs) == ShowResult::Shown)
            return std::nullopt;
        if (auto lock = InstanceLock::TryTake(instanceDirectory, WindowLockName)) return lock;
        if (deadline.hasExpired())
            throw QuilletError(QStringLiteral(
                "Another Quillet window is starting or closing and does not answer; try again "
                "in a moment"));
        QThread::msleep(PollMs);
    }
}
