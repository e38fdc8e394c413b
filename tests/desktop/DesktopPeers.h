// SPDX-License-Identifier: MIT
#pragma once

// Helpers for running the desktop backends against real programs (or small
// stand-ins where the real one cannot run headless).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>
#include <ostream>

#include "support/RunProgram.h"
#include "support/TestFiles.h"
#include "support/VirtualDisplay.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// The last line a program wrote, e.g. its error text after any warnings.
inline QString LastLine(const QByteArray& text)
{
    const QStringList lines = QString::fromUtf8(text).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.constLast();
}

inline bool HaveProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The stand-in programs built beside this test.
inline QString PeerProgram(const QString& name)
{
    return QStringLiteral(QUILLET_BINARY_DIR "/tests/desktop/") + name;
}

// An environment with no desktop session in it; tests add what they need.
inline QProcessEnvironment BareEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "SWAYSOCK", "WAYLAND_DISPLAY", "DISPLAY",
                             "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Sets a monitor on an X display as `xrandr --setmonitor NAME GEOMETRY none`
// does (GEOMETRY "300/80x240/60+0+0": pixels/millimetres and place); the
// server keeps listing the whole screen as a monitor too. Whether it worked.
inline bool AddMonitor(const QString& display, const QString& name, const QString& geometry)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    return RunProgram(QStringLiteral("xrandr"),
                      {QStringLiteral("--setmonitor"), name, geometry, QStringLiteral("none")},
                      environment)
               .exitCode == 0;
}

// A small picture with a left red half and a right blue half, written as
// "OutTest.BMP" in `folder`; returns its path.
inline QString WriteOutputPicture(const QString& folder, QSize size = QSize(80, 60))
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x) picture.setPixel(x, y, qRgb(255, 0, 0));
    const QString path = QDir(folder).filePath(QStringLiteral("OutTest.BMP"));
    EXPECT_TRUE(picture.save(path, "BMP"));
    return path;
}

// The PNG copies beside an output picture.
inline QStringList WallpaperCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("OutTest-*.png")}, QDir::Files, QDir::Name);
}

// A private session bus (what dbus-run-session starts), stopped at the end.
// Services it activates, such as xfconfd, inherit `environment`.
class PrivateSessionBus {
public:
    explicit PrivateSessionBus(const QProcessEnvironment& environment)
    {
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) return;
        const QDeadlineTimer deadline(5000);
        while (!daemon_.canReadLine() && !deadline.hasExpired()) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() { StopProgram(daemon_, 2000); }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};
