// SPDX-License-Identifier: MIT
#include "app/render/RenderCommand.h"

#include <utility>

#include "compose/ScreenPictureFile.h"
#include "compose/note/DisplayLines.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/picture/PictureDraw.h"
#include "desktop/PixelsPerInch.h"
#include "desktop/SaveWallpaper.h"
#include "desktop/SessionDesktop.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// Screen-independent stand-in until the application object can tell the
// screen's pixels per inch; finish() sets the real height from the size.
constexpr int ProvisionalPixelsPerInch = 96;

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

    bool takesMonitorPixels() override
    {
        return desktop_ != nullptr && desktop_->takesMonitorPixels();
    }

    void setWallpaper(const QString& path, MonitorPictures pictures) override
    {
        if (desktop_ != nullptr) desktop_->setWallpaper(path, std::move(pictures));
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
        WriteScreenPictureAsDrawn(inputs.outputPath, options_.screens.front(), inputs);
        return inputs.outputPath;
    }
    SessionDesktop session;
    DesktopSteps* desktop = options_.apply ? &session : nullptr;
    GivenScreens screens(desktop, options_.screens);
    if (!options_.screens.empty()) desktop = &screens;
    return SaveWallpaper(inputs, settings_.styleIndex, desktop, [this](const CanvasSizes& sizes) {
        return DrawnPictureCanvases(settings_.picturePath, sizes);
    });
}
