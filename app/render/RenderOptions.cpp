// SPDX-License-Identifier: MIT
#include "app/render/RenderOptions.h"

#include <utility>

QString RenderUsage()
{
    return QStringLiteral(
        "usage: quillet-render [--settings FILE] [--note FILE] [--picture FILE] [--output FILE] "
        "[--date YYYY-MM-DD] [--apply]\n"
        "Composes Quillet's wallpaper without the window and prints the path it wrote.\n"
        "  --settings FILE  settings file (default: Quillet's quillet.INI)\n"
        "  --note FILE      note text (default: Quillet's project.txt)\n"
        "  --picture FILE   wallpaper picture (default: the one in the settings)\n"
        "  --output FILE    bitmap to write (default: Quillet's OutTest.BMP)\n"
        "  --date DATE      date to show, YYYY-MM-DD (default: today)\n"
        "  --apply          record the display style, then set the result as the desktop "
        "wallpaper\n"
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
        QString* target = nullptr;
        for (const auto& [option, field] : valued)
            if (name == option) target = field;
        if (target == nullptr && name == QStringLiteral("--date")) target = &dateText;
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
    }

    if (!dateText.isEmpty()) {
        options.date = QDate::fromString(dateText, Qt::ISODate);
        if (!options.date.isValid()) {
            error = QStringLiteral("not a date (YYYY-MM-DD): %1").arg(dateText);
            return std::nullopt;
        }
    }
    return options;
}
