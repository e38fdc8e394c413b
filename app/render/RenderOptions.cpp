// SPDX-License-Identifier: MIT
#include "app/render/RenderOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include "util/QuilletError.h"

namespace {

// "WIDTHxHEIGHT" or "WIDTHxHEIGHT@SCALE": a monitor placed at `left`.
std::optional<Monitor> ParseScreen(const QString& text, int left, QString& error)
{
    // Built once and shared by later calls. The scale group is optional, but an "@" with no number
    // after it does not match, and neither does a sign or a space.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]+)x([0-9]+)(?:@([0-9]+(?:\\.[0-9]+)?))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        error = QStringLiteral("not a screen (WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE): %1").arg(text);
        return std::nullopt;
    }
    // The form sets no limit on the number of digits, so a side too long for an int matches it and
    // is caught only here, by toInt's flag.
    bool widthOk = false;
    bool heightOk = false;
    const int width = match.captured(1).toInt(&widthOk);
    const int height = match.captured(2).toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > ScreenSideMost ||
        height > ScreenSideMost) {
        // The user's text goes in last: a "%2" inside it would otherwise be taken for a place
        // marker by the arg() after it.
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
    // The name stays empty and the top is 0, so the monitors line up along their top edges.
    return Monitor{QString(), QRect(left, 0, width, height), scale};
}

// The options, once each: the parser reads them and writes the usage from
// them.
struct RenderParser {
    // An option with a value name, here FILE, takes a value; those without one (apply, help,
    // version) are plain switches.
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("settings file (default: Quillet's quillet.INI)"),
                                QStringLiteral("FILE")};
    QCommandLineOption note{QStringLiteral("note"),
                            QStringLiteral("note text (default: Quillet's project.txt)"),
                            QStringLiteral("FILE")};
    QCommandLineOption picture{
        QStringLiteral("picture"),
        QStringLiteral("wallpaper picture (default: the one in the settings)"),
        QStringLiteral("FILE")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("bitmap to write (default: Quillet's OutTest.BMP)"),
                              QStringLiteral("FILE")};
    QCommandLineOption date{QStringLiteral("date"), QStringLiteral("date to show (default: today)"),
                            QStringLiteral("YYYY-MM-DD")};
    QCommandLineOption screen{
        QStringLiteral("screen"),
        QStringLiteral(
            "a monitor of W x H pixels at scale S (default 1), in place of the desktop's; "
            "repeat for several, side by side. With \"Full Screen Display\" a PNG is composed "
            "for each, beside the output (OutTest-screen0.png, ...). With one --screen and an "
            "--output ending in .png, only that monitor's picture is written, whatever the "
            "style"),
        QStringLiteral("WxH[@S]")};
    QCommandLineOption apply{
        QStringLiteral("apply"),
        QStringLiteral("record the display style, then set the result as the desktop wallpaper")};
    // An ordinary option, not the parser's built-in help: parse() merely records it, and the
    // caller decides what to print.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("show this text")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version")};
    QCommandLineParser parser;

    RenderParser()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Composes Quillet's wallpaper without the window and prints the path it wrote."));
        // The options are declared above the parser, so they are already built when the
        // constructor hands them over.
        parser.addOptions({settings, note, picture, output, date, screen, apply, help, version});
    }
};

}  // namespace

bool WritesOneScreenPicture(const RenderOptions& options)
{
    // An empty output path does not end in ".png", so a run that leaves the output to its default
    // is not counted, even with one --screen.
    return options.screens.size() == 1 &&
           options.outputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

// Works without parsed arguments, from a fresh RenderParser. section() drops the first line of the
// help text, the parser's own synopsis, and keeps the description and option list.
QString RenderUsage()
{
    // The synopsis is written out: the parser's own says only "[options]".
    return QStringLiteral(
               "usage: quillet-render [--settings FILE] [--note FILE] [--picture FILE] "
               "[--output FILE] [--date YYYY-MM-DD] [--screen WIDTHxHEIGHT[@SCALE]]... "
               "[--apply]\n") +
           RenderParser().parser.helpText().section(QLatin1Char('\n'), 1);
}

std::optional<RenderOptions> ParseRenderOptions(const QStringList& arguments, QString& error)
{
    RenderParser options;
    QCommandLineParser& parser = options.parser;
    // parse() skips the first entry as the program name. Without the one put in front, the first
    // real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("quillet-render")} + arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    // The parser accepts stray arguments without complaint, so they are refused here; the message
    // names the first one.
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unknown argument: %1").arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    for (const QString& name : parser.optionNames()) {
        // A null QString equals an empty one, so this finds "--output=" as well as an empty quoted
        // argument. Let through, it would look like an option not given and silently select the
        // default. Switches have no values and pass.
        if (parser.values(name).contains(QString())) {
            error = QStringLiteral("--%1 needs a value").arg(name);
            return std::nullopt;
        }
    }

    RenderOptions parsed;
    // Help and version do not cut the parsing short: "--help" beside a malformed --date is still
    // refused.
    parsed.help = parser.isSet(options.help);
    parsed.version = parser.isSet(options.version);
    parsed.apply = parser.isSet(options.apply);
    // value() gives the last one when an option is repeated, and an empty string when it was not
    // given, which stands for the default.
    parsed.settingsPath = parser.value(options.settings);
    parsed.notePath = parser.value(options.note);
    parsed.picturePath = parser.value(options.picture);
    parsed.outputPath = parser.value(options.output);
    for (const QString& screenText : parser.values(options.screen)) {
        // QRect's right() is the last column inside, hence the + 1: after a 1920-pixel monitor at
        // 0, right() is 1919 and the next one starts at 1920. The order of the --screen options is
        // thus the order from left to right.
        const int left = parsed.screens.empty() ? 0 : parsed.screens.back().geometry.right() + 1;
        const std::optional<Monitor> screen = ParseScreen(screenText, left, error);
        // ParseScreen has already filled in `error`.
        if (!screen) return std::nullopt;
        parsed.screens.push_back(*screen);
    }
    // Parsed only if given: an absent --date must leave the null date that means today, while a
    // null result here means a bad text, such as 2023-02-29.
    if (parser.isSet(options.date)) {
        const QString dateText = parser.value(options.date);
        parsed.date = QDate::fromString(dateText, Qt::ISODate);
        if (!parsed.date.isValid()) {
            error = QStringLiteral("not a date (YYYY-MM-DD): %1").arg(dateText);
            return std::nullopt;
        }
    }
    // A ".png" output with no --screen at all passes this check and the next; it is then not a
    // one-monitor run.
    if (parsed.outputPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) &&
        parsed.screens.size() > 1) {
        error = QStringLiteral("an --output ending in .png takes one --screen, not %1")
                    .arg(parsed.screens.size());
        return std::nullopt;
    }
    if (WritesOneScreenPicture(parsed) && parsed.apply) {
        error =
            QStringLiteral("--apply sets the whole wallpaper; it cannot take one screen's .png");
        return std::nullopt;
    }
    return parsed;
}

// The picture and output paths are not looked at here. Call it before composing, so that a
// mistyped name stops the run and does not fall back on default content.
void RequireNamedFiles(const RenderOptions& options)
{
    for (const QString& path : {options.settingsPath, options.notePath}) {
        // Empty means Quillet's own file, which is allowed to be missing.
        if (path.isEmpty()) continue;
        const QFileInfo file(path);
        // Existence is tested first so that a missing file and a folder get different messages;
        // isFile() alone is false for both.
        if (!file.exists())
            throw QuilletError(QStringLiteral("Cannot open file %1: no such file").arg(path));
        if (!file.isFile())
            throw QuilletError(QStringLiteral("Cannot open file %1: not a regular file").arg(path));
    }
}
