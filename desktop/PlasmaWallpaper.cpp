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

// Plasma's image plugin fill modes: scaled (stretch), tiled, centred,
// scaled and cropped (fills the screen keeping the proportions).
int FillMode(int style)
{
    switch (style) {
        case FullScreenDisplay:
            return 2;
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

// The script Plasma's shell runs: every desktop gets the image wallpaper
// plugin, the picture and (style >= 0) the fill mode. With `pictures`
// composed per monitor, each screen's desktop gets the one for the monitor
// at its place (screenGeometry), else the one at its screen number, else
// `uri`. Every file is embedded as a JavaScript string literal, so no file
// name can change what the script does.
QString PlasmaWallpaperScript(const QString& uri, int style, const MonitorPictures& pictures)
{
    QString script = QStringLiteral("var picture = %1;\n").arg(JavaScriptString(uri));
    QString image = QStringLiteral("picture");
    if (!pictures.empty()) {
        // Each desktop belongs to a screen; its picture is the one composed
        // for the monitor at that screen's place (Plasma gives it in device
        // or in scaled pixels), else the one at its position in the list.
        script += QStringLiteral("var pictures = [\n");
        for (const MonitorPicture& picture : pictures) {
            const QRect& g = picture.monitor.geometry;
            script +=
                QStringLiteral("    {x: %1, y: %2, width: %3, height: %4, scale: %5, image: %6},\n")
                    .arg(g.x())
                    .arg(g.y())
                    .arg(g.width())
                    .arg(g.height())
                    .arg(picture.monitor.scale > 0 ? picture.monitor.scale : 1)
                    .arg(JavaScriptString(
                        QString::fromLatin1(QUrl::fromLocalFile(picture.path).toEncoded())));
        }
        script += QStringLiteral(
            "];\n"
            "function near(a, b) { return Math.abs(a - b) <= 1; }\n"
            "function placedAt(g, p, s) {\n"
            "    return near(g.x, p.x / s) && near(g.y, p.y / s) &&\n"
            "           near(g.width, p.width / s) && near(g.height, p.height / s);\n"
            "}\n"
            "function pictureFor(d) {\n"
            "    var g = null;\n"
            "    try { g = screenGeometry(d.screen); } catch (e) {}\n"
            "    for (var i = 0; g && i < pictures.length; i++) {\n"
            "        var p = pictures[i];\n"
            "        if (placedAt(g, p, 1) || placedAt(g, p, p.scale)) return p.image;\n"
            "    }\n"
            "    if (d.screen >= 0 && d.screen < pictures.length) return "
            "pictures[d.screen].image;\n"
            "    return picture;\n"
            "}\n");
        image = QStringLiteral("pictureFor(d)");
    }
    script += QStringLiteral(
                  "var all = desktops();\n"
                  "for (var i = 0; i < all.length; i++) {\n"
                  "    var d = all[i];\n"
                  "    d.wallpaperPlugin = \"org.kde.image\";\n"
                  "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                  "    d.writeConfig(\"Image\", %1);\n")
                  .arg(image);
    const int fillMode = FillMode(style);
    if (fillMode >= 0)
        script += QStringLiteral("    d.writeConfig(\"FillMode\", %1);\n").arg(fillMode);
    return script + QStringLiteral("}\n");
}

}  // namespace

void ApplyPlasmaWallpaper(const WallpaperTarget& target)
{
    const SessionBus bus(target.environment);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    const QString uri = QString::fromLatin1(QUrl::fromLocalFile(target.imagePath).toEncoded());
    message << PlasmaWallpaperScript(uri, target.style, target.pictures);
    bus.call(message, QStringLiteral("the Plasma shell"), ScriptTimeoutMs);
}
