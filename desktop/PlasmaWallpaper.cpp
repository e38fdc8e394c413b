// SPDX-License-Identifier: MIT
#include "desktop/PlasmaWallpaper.h"

#include <QDBusMessage>
#include <QUrl>

#include "desktop/SessionBus.h"
#include "persist/WallSettings.h"

namespace {

// The shell answers a script only once it has reloaded every desktop's
// wallpaper: seconds on a loaded machine, more than any other desktop takes.
constexpr int ScriptTimeoutMs = 30000;

// Plasma's image plugin fill modes: scaled (stretch), tiled, centred.
int FillMode(int style)
{
    switch (style) {
        case CenterDisplay:
            return 6;
        case TileDisplay:
            return 3;
        case StretchDisplay:
            return 0;
        default:
            return -1;
    }
}

QString JavaScriptString(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\\'))
            literal += QLatin1Char('\\') + ch;
        else if (code < 0x20 || code == 0x7f || code == 0x2028 || code == 0x2029)
            literal += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            literal += ch;
    }
    return literal + QLatin1Char('"');
}

}  // namespace

QString PlasmaWallpaperScript(const QString& uri, int style)
{
    QString script =
        QStringLiteral(
            "var picture = %1;\n"
            "var all = desktops();\n"
            "for (var i = 0; i < all.length; i++) {\n"
            "    var d = all[i];\n"
            "    d.wallpaperPlugin = \"org.kde.image\";\n"
            "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
            "    d.writeConfig(\"Image\", picture);\n")
            .arg(JavaScriptString(uri));
    const int fillMode = FillMode(style);
    if (fillMode >= 0)
        script += QStringLiteral("    d.writeConfig(\"FillMode\", %1);\n").arg(fillMode);
    return script + QStringLiteral("}\n");
}

void ApplyPlasmaWallpaper(const WallpaperTarget& target)
{
    const SessionBus bus(target.environment);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(target.imagePath).toEncoded());
    message << PlasmaWallpaperScript(uri, target.style);
    bus.call(message, QStringLiteral("the Plasma shell"), ScriptTimeoutMs);
}
