// SPDX-License-Identifier: MIT
#include "desktop/MonitorLimits.h"

#include "util/QuilletError.h"

namespace {

// Refuses a set of monitors too big to compose pictures for, with a QuilletError that gives the
// measured value and the limit. The count is tested first, then each monitor's sides in list order
// while the pixels are added up, and the sum last, so the first limit passed is the one reported.
// A monitor without a name is called by its place, counted from one.
QString Named(const Monitor& monitor, std::size_t index)
{
    return monitor.name.isEmpty() ? QStringLiteral("Monitor %1").arg(index + 1)
                                  : QStringLiteral("Monitor %1").arg(monitor.name);
}

}  // namespace

void CheckMonitorLimits(const Monitors& monitors)
{
    if (monitors.size() > static_cast<std::size_t>(MostMonitors))
        throw QuilletError(QStringLiteral("Too many monitors: %1; a picture is composed for at "
                                          "most %2")
                               .arg(monitors.size())
                               .arg(MostMonitors));
    qint64 pixels = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const QSize size = monitors[i].geometry.size();
        if (size.width() > MonitorSideMost || size.height() > MonitorSideMost)
            throw QuilletError(QStringLiteral("%1 is too large: %2 x %3 pixels; a picture is "
                                              "composed for sides of at most %4 pixels")
                                   .arg(Named(monitors[i], i))
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(MonitorSideMost));
        // The sum is kept in 64 bits: sixteen monitors of 16384 x 16384 make 4294967296 pixels,
        // more than an int holds. A negative side counts as zero, so it cannot lower the total.
        // One monitor of that size just meets the limit and passes; a second is refused.
        pixels += qint64{qMax(size.width(), 0)} * qMax(size.height(), 0);
    }
    if (pixels > MonitorPixelsMost)
        throw QuilletError(QStringLiteral("The monitors are too large together: %1 pixels; "
                                          "pictures are composed for at most %2 pixels in all (as "
                                          "many as %3 x %3)")
                               .arg(pixels)
                               .arg(MonitorPixelsMost)
                               .arg(MonitorSideMost));
}
