// SPDX-License-Identifier: MIT
#include "app/render/RenderCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <utility>

#include "QuilletBuild.h"
#include "compose/ScreenPicture.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/picture/PictureDraw.h"
#include "desktop/MonitorList.h"
#include "desktop/PixelsPerInch.h"
#include "desktop/SaveWallpaper.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "util/ConsoleLine.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// Screen-independent stand-in until the application object can tell the
// screen's pixels per inch; finish() sets the real height from the size.
constexpr int ProvisionalPixelsPerInch = 96;

// The quillet-apply helper: beside this program in a build tree, in the
// helpers' folder when installed (bin/ and libexec/ of the same prefix).
QString ApplyHelperPath()
{
    const QString directory = QCoreApplication::applicationDirPath();
    const QString beside = directory + QStringLiteral("/quillet-apply");
    if (QFileInfo(beside).isExecutable()) return beside;
    return QDir::cleanPath(directory + QLatin1Char('/') +
                           QLatin1String(HelperDirectoryFromProgram) +
                           QStringLiteral("/quillet-apply"));
}

// The desktop steps, done by the quillet-apply helper: a
// render without --apply then never loads the desktop's libraries. The
// helper's last line of a failure is the error; what it printed before
// (library warnings) passes through.
class ApplyHelper : public DesktopSteps {
public:
    void writeDesktopValues(int wallStyleIndex) override
    {
        Run({QStringLiteral("values"), QString::number(wallStyleIndex)});
    }

    Monitors monitors() override { return ParseMonitorList(Run({QStringLiteral("monitors")})); }

    // Absolute paths: a file name beginning with "-" stays a file name.
    void setWallpaper(const QString& path, const MonitorPictures& pictures) override
    {
        QStringList arguments = {QStringLiteral("wallpaper"), QFileInfo(path).absoluteFilePath()};
        for (const MonitorPicture& picture : pictures)
            arguments << MonitorLine(picture.monitor) << QFileInfo(picture.path).absoluteFilePath();
        Run(arguments);
    }

private:
    // Returns what the helper printed on its standard output.
    static QByteArray Run(const QStringList& arguments)
    {
        const QString program = ApplyHelperPath();
        QProcess helper;
        helper.start(program, arguments);
        if (!helper.waitForStarted(-1))
            throw QuilletError(
                QStringLiteral("Cannot run %1: %2").arg(program, helper.errorString()));
        helper.waitForFinished(-1);
        QStringList lines = QString::fromLocal8Bit(helper.readAllStandardError())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool failed = helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0;
        const QString error = failed && !lines.isEmpty() ? lines.takeLast() : QString();
        for (const QString& line : lines) PrintLine(stderr, line);
        if (failed)
            throw QuilletError(!error.isEmpty() ? error : QStringLiteral("%1 failed").arg(program));
        return helper.readAllStandardOutput();
    }
};

// The monitors --screen names, in place of the desktop's; the other steps
// go to the desktop when there is one (--apply), else nowhere.
class GivenScreens : public DesktopSteps {
public:
    GivenScreens(DesktopSteps* desktop, Monitors screens)
        : desktop_(desktop), screens_(std::move(screens))
    {
    }

    void writeDesktopValues(int wallStyleIndex) override
    {
        if (desktop_ != nullptr) desktop_->writeDesktopValues(wallStyleIndex);
    }

    Monitors monitors() override { return screens_; }

    void setWallpaper(const QString& path, const MonitorPictures& pictures) override
    {
        if (desktop_ != nullptr) desktop_->setWallpaper(path, pictures);
    }

private:
    DesktopSteps* desktop_;
    Monitors screens_;
};

}  // namespace

RenderJob::RenderJob(const RenderOptions& options) : options_(options)
{
    // Quillet's own settings file: its program file "quillet" gives "quillet.INI".
    const QString settingsPath = !options_.settingsPath.isEmpty()
                                     ? options_.settingsPath
                                     : SettingsPathFor(appPath(), QStringLiteral("quillet"));
    settings_ = LoadIni(settingsPath, WallSettings{}, ProvisionalPixelsPerInch);
    if (!options_.picturePath.isEmpty()) settings_.picturePath = options_.picturePath;
    if (settings_.picturePath.isEmpty())
        throw QuilletError(
            QStringLiteral(
                "No wallpaper picture is set in %1; choose one in Quillet or pass --picture FILE")
                .arg(settingsPath));
}

QString RenderJob::appPath()
{
    // Looked up only when a default needs it: it may be created on demand.
    if (appPath_.isEmpty()) appPath_ = GetAppPath();
    return appPath_;
}

QString RenderJob::finish()
{
    const int pixelsPerInch = PixelsPerInch();
    SetNoteFontSize(settings_.font, settings_.font.size, pixelsPerInch);
    const QString note = LoadNoteOrDesignText(
        !options_.notePath.isEmpty() ? options_.notePath : appPath() + NoteFileName);
    const CompositionInputs inputs = CompositionInputsFrom(
        settings_, DisplayLines(note, ToQFont(settings_.font, pixelsPerInch), NoteBoxTextWidth),
        options_.date.isValid() ? options_.date : QDate::currentDate(),
        !options_.outputPath.isEmpty() ? options_.outputPath : OutputPathFor(appPath()),
        pixelsPerInch);
    if (WritesOneScreenPicture(options_)) {
        QImage canvas = std::move(
            DrawnPictureCanvases(settings_.picturePath,
                                 CanvasSizes{false, {options_.screens.front().geometry.size()}})
                .covers.front());
        DrawScreenNote(canvas, inputs, options_.screens.front().scale);
        WriteScreenPicture(canvas, inputs.outputPath);
        return inputs.outputPath;
    }
    ApplyHelper helper;
    DesktopSteps* desktop = options_.apply ? &helper : nullptr;
    GivenScreens screens(desktop, options_.screens);
    if (!options_.screens.empty()) desktop = &screens;
    return SaveWallpaper(inputs, settings_.styleIndex, desktop, [this](const CanvasSizes& sizes) {
        return DrawnPictureCanvases(settings_.picturePath, sizes);
    });
}
