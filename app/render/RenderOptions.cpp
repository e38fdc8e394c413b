// SPDX-License-Identifier: MIT
#include "app/render/RenderOptions.h"

#include <QRegularExpression>
#include <utility>

namespace {

// "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE": a monitor placed at `left`.
std::optional<Monitor> ParseScreen(const QString& text, int left, QString& error)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]+)x([0-9]+)(?:@([0-9]+(?:\\.[0-9]+)?))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        error = QStringLiteral("not a screen (WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE): %1").arg(text);
        return std::nullopt;
    }
    bool widthOk = false;
    bool heightOk = false;
    const int width = match.captured(1).toInt(&widthOk);
    const int height = match.captured(2).toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > ScreenSideMost ||
        height > ScreenSideMost) {
        error = QStringLiteral("screen size out of range (1 to %1 pixels a side): %2")
                    .arg(ScreenSideMost)
                    .arg(text);
        return std::nullopt;
    }
    double scale = 1;
    if (match.hasCaptured(3)) {
        scale = match.captured(3).toDouble();
        if (!(scale >= ScreenScaleLeast && scale <= ScreenScaleMost)) {
            error = QStringLiteral("screen scale out of range (%1 to %2): %3")
                        .arg(ScreenScaleLeast)
                        .arg(ScreenScaleMost)
                        .arg(text);
            return std::nullopt;
        }
    }
    return Monitor{QString(), QRect(left, 0, width, height), scale};
}

}  // namespace

bool WritesOneScreenPicture(const RenderOptions& options)
{
    return options.screens.size() == 1 &&
           options.outputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

QString RenderUsage()
{
    return QStringLiteral(
        "usage: quillet-render [--settings FILE] [--note FILE] [--picture FILE] [--output FILE] "
        "[--date YYYY-MM-DD] [--screen WIDTHxHEIGHT[@SCALE]]... [--apply | --follow]\n"
        "Composes Quillet's wallpaper without the window and prints the path it wrote.\n"
        "  --settings FILE  settings file (default: Quillet's quillet.INI)\n"
        "  --note FILE      note text (default: Quillet's project.txt)\n"
        "  --picture FILE   wallpaper picture (default: the one in the settings)\n"
        "  --output FILE    bitmap to write (default: Quillet's OutTest.BMP)\n"
        "  --date DATE      date to show, YYYY-MM-DD (default: today)\n"
        "  --screen WxH[@S] a monitor of W x H pixels at scale S (default 1), in place of the\n"
        "                   desktop's; repeat for several, side by side. With \"Full Screen\n"
        "                   Display\" a PNG is composed for each, beside the output\n"
        "                   (OutTest-screen0.png, ...). With one --screen and an --output\n"
        "                   ending in .png, only that monitor's picture is written, whatever\n"
        "                   the style\n"
        "  --apply          record the display style, then set the result as the desktop "
        "wallpaper\n"
        "  --follow         stay running and compose and set the wallpaper again at midnight,\n"
        "                   when the monitors change and when the settings or the note change\n"
        "  --help           show this text\n"
        "  --version        show the version\n");
}

std::optional<RenderOptions> ParseRenderOptions(const QStringList& arguments, QString& error)
{
    RenderOptions options;
    const std::pair<QString, QString*> valued[] = {
        {QStringLiteral("--settings"), &options.settingsPath},
        {QStringLiteral("--note"), &options.notePath},
        {QStringLiteral("--picture"), &options.picturePath},
        {QStringLiteral("--output"), &options.outputPath},
    };
    QString dateText;
    QString screenText;

    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        bool inlineValue = false;
        // "--name=value" as well as "--name value".
        const int equals = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QStringLiteral("--")) && equals > 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
            inlineValue = true;
        }

        if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
            options.help = true;
            continue;
        }
        if (name == QStringLiteral("--version") && !inlineValue) {
            options.version = true;
            continue;
        }
        if (name == QStringLiteral("--apply") && !inlineValue) {
            options.apply = true;
            continue;
        }
        if (name == QStringLiteral("--follow") && !inlineValue) {
            options.follow = true;
            continue;
        }
        QString* target = nullptr;
        for (const auto& [option, field] : valued)
            if (name == option) target = field;
        if (target == nullptr && name == QStringLiteral("--date")) target = &dateText;
        if (target == nullptr && name == QStringLiteral("--screen")) target = &screenText;
        if (target == nullptr) {
            error = QStringLiteral("unknown argument: %1").arg(arguments[i]);
            return std::nullopt;
        }
        if (!inlineValue) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("%1 needs a value").arg(name);
                return std::nullopt;
            }
            value = arguments[++i];
        }
        if (value.isEmpty()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return std::nullopt;
        }
        *target = value;
        if (target == &screenText) {
            const int left =
                options.screens.empty() ? 0 : options.screens.back().geometry.right() + 1;
            const std::optional<Monitor> screen = ParseScreen(value, left, error);
            if (!screen) return std::nullopt;
            options.screens.push_back(*screen);
        }
    }

    if (!dateText.isEmpty()) {
        options.date = QDate::fromString(dateText, Qt::ISODate);
        if (!options.date.isValid()) {
            error = QStringLiteral("not a date (YYYY-MM-DD): %1").arg(dateText);
            return std::nullopt;
        }
    }
    if (options.outputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        options.screens.size() > 1) {
        error = QStringLiteral("an --output ending in .png takes one --screen, not %1")
                    .arg(options.screens.size());
        return std::nullopt;
    }
    if (options.follow && (options.date.isValid() || !options.screens.empty())) {
        error = QStringLiteral(
            "--follow composes for today and the desktop's monitors; it takes no --date or "
            "--screen");
        return std::nullopt;
    }
    if (WritesOneScreenPicture(options) && options.apply) {
        error =
            QStringLiteral("--apply sets the whole wallpaper; it cannot take one screen's .png");
        return std::nullopt;
    }
    return options;
}
