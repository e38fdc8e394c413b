// SPDX-License-Identifier: MIT
// The real program on a real X server: where the window sits, its shape,
// and a save and close clicked with the mouse.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include "compose/note/NoteSheet.h"
#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/VirtualDisplay.h"

namespace {

constexpr QPoint WindowPlace(100, 100);

bool Available(const char* program)
{
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

QImage SkinPicture()
{
    return QImage(QStringLiteral(":/quillet/suiSkinForm1.bmp"))
        .convertToFormat(QImage::Format_RGB32);
}

bool Silvery(const QColor& c)
{
    const int high = std::max({c.red(), c.green(), c.blue()});
    const int low = std::min({c.red(), c.green(), c.blue()});
    return low > 170 && high - low < 24;
}

class WindowEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Available("Xvfb") || !Available("xdotool") || !Available("import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        const QString built = QStringLiteral(QUILLET_BINARY_DIR "/quillet");
        if (!QFileInfo(built).isExecutable()) GTEST_SKIP() << "the quillet program is not built";
        server = std::make_unique<VirtualDisplay>(QStringLiteral("1280x1024x24"));
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
        // The program directory is where the program file is: a copy in a
        // scratch directory keeps every file it writes there.
        program = dir.file(QStringLiteral("quillet"));
        ASSERT_TRUE(QFile::copy(built, program));
        ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("config"))));
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        // Without a runtime directory the instance channel lives under HOME,
        // where no other running Quillet can take this start over.
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
              "WAYLAND_DISPLAY", "SWAYSOCK", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        return env;
    }

    QString Run(const QString& tool, const QStringList& arguments)
    {
        return QString::fromLocal8Bit(RunProgram(tool, arguments, Environment()).out).trimmed();
    }

    // Starts the program and waits until its window is on screen and painted.
    void Start(QProcess& quillet)
    {
        quillet.setProcessEnvironment(Environment());
        quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quillet.start(program, {});
        ASSERT_TRUE(quillet.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return !WindowId().isEmpty(); }, 20000))
            << "the window never appeared";
        QThread::msleep(700);  // let it paint
    }

    QString WindowId()
    {
        return Run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Quillet$")})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // Where the window's top left corner is on the screen.
    QPoint WindowOrigin()
    {
        const QStringList words =
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), WindowId()})
                .split(QLatin1Char('\n'));
        QPoint origin(-1, -1);
        for (const QString& word : words) {
            if (word.startsWith(QLatin1String("X="))) origin.setX(word.mid(2).toInt());
            if (word.startsWith(QLatin1String("Y="))) origin.setY(word.mid(2).toInt());
        }
        return origin;
    }

    // The screen as xwd reads it: window by window where windows differ in
    // their colours, which is where a shaped window's surround can come out
    // black although the screen shows the desktop.
    QImage XwdScreenshot()
    {
        const QString dump = dir.file(QStringLiteral("screen.xwd"));
        const QString shot = dir.file(QStringLiteral("screen-xwd.png"));
        QFile::remove(shot);
        Run(QStringLiteral("xwd"),
            {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), dump});
        Run(QStringLiteral("convert"),
            {QStringLiteral("xwd:") + dump, QStringLiteral("png:") + shot});
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    }

    // A flat green picture of the given size, named as the wallpaper picture
    // in the settings the window starts with; returns its path.
    QString ChooseMeadow(int width, int height)
    {
        const QString picture = dir.file(QStringLiteral("meadow.jpg"));
        QImage meadow(width, height, QImage::Format_RGB32);
        meadow.fill(QColor(60, 140, 70));
        WriteJpeg(picture, meadow);
        WriteAll(dir.file(QStringLiteral("quillet.INI")),
                 QStringLiteral("[Option]\r\nWallPic=%1\r\n").arg(picture).toUtf8());
        return picture;
    }

    QImage Screenshot()
    {
        const QString shot = dir.file(QStringLiteral("screen.png"));
        QFile::remove(shot);
        Run(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:") + shot});
        return QImage(shot).convertToFormat(QImage::Format_RGB32);
    }

    ScratchDir dir;
    std::unique_ptr<VirtualDisplay> server;
    QString program;
};

}  // namespace

TEST_F(WindowEndToEnd, WindowSitsShapedAndSaveAndCloseWritesEverything)
{
    const QString picture = ChooseMeadow(640, 480);

    QProcess quillet;
    quillet.setProcessEnvironment(Environment());
    quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillet.start(program, {});
    ASSERT_TRUE(quillet.waitForStarted(5000));
    const bool mapped = WaitFor(
        [&] {
            return !Run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Quillet$")})
                        .isEmpty();
        },
        20000);
    ASSERT_TRUE(mapped) << "the window never appeared";
    QThread::msleep(700);  // let it paint

    const QImage screen = Screenshot();
    ASSERT_EQ(screen.size(), QSize(1280, 1024));
    const QImage skin = SkinPicture();
    ASSERT_FALSE(skin.isNull());
    const QColor root = screen.pixelColor(1270, 1014);
    const auto onScreen = [&](int x, int y) {
        return screen.pixelColor(WindowPlace.x() + x, WindowPlace.y() + y);
    };

    // The corners outside the frame are see-through: the root window shows.
    for (const QPoint corner : {QPoint(0, 469), QPoint(542, 469), QPoint(0, 200), QPoint(271, 2)}) {
        ASSERT_EQ(skin.pixelColor(corner), QColor(Qt::white));
        EXPECT_EQ(onScreen(corner.x(), corner.y()), root) << corner.x() << "," << corner.y();
    }
    // The frame is painted where the skin has it, so the window sits at (100, 100).
    int matching = 0;
    const QPoint framePoints[] = {{50, 300}, {60, 420}, {490, 250}, {270, 440}, {100, 80}};
    for (const QPoint p : framePoints) {
        ASSERT_NE(skin.pixelColor(p), QColor(Qt::white));
        matching += onScreen(p.x(), p.y()) == skin.pixelColor(p) ? 1 : 0;
    }
    EXPECT_EQ(matching, 5);

    // The note sheet at (280, 168): its title strip above the note box.
    const QImage sheet = NoteSheet();
    for (const QPoint p : {QPoint(3, 3), QPoint(140, 10), QPoint(3, 170)})
        EXPECT_EQ(onScreen(280 + p.x(), 168 + p.y()), sheet.pixelColor(p)) << p.x() << "," << p.y();

    // The silvery buttons: save and close, close, and with the options
    // closed (a picture is set) the two mail buttons.
    for (const QRect button : {QRect(280, 352, 73, 24), QRect(360, 352, 72, 24),
                               QRect(112, 352, 137, 24), QRect(112, 320, 137, 24)}) {
        EXPECT_TRUE(Silvery(onScreen(button.left() + 4, button.top() + 4)))
            << button.left() << "," << button.top();
        EXPECT_TRUE(Silvery(onScreen(button.right() - 4, button.bottom() - 4)));
    }

    // "&Save&&Close".
    Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(WindowPlace.x() + 280 + 36),
         QString::number(WindowPlace.y() + 352 + 12), QStringLiteral("click"),
         QStringLiteral("1")});
    ASSERT_TRUE(quillet.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(quillet.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quillet.exitCode(), 0);

    const QImage wallpaper(dir.file(QStringLiteral("OutTest.BMP")));
    EXPECT_EQ(wallpaper.size(), QSize(1024, 768));
    EXPECT_EQ(ReadAll(dir.file(QStringLiteral("project.txt"))), QByteArray("Edit here..."));
    const QByteArray ini = ReadAll(dir.file(QStringLiteral("quillet.INI")));
    EXPECT_TRUE(ini.contains("[Form]\r\nTop=100\r\nLeft=100\r\nInitMax=0\r\n"))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("WallPic=%1\r\n").arg(picture).toUtf8()));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("config/quillet/desktop.ini"))));
}

// Without a compositor, on a bare X server and under a window manager that
// reparents into frames of its own: the desktop's colour shows wherever the
// skin is white, about a quarter of the window's rectangle.
TEST_F(WindowEndToEnd, DesktopShowsAroundTheFrameWithoutACompositor)
{
    if (!Available("xsetroot") || !Available("xwd") || !Available("convert"))
        GTEST_SKIP() << "xsetroot, xwd or ImageMagick's convert is not installed";
    const QImage skin = SkinPicture();
    ASSERT_FALSE(skin.isNull());
    const QColor desktop(51, 102, 204);
    Run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), desktop.name()});

    for (const char* manager : {"", "openbox"}) {
        SCOPED_TRACE(*manager ? manager : "no window manager");
        QProcess windowManager;
        if (*manager) {
            if (!Available(manager)) {
                std::cout << "[ SKIPPED  ] " << manager << " is not installed\n";
                continue;
            }
            windowManager.setProcessEnvironment(Environment());
            windowManager.start(QLatin1String(manager), {});
            ASSERT_TRUE(windowManager.waitForStarted(5000));
            QThread::msleep(800);
        }
        QProcess quillet;
        Start(quillet);
        const QPoint origin = WindowOrigin();
        const QImage screen = XwdScreenshot();
        quillet.terminate();
        quillet.waitForFinished(20000);
        windowManager.terminate();
        windowManager.waitForFinished(5000);
        ASSERT_EQ(screen.size(), QSize(1280, 1024));
        ASSERT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(QRect(origin, skin.size())))
            << origin.x() << "," << origin.y();

        qint64 surround = 0;
        qint64 desktopShown = 0;
        qint64 surroundShown = 0;
        for (int y = 0; y < skin.height(); ++y) {
            for (int x = 0; x < skin.width(); ++x) {
                const bool shows = screen.pixelColor(origin + QPoint(x, y)) == desktop;
                const bool white = skin.pixelColor(x, y) == QColor(Qt::white);
                desktopShown += shows ? 1 : 0;
                surround += white ? 1 : 0;
                surroundShown += white && shows ? 1 : 0;
            }
        }
        const double area = double(skin.width()) * skin.height();
        EXPECT_EQ(surroundShown, surround);
        EXPECT_NEAR(desktopShown / area, surround / area, 0.005);
        EXPECT_NEAR(desktopShown / area, 0.22, 0.03);
    }
}

TEST_F(WindowEndToEnd, DraggedByTheFrameAndClosedFromTheMenu)
{
    QProcess quillet;
    quillet.setProcessEnvironment(Environment());
    quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    quillet.start(program, {});
    ASSERT_TRUE(quillet.waitForStarted(5000));
    ASSERT_TRUE(WaitFor(
        [&] {
            return !Run(QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--name"), QStringLiteral("^Quillet$")})
                        .isEmpty();
        },
        20000));
    QThread::msleep(500);

    const auto xdotool = [&](QStringList arguments) {
        Run(QStringLiteral("xdotool"), arguments);
        QThread::msleep(150);
    };
    // Press on the wooden frame, move by (100, 50), let go.
    const QPoint grip = WindowPlace + QPoint(60, 300);
    xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 5; ++step)
        xdotool({QStringLiteral("mousemove"), QString::number(grip.x() + step * 20),
                 QString::number(grip.y() + step * 10)});
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    // Right click in the picture, then "&Close no save", the last item:
    // five items and the separator above it.
    const QPoint inside = WindowPlace + QPoint(100, 50) + QPoint(150, 150);
    xdotool(
        {QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("3")});
    QThread::msleep(400);
    const int closeItem = 1 + 5 * 21 + 5 + 10;
    xdotool({QStringLiteral("mousemove"), QString::number(inside.x() + 40),
             QString::number(inside.y() + closeItem)});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});

    ASSERT_TRUE(quillet.waitForFinished(20000)) << "the program did not end";
    const QByteArray ini = ReadAll(dir.file(QStringLiteral("quillet.INI")));
    EXPECT_TRUE(ini.startsWith("[Form]\r\nTop=150\r\nLeft=200\r\n")) << ini.toStdString();
    EXPECT_EQ(ReadAll(dir.file(QStringLiteral("project.txt"))), QByteArray("Edit here..."));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("OutTest.BMP"))));
}

// Typed under a real X server, the note reaches the disk a moment after the
// last keystroke, while the window is open; the display going away (the
// session killed, the X server crashing) takes the window but not the note.
TEST_F(WindowEndToEnd, TypedNoteIsOnDiskWhenTheDisplayGoesAway)
{
    QProcess quillet;
    Start(quillet);
    const auto xdotool = [&](QStringList arguments) {
        Run(QStringLiteral("xdotool"), arguments);
        QThread::msleep(100);
    };
    // Into the note box, everything selected, typed over.
    const QPoint note = WindowOrigin() + QPoint(288 + 60, 197 + 50);
    xdotool({QStringLiteral("mousemove"), QString::number(note.x()), QString::number(note.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    xdotool({QStringLiteral("type"), QStringLiteral("Buy milk")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    xdotool({QStringLiteral("type"), QStringLiteral("Call Anna")});

    const QString notePath = dir.file(QStringLiteral("project.txt"));
    const QByteArray typed("Buy milk\r\nCall Anna");
    EXPECT_TRUE(WaitFor([&] { return ReadAll(notePath) == typed; }, 20000))
        << "while the window is open: " << ReadAll(notePath).constData();
    EXPECT_EQ(quillet.state(), QProcess::Running);

    server.reset();
    ASSERT_TRUE(quillet.waitForFinished(20000)) << "the program outlived its display";
    EXPECT_EQ(ReadAll(notePath), typed);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("quillet.INI"))))
        << "the settings wait for a close";
}

// Openbox without a compositor, the way a bare X11 session runs it.
class UnderOpenbox : public WindowEndToEnd {
protected:
    void SetUp() override
    {
        WindowEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Available("openbox") || !Available("xprop"))
            GTEST_SKIP() << "openbox or xprop is not installed";
        ChooseMeadow(320, 240);
        windowManager.setProcessEnvironment(Environment());
        windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return !ShowingDesktop().isEmpty(); }, 10000))
            << "openbox did not start";
    }
    void TearDown() override
    {
        windowManager.terminate();
        windowManager.waitForFinished(5000);
    }

    QString ShowingDesktop()
    {
        return Run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SHOWING_DESKTOP")})
            .section(QLatin1Char('='), 1)
            .trimmed();
    }

    void Xdotool(const QStringList& arguments)
    {
        Run(QStringLiteral("xdotool"), arguments);
        QThread::msleep(200);
    }

    void MouseTo(QPoint at)
    {
        Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

    // Right click on the picture, then an item by its access key.
    void ChooseFromMenu(const char* accessKey)
    {
        MouseTo(WindowOrigin() + QPoint(150, 150));
        Xdotool({QStringLiteral("click"), QStringLiteral("3")});
        QThread::msleep(300);
        Xdotool({QStringLiteral("key"), QLatin1String(accessKey)});
    }

    // Drags the window by its frame until it stands at `to`.
    void DragTo(QPoint to)
    {
        const QPoint from = WindowOrigin();
        const QPoint grip = from + QPoint(60, 300);
        MouseTo(grip);
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 5; ++step) MouseTo(grip + (to - from) * step / 5);
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    QProcess windowManager;
};

TEST_F(UnderOpenbox, MinimizeIsUndoneByASecondStart)
{
    QProcess quillet;
    Start(quillet);
    ChooseFromMenu("m");
    ASSERT_TRUE(WaitFor([&] { return ShowingDesktop() == QLatin1String("1"); }, 10000));
    ASSERT_TRUE(WaitFor([&] { return WindowId().isEmpty(); }, 10000)) << "the window stayed";

    QProcess second;
    second.setProcessEnvironment(Environment());
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(program, {});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return !WindowId().isEmpty(); }, 10000))
        << "the window did not come back";
    EXPECT_EQ(ShowingDesktop(), QStringLiteral("0"));
    quillet.terminate();
    quillet.waitForFinished(20000);
}

TEST_F(UnderOpenbox, SaveAndCloseKeepsTheDraggedPlace)
{
    const QPoint to(400, 200);
    for (const bool button : {true, false}) {
        SCOPED_TRACE(button ? "the button" : "the menu");
        QProcess quillet;
        Start(quillet);
        DragTo(to);
        EXPECT_EQ(WindowOrigin(), to);
        if (button) {
            MouseTo(WindowOrigin() + QPoint(280 + 36, 352 + 12));
            Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        } else {
            ChooseFromMenu("s");
        }
        ASSERT_TRUE(quillet.waitForFinished(30000)) << "the program did not end";
        const QByteArray ini = ReadAll(dir.file(QStringLiteral("quillet.INI")));
        EXPECT_TRUE(ini.contains("[Form]\r\nTop=200\r\nLeft=400\r\n")) << ini.toStdString();
        EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("OutTest.BMP"))));
        // Back where the next start will look for it.
        WriteAll(dir.file(QStringLiteral("quillet.INI")),
                 QByteArray(ini).replace("Top=200", "Top=100"));
        QFile::remove(dir.file(QStringLiteral("OutTest.BMP")));
    }
}

namespace {

int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// How sharp the frame is drawn, from a screenshot of the window at `ratio`
// device pixels per window pixel, on the frame's left and bottom mouldings
// (below the ornaments). Each figure compares neighbouring device pixels
// across the moulding.
struct FrameSharpness {
    // The frame's edges: on each line across the moulding its largest
    // step (where gold meets a dark groove, drawn hard at any size), the
    // median of them. A picture enlarged smoothly spreads each edge over two
    // pixels and about halves it.
    double edges = 0;
    // The mean step inside one window pixel against the mean step between
    // two: a picture enlarged pixel by pixel has none inside, drawn at the
    // finer pixels about as many as between. At ratio 1: not measured.
    double within = 0;
    // The share of rows whose outline (first pixel of the frame from the
    // left, on its rounded and ornamented parts) lies on an odd device
    // pixel: none when the shape is cut in window pixels and doubled.
    double oddOutline = 0;
};

FrameSharpness MeasureFrame(const QImage& window, int ratio, const QColor& desktop)
{
    std::vector<int> largest;
    double inside = 0, between = 0;
    int insideCount = 0, betweenCount = 0;
    // From (x, y) to the next pixel right (or down): `along` is its place
    // across the moulding. Returns the step.
    const auto step = [&](int x, int y, bool down, int along) {
        const QRgb next = down ? window.pixel(x, y + 1) : window.pixel(x + 1, y);
        const int size = std::abs(Luma(next) - Luma(window.pixel(x, y)));
        if ((along + 1) % ratio != 0) {
            inside += size;
            ++insideCount;
        } else {
            between += size;
            ++betweenCount;
        }
        return size;
    };
    // Across the left moulding (window x 42 to 82) and the bottom one (y
    // 418 to 458).
    for (int y = 150 * ratio; y < 400 * ratio; ++y) {
        int most = 0;
        for (int x = 42 * ratio; x < 82 * ratio; ++x) most = std::max(most, step(x, y, false, x));
        largest.push_back(most);
    }
    for (int x = 100 * ratio; x < 440 * ratio; ++x) {
        int most = 0;
        for (int y = 418 * ratio; y < 458 * ratio; ++y) most = std::max(most, step(x, y, true, y));
        largest.push_back(most);
    }
    std::nth_element(largest.begin(), largest.begin() + largest.size() / 2, largest.end());
    FrameSharpness figures;
    figures.edges = largest[largest.size() / 2];
    if (ratio > 1) figures.within = (inside / insideCount) / (between / betweenCount);

    int rows = 0, odd = 0;
    for (int y = 0; y < 150 * ratio; ++y) {
        for (int x = 0; x < window.width(); ++x) {
            if (window.pixelColor(x, y) == desktop) continue;
            ++rows;
            odd += x % 2;
            break;
        }
    }
    figures.oddOutline = rows > 0 ? double(odd) / rows : 0;
    return figures;
}

}  // namespace

// At 200 % the frame is drawn from artwork of twice the pixels, not the
// 100 % picture enlarged: its edges are as sharp as at 100 %, there is
// detail inside each window pixel, and the window's outline is cut at
// device pixels. The figures are printed for the record.
TEST_F(WindowEndToEnd, FrameIsAsSharpAt200PercentAsAt100)
{
    if (!Available("xsetroot")) GTEST_SKIP() << "xsetroot is not installed";
    server = std::make_unique<VirtualDisplay>(QStringLiteral("1600x1400x24"));
    ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
    const QColor desktop(51, 102, 204);
    Run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), desktop.name()});

    FrameSharpness at[3];
    QImage atOne;
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        ChooseMeadow(640, 480);
        WriteAll(
            dir.file(QStringLiteral("quillet.INI")),
            ReadAll(dir.file(QStringLiteral("quillet.INI"))) + "[Form]\r\nTop=10\r\nLeft=10\r\n");
        QProcess quillet;
        quillet.setProcessEnvironment([&] {
            QProcessEnvironment env = Environment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
            return env;
        }());
        quillet.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        quillet.start(program, {});
        ASSERT_TRUE(quillet.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return !WindowId().isEmpty(); }, 20000));
        QThread::msleep(700);  // let it paint
        const QPoint origin = WindowOrigin();
        const QImage window = Screenshot().copy(QRect(origin, QSize(543 * ratio, 470 * ratio)));
        if (qEnvironmentVariableIsSet("QUILLET_KEEP_SCREENSHOTS"))
            window.save(QStringLiteral("%1/window-%2x.png")
                            .arg(qEnvironmentVariable("QUILLET_KEEP_SCREENSHOTS"))
                            .arg(ratio));
        at[ratio] = MeasureFrame(window, ratio, desktop);
        if (ratio == 1) atOne = window;
        std::cout << "[ FIGURES  ] at " << ratio * 100 << " %: edges " << at[ratio].edges
                  << ", steps inside a window pixel against between " << at[ratio].within
                  << ", outline rows on odd pixels " << at[ratio].oddOutline << "\n";
        quillet.terminate();
        ASSERT_TRUE(quillet.waitForFinished(10000));
    }
    // What the 100 % frame enlarged would measure: smoothly (as a scaling
    // compositor does) and pixel by pixel.
    const QSize twice = atOne.size() * 2;
    const FrameSharpness smooth = MeasureFrame(
        atOne.scaled(twice, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 2, desktop);
    const FrameSharpness blocks = MeasureFrame(atOne.scaled(twice), 2, desktop);
    std::cout << "[ FIGURES  ] 100 % enlarged smoothly: edges " << smooth.edges << ", inside "
              << smooth.within << "; pixel by pixel: edges " << blocks.edges << ", inside "
              << blocks.within << "\n";
    EXPECT_GE(at[2].edges, 0.85 * at[1].edges);
    EXPECT_GE(at[2].within, 0.6);
    EXPECT_GE(at[2].oddOutline, 0.2);
}
