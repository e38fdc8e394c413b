// SPDX-License-Identifier: MIT
#include "ui/StartArguments.h"

#include <QCommandLineParser>

namespace {

// Turns the arguments after the program name into one StartRequest, writes the usage text from the
// same option table, and recognises the folder automation word. ParseStartRequest builds a
// StartParser, parses, and then checks in a fixed order: help, version, "/quit", window. A start
// with "change" comes back as Window; AsksForFolderAutomation tells it apart when given the same
// arguments. Parsing goes through parse(), which reports a failure to its caller, where process()
// would print and exit.
struct StartParser {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("show this text")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("show the version")};
    QCommandLineParser parser;

    StartParser()
    {
        parser.setApplicationDescription(
            QStringLiteral("Keeps a short note in view by writing it into the desktop wallpaper.\n"
                           "Without arguments it opens the window with your note."));
        parser.addOptions({help, version});
        parser.addPositionalArgument(
            QStringLiteral("change"),
            QStringLiteral("compose a new wallpaper from a random picture of your wallpaper "
                           "folder with your note, set it and exit"),
            QStringLiteral("[change | /quit]"));
        parser.addPositionalArgument(
            QStringLiteral("/quit"),
            QStringLiteral("close a running Quillet; it keeps its note and settings"), QString());
        // Qt takes "-platform" and "--platform" alike.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // With "/quit --help" the second word is therefore a positional argument, isSet(help)
        // stays false and the request is Quit.
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        // The options QGuiApplication and QApplication document for
        // themselves; a session manager restarts the program with -session.
        for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                                 "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                 "session", "display", "geometry", "style", "stylesheet"})
            AddQtOption(name, QStringLiteral("value"));
        for (const char* name : {"reverse", "widgetcount"}) AddQtOption(name, QString());
    }

    // An empty value name makes the option a plain switch. With a value name the next argument is
    // consumed: in "-platform offscreen" the second word belongs to the option and does not end
    // the options as a first positional argument would.
    void AddQtOption(const char* name, const QString& valueName)
    {
        QCommandLineOption option(QLatin1String(name), QString(), valueName);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
};

}  // namespace

namespace {

// The arguments that spelled the options the parser did not know.
QStringList SpellingsOf(const QStringList& names, const QStringList& arguments)
{
    QStringList spellings;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('-'))) break;
        // For "--foo=bar" the name compared is "foo", the form the parser reports, while the whole
        // argument is what gets listed.
        QString name = argument.section(QLatin1Char('='), 0, 0);
        while (name.startsWith(QLatin1Char('-'))) name.remove(0, 1);
        if (names.contains(name)) spellings.append(argument);
    }
    return spellings;
}

}  // namespace

std::optional<StartRequest> ParseStartRequest(const QStringList& arguments, QString& error,
                                              QStringList& ignored)
{
    StartParser start;
    // parse() skips the first element as the program name, so one is put in front.
    if (!start.parser.parse(QStringList{QStringLiteral("quillet")} + arguments)) {
        // parse() fails for unknown options and for missing or unexpected values alike. If unknown
        // spellings are found, the request is still read from what was parsed; an empty list turns
        // the failure into an error.
        ignored = SpellingsOf(start.parser.unknownOptionNames(), arguments);
        if (ignored.isEmpty()) {
            error = start.parser.errorText();
            return std::nullopt;
        }
    }
    if (start.parser.isSet(start.help)) return StartRequest::Help;
    if (start.parser.isSet(start.version)) return StartRequest::Version;
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("/quit"))
        return StartRequest::Quit;
    return StartRequest::Window;
}

// The first line of the parser's help text is its usage line; taking the sections from 1 on drops
// that line and keeps the rest.
QString StartUsage()
{
    // The synopsis is written out: the parser's own says only "[options]".
    return QStringLiteral("usage: quillet [change | /quit | --help | --version]\n") +
           StartParser().parser.helpText().section(QLatin1Char('\n'), 1) +
           QStringLiteral("\nSee quillet(1) and quillet-render(1).\n");
}

bool AsksForFolderAutomation(const QStringList& arguments)
{
    if (arguments.isEmpty()) return false;
    const QString& first = arguments.first();
    const QLatin1String word("change");
    // Equal lengths keep word.at(i) in range below and rule out longer words such as "changes".
    if (first.size() != word.size()) return false;
    for (int i = 0; i < first.size(); ++i) {
        QChar c = first.at(i);
        // Only A to Z are folded, by adding 32: 'C' is 67 and becomes 99, 'c'. The result does not
        // depend on the locale.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
        if (c != QLatin1Char(word.at(i))) return false;
    }
    return true;
}
