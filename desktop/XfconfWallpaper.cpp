// SPDX-License-Identifier: MIT
#include "desktop/XfconfWallpaper.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QVariantMap>

#include "desktop/SessionBus.h"
#include "persist/WallSettings.h"

namespace {

const QString Channel = QStringLiteral("xfce4-desktop");
const QString Service = QStringLiteral("XFCE's settings service");

// xfdesktop's image styles: centred, tiled, stretched.
int ImageStyle(int style)
{
    switch (style) {
        case CenterDisplay:
            return 1;
        case TileDisplay:
            return 2;
        case StretchDisplay:
            return 3;
        default:
            return -1;
    }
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
    const QDBusMessage reply = bus.send(message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // A channel or branch that does not exist yet is an answer too.
        const QString error = reply.errorName();
        if (error.endsWith(QLatin1String(".PropertyNotFound")) ||
            error.endsWith(QLatin1String(".ChannelNotFound")))
            return {};
        throw DesktopFailure(
            QStringLiteral("%1 did not answer: %2").arg(Service, reply.errorMessage()));
    }
    QVariantMap properties;
    if (!reply.arguments().isEmpty()) {
        const QVariant answer = reply.arguments().constFirst();
        if (answer.canConvert<QDBusArgument>())
            answer.value<QDBusArgument>() >> properties;
        else
            properties = answer.toMap();
    }
    static const QRegularExpression lastImage(
        QStringLiteral("^/backdrop/screen\\d+/monitor[^/]+/workspace\\d+/last-image$"));
    QStringList found;
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        if (lastImage.match(it.key()).hasMatch()) found << it.key();
    }
    return found;
}

void SetProperty(const SessionBus& bus, const QString& property, const QVariant& value)
{
    QDBusMessage message = XfconfCall(QStringLiteral("SetProperty"));
    message << Channel << property << QVariant::fromValue(QDBusVariant(value));
    bus.call(message, Service);
}

}  // namespace

void ApplyXfconfWallpaper(const WallpaperTarget& target, const QStringList& monitors)
{
    const SessionBus bus(target.environment);
    QStringList properties = LastImageProperties(bus);
    if (properties.isEmpty()) {
        for (const QString& monitor : monitors)
            properties
                << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(monitor);
    }
    if (properties.isEmpty())
        throw DesktopFailure(
            QStringLiteral("XFCE has no backdrop settings and no monitor was found"));
    const int imageStyle = ImageStyle(target.style);
    for (const QString& property : properties) {
        if (imageStyle >= 0) {
            const QString styleProperty = property.left(property.lastIndexOf(QLatin1Char('/'))) +
                                          QStringLiteral("/image-style");
            SetProperty(bus, styleProperty, imageStyle);
        }
        SetProperty(bus, property, target.imagePath);
    }
}
