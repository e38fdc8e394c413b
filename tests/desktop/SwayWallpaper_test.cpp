// SPDX-License-Identifier: MIT
// A stand-in socket speaking the i3-ipc framing records the command and
// answers like sway does; tests/desktops runs the real sway where it is
// installed.
#include "desktop/SwayWallpaper.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wordexp.h>

#include <QFile>
#include <cstring>
#include <thread>

#include "DesktopPeers.h"
#include "desktop/DesktopFailure.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/DesktopWallpaper.h"
#include "util/QuilletError.h"

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time, perhaps after the number had been
    // reused.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A stream socket may hand over fewer bytes than asked for, so this keeps reading until `size` is
// used up. End of stream and read errors both give false; a size of 0 gives true without touching
// the socket.
bool ReadFully(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Serves one i3-ipc request on a socket in `folder`, then stops.
class SwayStandIn {
public:
    SwayStandIn(const QString& folder, QByteArray reply) : reply_(std::move(reply))
    {
        path_ = folder + "/sway-ipc.sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct starts zeroed and its last byte is never written, so the name stays
        // terminated. The unlink that follows clears a socket file of the same name, because bind
        // fails on a name that exists.
        std::strncpy(address.sun_path, QFile::encodeName(path_).constData(),
                     sizeof address.sun_path - 1);
        ::unlink(address.sun_path);
        listener_ = std::make_unique<Fd>(::socket(AF_UNIX, SOCK_STREAM, 0));
        // Binding and listening happen before the thread starts, so a client can connect as soon
        // as the constructor returns and waits in the backlog until accept. On failure no thread
        // runs and the empty path tells the test.
        if (::bind(listener_->get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_->get(), 1) != 0)
            path_.clear();
        else
            server_ = std::thread([this] { Serve(); });
    }
    // The shutdown has to come before the join: on Linux it wakes a thread still blocked in
    // accept, which otherwise would never end when no client connected.
    ~SwayStandIn()
    {
        ::shutdown(listener_->get(), SHUT_RDWR);
        if (server_.joinable()) server_.join();
        QFile::remove(path_);
    }

    QString path() const { return path_; }
    // Waits for the request; the command and its message type.
    QByteArray command()
    {
        // Blocks until Serve() has returned, so the payload is complete when it is read. A second
        // call finds nothing to join and returns the same bytes.
        if (server_.joinable()) server_.join();
        return command_;
    }
    // Does not wait. Serve() stores the type before it writes the reply, so call this after the
    // client has its answer or after command().
    quint32 type() const { return type_; }

private:
    // Each early return closes the connection without a reply and leaves command_ empty, so the
    // client sees the stream end.
    void Serve()
    {
        const Fd client(::accept(listener_->get(), nullptr, nullptr));
        if (client.get() < 0) return;
        // Six bytes of magic, four of payload length and four of message type.
        char header[14];
        if (!ReadFully(client.get(), header, sizeof header) ||
            std::memcmp(header, "i3-ipc", 6) != 0)
            return;
        quint32 length = 0;
        // The numbers travel in host byte order and are copied out bytewise, since the char buffer
        // promises no alignment for them.
        std::memcpy(&length, header + 6, 4);
        std::memcpy(&type_, header + 10, 4);
        QByteArray payload(static_cast<qsizetype>(length), '\0');
        if (!ReadFully(client.get(), payload.data(), length)) return;
        command_ = payload;
        QByteArray answer = "i3-ipc";
        // The reply repeats the request's type after its own length: for [{"success":true}] that
        // is 18, making an answer of 32 bytes in all.
        const quint32 fields[2] = {static_cast<quint32>(reply_.size()), type_};
        answer.append(reinterpret_cast<const char*>(fields), sizeof fields);
        answer += reply_;
        [[maybe_unused]] const ssize_t written =
            ::write(client.get(), answer.constData(), answer.size());
    }

    QByteArray reply_;
    QString path_;
    std::unique_ptr<Fd> listener_;
    std::thread server_;
    QByteArray command_;
    // Starts at a value that no test expects, since 0 is the type of a real command and would
    // match even if no request had come.
    quint32 type_ = 99;
};

// `socket` may name a file that does not exist; that is how the tests reach the cases without a
// running sway.
QProcessEnvironment Sway(const QString& socket)
{
    QProcessEnvironment environment = BareEnvironment();
    environment.insert("XDG_CURRENT_DESKTOP", "sway");
    environment.insert("WAYLAND_DISPLAY", "wayland-1");
    environment.insert("SWAYSOCK", socket);
    return environment;
}

// Splits `text` at any of `delimiters` outside quotes and where no
// backslash escapes it, as sway splits a command list and a command. When it
// splits the command list (`forgetsEscapes`), sway 1.7 clears the escape only
// at the next backslash: after one escaped character the next backslash
// escapes nothing.
QList<QByteArray> SplitOutsideQuotes(const QByteArray& text, const char* delimiters,
                                     bool forgetsEscapes = false)
{
    // Starts with one empty part, so that parts.last() is valid from the first character on.
    QList<QByteArray> parts{QByteArray()};
    bool inString = false;
    bool inChar = false;
    bool escaped = false;
    for (const char ch : text) {
        if (!inString && !inChar && !escaped && std::strchr(delimiters, ch)) {
            // A new part is opened only after a filled one, so leading and repeated delimiters
            // yield no empty parts: "a;, b" split at ";, " gives "a" and "b".
            if (!parts.last().isEmpty()) parts << QByteArray();
            continue;
        }
        if (ch == '"' && !inChar && !escaped)
            inString = !inString;
        else if (ch == '\'' && !inString && !escaped)
            inChar = !inChar;
        // With `forgetsEscapes`, a\b\;c splits at the semicolon: the first backslash sets the
        // flag, b leaves it set, and the second backslash clears it. Without it, b clears the
        // flag, the second backslash sets it again, and the semicolon stays in the part.
        if (ch == '\\')
            escaped = !escaped;
        else if (!forgetsEscapes)
            escaped = false;
        parts.last() += ch;
    }
    // A trailing delimiter leaves an empty part behind, and so does empty text, for which the
    // result is an empty list.
    if (parts.last().isEmpty()) parts.removeLast();
    return parts;
}

// What sway 1.7 makes of the path argument: one command of the list, its
// fourth argument; the unescaped quotes dropped when it starts with one (the
// backslashes stay); its variables replaced ("$mod" is set as in sway's sample
// configuration) and "$$" made "$", where the "$" is not escaped by a single
// backslash; the result expanded as a shell word. Command substitution is
// refused here, so a path that could run a command fails the test instead of
// running it.
QString PathSwayWouldOpen(const QByteArray& command)
{
    const QList<QByteArray> commands = SplitOutsideQuotes(command, ";,", true);
    // The bracketed text equals no path under test, so the failing comparison itself shows at
    // which stage the command fell apart.
    if (commands.size() != 1) return QStringLiteral("<%1 commands>").arg(commands.size());
    const QList<QByteArray> arguments = SplitOutsideQuotes(commands.first(), " \t");
    // The six are output, its name, bg, the path, the mode and the colour, which puts the path at
    // index 3.
    if (arguments.size() != 6) return QStringLiteral("<%1 arguments>").arg(arguments.size());
    QByteArray word = arguments[3];
    if (word.startsWith('"') || word.startsWith('\'')) {
        QByteArray unquoted;
        bool inString = false;
        bool inChar = false;
        bool escaped = false;
        for (const char ch : word) {
            if (ch == '\'' && !inString && !escaped)
                inChar = !inChar;
            else if (ch == '"' && !inChar && !escaped)
                inString = !inString;
            else
                unquoted += ch;
            // Updated after the quote checks, so they see the state left by the previous
            // character. The second of two backslashes is itself escaped and therefore escapes
            // nothing.
            escaped = ch == '\\' && !escaped;
        }
        word = unquoted;
    }
    // The search resumes one past the current "$", so the one left over from "$$" is not looked at
    // again.
    for (int i = word.indexOf('$'); i >= 0; i = word.indexOf('$', i + 1)) {
        // In \$mod the dollar is skipped, while \\$mod becomes \\Mod4. Only the two preceding
        // characters count, so three backslashes also leave the dollar active.
        if (i > 0 && word[i - 1] == '\\' && !(i > 1 && word[i - 2] == '\\')) continue;
        if (word.mid(i + 1, 1) == "$")
            word.remove(i, 1);
        else if (word.mid(i, 4) == "$mod")
            word.replace(i, 4, "Mod4");
    }
    // WRDE_UNDEF turns an undefined variable into an error instead of an empty string. A defined
    // one such as $HOME would still expand, and the path would then differ from the expected one.
    wordexp_t expanded{};
    if (wordexp(word.constData(), &expanded, WRDE_NOCMD | WRDE_UNDEF) != 0)
        return QStringLiteral("<not a plain word: %1>").arg(QString::fromUtf8(word));
    // A path that falls apart into several words, or into none, comes back empty. The name is
    // decoded into a QString before wordfree releases the words.
    const QString path =
        expanded.we_wordc == 1 ? QFile::decodeName(expanded.we_wordv[0]) : QString();
    wordfree(&expanded);
    return path;
}

TEST(SwayWallpaper, SendsOneBackgroundCommandPerStyle)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    // Style -1 expects the same mode as style 2.
    const struct {
        int style;
        const char* mode;
    } cases[] = {{0, "center"}, {1, "tile"}, {2, "stretch"}, {3, "fill"}, {-1, "stretch"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        SwayStandIn sway(scratch.path(), R"([{"success":true}])");
        ASSERT_FALSE(sway.path().isEmpty());
        const QString copy =
            SetDesktopWallpaper(output, c.style, Sway(sway.path()), {}).constFirst();
        // The command names the copy that was returned, not `output`. Calling command() first also
        // ends the server thread before the type is checked.
        EXPECT_EQ(PathSwayWouldOpen(sway.command()), copy);
        EXPECT_TRUE(sway.command().endsWith(QByteArray(" ") + c.mode + " #000000"))
            << sway.command().constData();
        EXPECT_EQ(sway.type(), 0u) << "RUN_COMMAND";
    }
}

TEST(SwayWallpaper, NoFileNameCanChangeTheCommand)
{
    // The names aim at different stages: semicolon and comma at the command list, spaces and tabs
    // at the arguments, $mod and $$ at sway's variables, and tilde, glob and substitutions at the
    // word expansion. Quotes and backslashes matter in several of them.
    const char* names[] = {
        "/home/a b/  two spaces/x.png",
        R"(/tmp/it's "quoted"/back\slash/x.png)",
        "/tmp/$HOME/${USER}/$(touch pwned)/`id`/x.png",
        "/tmp/semi;colon,comma/[criteria]/x.png",
        "/tmp/$mod/\\$mod/\\\\$$/x.png",
        R"(/tmp/\"\;/\'\,/''""/'\/x.png)",
        "/tmp/tab\there/~tilde/*glob?/x.png",
        "/tmp/Bilder/Ünïcødé/x.png",
    };
    for (const char* name : names) {
        const QString path = QString::fromUtf8(name);
        const QByteArray command = SwayBackgroundCommand(path, 0);
        EXPECT_EQ(PathSwayWouldOpen(command), path) << command.constData();
        EXPECT_TRUE(command.endsWith(" center #000000"));
    }
    // A newline is refused with an exception instead of being quoted.
    EXPECT_THROW(SwayBackgroundCommand("/tmp/new\nline/x.png", 0), DesktopFailure);
}

TEST(SwayWallpaper, EachOutputGetsItsOwnPictureFilled)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    const MonitorPictures pictures = {
        {Monitor{"eDP-1", {0, 0, 2560, 1600}, 2}, scratch.file("OutTest-screen0.png")},
        {Monitor{"Dell U2720 1", {2560, 0, 1920, 1080}, 1}, scratch.file("OutTest-screen1.png")},
    };
    for (const MonitorPicture& picture : pictures) WriteAll(picture.path, "png");

    SwayStandIn sway(scratch.path(), R"([{"success":true},{"success":true}])");
    const QStringList copies = SetDesktopWallpaper(output, 3, Sway(sway.path()), pictures);
    ASSERT_EQ(copies.size(), 2);
    // Both outputs go out as one request, joined by "; ", and the reply holds one result for each.
    // Only the name with spaces is quoted.
    EXPECT_EQ(sway.command(), "output eDP-1 bg " + QFile::encodeName(copies[0]) +
                                  " fill #000000; output \"Dell U2720 1\" bg " +
                                  QFile::encodeName(copies[1]) + " fill #000000");
    // The pictures' original names are gone from the list, so they were moved rather than
    // duplicated.
    EXPECT_EQ(WallpaperCopies(scratch.path()),
              QStringList({QFileInfo(copies[0]).fileName(), QFileInfo(copies[1]).fileName()}));

    // A name sway would read as syntax is refused, not guessed at: the
    // pictures stay where they were written.
    for (const char* name :
         {R"(HDMI "A")", "HDMI-A-1; exec touch x", "HDMI-$mod", "a\\b", "new\nline"}) {
        SCOPED_TRACE(name);
        const MonitorPictures hostile = {{Monitor{QString::fromUtf8(name), {0, 0, 1920, 1080}, 1},
                                          scratch.file("OutTest-screen0.png")}};
        WriteAll(hostile[0].path, "png");
        // Reuses the socket name of `sway` above, which the constructor unlinks before binding its
        // own.
        SwayStandIn refused(scratch.path(), R"([{"success":true}])");
        EXPECT_TRUE(ErrorOf([&] {
                        SetDesktopWallpaper(output, 3, Sway(refused.path()), hostile);
                    }).contains("sway cannot be told about the output"));
        EXPECT_TRUE(QFileInfo::exists(hostile[0].path));
    }
}

TEST(SwayWallpaper, OneRefusedOutputFailsTheWholeAndKeepsThePictures)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    const MonitorPictures pictures = {
        {Monitor{"DP-1", {0, 0, 1920, 1080}, 1}, scratch.file("OutTest-screen0.png")},
        {Monitor{"DP-2", {1920, 0, 1920, 1080}, 1}, scratch.file("OutTest-screen1.png")},
    };
    for (const MonitorPicture& picture : pictures) WriteAll(picture.path, "png");
    // The first output succeeds and the second does not; that single false result must fail the
    // call and supply the error text.
    SwayStandIn sway(scratch.path(),
                     R"([{"success":true},{"success":false,"error":"Unknown output"}])");
    EXPECT_EQ(ErrorOf([&] { SetDesktopWallpaper(output, 3, Sway(sway.path()), pictures); }),
              "Could not set the desktop wallpaper (sway refused the wallpaper: Unknown output); "
              "the picture is at " +
                  output);
    EXPECT_EQ(WallpaperCopies(scratch.path()),
              QStringList({"OutTest-screen0.png", "OutTest-screen1.png"}))
        << "moved back where they were written";
}

TEST(SwayMonitors, AskedOverTheSocketInDevicePixels)
{
    ScratchDir scratch;
    SwayStandIn sway(scratch.path(), R"([
        {"name": "eDP-1", "active": true, "scale": 2.0,
         "rect": {"x": 0, "y": 0, "width": 1280, "height": 800}},
        {"name": "HDMI-A-1", "active": true, "scale": 1.0,
         "rect": {"x": 1280, "y": 0, "width": 1920, "height": 1080}}])");
    const Monitors monitors = DesktopMonitors(Sway(sway.path()));
    EXPECT_EQ(sway.type(), 3u) << "GET_OUTPUTS";
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0].name, "eDP-1");
    // The reported 1280x800 times the scale of 2 gives 2560x1600. The second monitor has scale 1
    // and keeps its numbers, including x = 1280.
    EXPECT_EQ(monitors[0].geometry, QRect(0, 0, 2560, 1600));
    EXPECT_EQ(monitors[0].scale, 2);
    EXPECT_EQ(monitors[1].geometry, QRect(1280, 0, 1920, 1080));

    EXPECT_TRUE(DesktopMonitors(Sway(scratch.file("no-such.sock"))).empty())
        << "no sway, no monitors: the picture alone";
}

TEST(SwayWallpaper, RefusalAndSilenceAreErrors)
{
    ScratchDir scratch;
    const QString output = WriteOutputPicture(scratch.path());
    const QString suffix = "); the picture is at " + output;
    auto errorOf = [&](const QProcessEnvironment& environment) {
        try {
            SetDesktopWallpaper(output, 2, environment, {});
        } catch (const QuilletError& error) {
            return error.text();
        }
        // Without an exception the text is empty, which matches none of the expectations below.
        return QString();
    };
    {
        SwayStandIn sway(
            scratch.path(),
            R"([{"success":false,"parse_error":false,"error":"Background file unreadable"}])");
        EXPECT_EQ(
            errorOf(Sway(sway.path())),
            "Could not set the desktop wallpaper (sway refused the wallpaper: Background file "
            "unreadable" +
                suffix);
    }
    {
        SwayStandIn sway(scratch.path(), "not json");
        EXPECT_EQ(errorOf(Sway(sway.path())),
                  "Could not set the desktop wallpaper (sway answered something else" + suffix);
    }
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(errorOf(Sway(scratch.file("no-such.sock")))
                    .startsWith("Could not set the desktop wallpaper (sway cannot be reached: "));
    // None of the three failed attempts may leave a copy behind.
    EXPECT_TRUE(WallpaperCopies(scratch.path()).isEmpty());
}

}  // namespace
