// SPDX-License-Identifier: MIT
#include "desktop/XfconfWallpaper.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QVariantMap>

#include "desktop/DesktopFailure.h"
#include "desktop/SessionBus.h"
#include "persist/WallSettings.h"

namespace {

// Sets XFCE's wallpaper by writing xfconf properties over D-Bus. It collects the last-image
// properties already present, or builds their paths from monitor names when there are none, then
// writes a style and a picture for each. One pattern both selects these properties and extracts
// the monitor name that pairs them with a picture. All calls share one bus connection, and a
// failed write throws, leaving the properties written before it changed.
const QString Channel = QStringLiteral("xfce4-desktop");
const QString Service = QStringLiteral("XFCE's settings service");

// xfdesktop's image styles: centred, tiled, stretched, zoomed (fills the
// monitor keeping the proportions, the overflow cut off).
int ImageStyle(int style)
{
    switch (style) {
        case CenterDisplay:
            return 1;
        case TileDisplay:
            return 2;
        case StretchDisplay:
            return 3;
        case FullScreenDisplay:
            return 5;
        default:
            // No style to write: the caller then leaves the image-style property as it is.
            return -1;
    }
}

const QRegularExpression& LastImage()
{
    // Captures the monitor name: "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" gives
    // "HDMI-1". Being static, it is compiled once, on first use.
    static const QRegularExpression lastImage(
        QStringLiteral("^/backdrop/screen\\d+/monitor([^/]+)/workspace\\d+/last-image$"));
    return lastImage;
}

QDBusMessage XfconfCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                          QStringLiteral("/org/xfce/Xfconf"),
                                          QStringLiteral("org.xfce.Xfconf"), method);
}

// The last-image properties already in the channel; a channel that does not
// exist yet has none.
QStringList LastImageProperties(const SessionBus& bus)
{
    QDBusMessage message = XfconfCall(QStringLiteral("GetAllProperties"));
    message << Channel << QStringLiteral("/backdrop");
    // send() rather than call(), because some error answers are acceptable here and have to be
    // examined first.
    const QDBusMessage reply = bus.send(message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A channel or branch that does not exist yet is an answer too.
        const QString error = reply.errorName();
        // Only the end of the error name is compared, so the prefix before it does not matter.
        if (error.endsWith(QLatin1String(".PropertyNotFound")) ||
            error.endsWith(QLatin1String(".ChannelNotFound")))
            return {};
        throw DesktopFailure(
            QStringLiteral("%1 did not answer: %2").arg(Service, reply.errorMessage()));
    }
    QVariantMap properties;
    if (!reply.arguments().isEmpty()) {
        const QVariant answer = reply.arguments().constFirst();
        // QtDBus delivers a dictionary inside a QDBusArgument that still has to be unpacked;
        // toMap() on that would give an empty map.
        if (answer.canConvert<QDBusArgument>())
            answer.value<QDBusArgument>() >> properties;
        else
            properties = answer.toMap();
    }
    QStringList found;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (LastImage().match(it.key()).hasMatch()) found << it.key();
    }
    return found;
}

// The picture for the monitor a last-image property belongs to: its own
// when one was composed for it, else the one for every monitor.
QString PictureFor(const QString& property, const WallpaperTarget& target)
{
    // Paths built in ApplyXfconfWallpaper() have the same form as listed ones, so the pattern
    // finds the monitor name in both.
    const QString monitor = LastImage().match(property).captured(1);
    for (const MonitorPicture& picture : target.pictures) {
        if (!picture.monitor.name.isEmpty() && picture.monitor.name == monitor) return picture.path;
    }
    return target.imagePath;
}

void SetProperty(const SessionBus& bus, const QString& property, const QVariant& value)
{
    QDBusMessage message = XfconfCall(QStringLiteral("SetProperty"));
    // The QDBusVariant wrapper sends the value as a D-Bus variant; without it the argument would
    // have the bare type of its content, such as a string or an integer.
    message << Channel << property << QVariant::fromValue(QDBusVariant(value));
    bus.call(message, Service);
}

}  // namespace

void ApplyXfconfWallpaper(const WallpaperTarget& target, const QStringList& monitors)
{
    const SessionBus bus(target.environment);
    QStringList properties = LastImageProperties(bus);
    // Existing properties win, and the names below are used only when there are none. Monitors
    // with pictures of their own then come before the caller's list.
    if (properties.isEmpty()) {
        QStringList names;
        for (const MonitorPicture& picture : target.pictures) {
            if (!picture.monitor.name.isEmpty()) names << picture.monitor.name;
        }
        if (names.isEmpty()) names = monitors;
        for (const QString& monitor : names)
            properties
                << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(monitor);
    }
    if (properties.isEmpty())
        throw DesktopFailure(
            QStringLiteral("XFCE has no backdrop settings and no monitor was found"));
    const int imageStyle = ImageStyle(target.style);
    for (const QString& property : properties) {
        if (imageStyle >= 0) {
            // Swaps the last path element, so ".../workspace0/last-image" becomes
            // ".../workspace0/image-style" for the same monitor and workspace.
            const QString styleProperty = property.left(property.lastIndexOf(QLatin1Char('/'))) +
                                          QStringLiteral("/image-style");
            // Written before the picture, so the old style is already replaced when the picture
            // changes.
            SetProperty(bus, styleProperty, imageStyle);
        }
        SetProperty(bus, property, PictureFor(property, target));
    }
}
