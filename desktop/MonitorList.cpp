// SPDX-License-Identifier: MIT
#include "desktop/MonitorList.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "util/QuilletError.h"

namespace {

// X11 and Wayland both keep coordinates in 16 bits; a scale past 16 is no
// desktop's.
constexpr int LargestCoordinate = 32767;
constexpr double LargestScale = 16;

QString Offset(int value) { return QStringLiteral("+%1").arg(value); }

[[noreturn]] void Unreadable(const QString& line)
{
    throw QuilletError(QStringLiteral("Not a monitor: \"%1\"").arg(line));
}

}  // namespace

QString MonitorLine(const Monitor& monitor)
{
    const QRect& g = monitor.geometry;
    // QString::number keeps six significant digits, so a scale of 4/3 is written as 1.33333 and
    // reads back as that.
    QString line = QStringLiteral("%1x%2%3%4@%5")
                       .arg(g.width())
                       .arg(g.height())
                       .arg(Offset(g.x()), Offset(g.y()), QString::number(monitor.scale));
    if (!monitor.name.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(monitor.name));
    return line;
}

Monitor ParseMonitorLine(const QString& line)
{
    // The digit counts keep toInt() from overflowing. The end is \z because "$" would also match
    // before a final line break.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,5})x(\\d{1,5})\\+(-?\\d{1,5})\\+(-?\\d{1,5})@(\\d{1,2}(?:\\.\\d{1,"
                       "17})?)(?: ([A-Za-z0-9._~%-]+))?\\z"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) Unreadable(line);
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    const int x = match.captured(3).toInt();
    const int y = match.captured(4).toInt();
    const double scale = match.captured(5).toDouble();
    // The pattern alone lets through 40000x1080+0+0@1 and a scale of 0; both are refused here.
    if (width < 1 || height < 1 || width > LargestCoordinate || height > LargestCoordinate ||
        std::abs(x) > LargestCoordinate || std::abs(y) > LargestCoordinate || !(scale > 0) ||
        scale > LargestScale)
        Unreadable(line);
    Monitor monitor;
    monitor.geometry = QRect(x, y, width, height);
    monitor.scale = scale;
    // Without a name the sixth capture is empty, and so is the monitor's name. The pattern admits
    // ASCII alone there, so toLatin1() loses nothing.
    monitor.name = QUrl::fromPercentEncoding(match.captured(6).toLatin1());
    return monitor;
}

QByteArray MonitorListText(const Monitors& monitors)
{
    QByteArray text;
    for (const Monitor& monitor : monitors) text += MonitorLine(monitor).toUtf8() + '\n';
    return text;
}

Monitors ParseMonitorList(const QByteArray& text)
{
    Monitors monitors;
    // The line break that ends the last line leaves an empty piece after it, which is skipped. One
    // bad line throws, and the monitors read before it are dropped.
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) monitors.push_back(ParseMonitorLine(line));
    }
    return monitors;
}

Monitors LargestMonitor(const Monitors& monitors)
{
    const auto largest =
        std::max_element(monitors.begin(), monitors.end(), [](const Monitor& a, const Monitor& b) {
            // Pixels decide, not the scale: 2560x1440 (3686400) beats 1920x1200 (2304000). The
            // strict "<" is what keeps the first of equals, and the 64-bit product cannot
            // overflow.
            return qint64(a.geometry.width()) * a.geometry.height() <
                   qint64(b.geometry.width()) * b.geometry.height();
        });
    // For an empty list max_element returns end(), which must not be dereferenced.
    if (largest == monitors.end()) return {};
    return {*largest};
}
