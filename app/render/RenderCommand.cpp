#include "app/render/RenderCommand.h"

#include <QFileInfo>

#include "compose/ComposeWallpaper.h"
#include "compose/DisplayLines.h"
#include "desktop/DesktopValues.h"
#include "desktop/DesktopWallpaper.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// The note box's text before the user has ever saved a note.
const QString DesignNote = QStringLiteral("Edit here...");

QString NoteText(const QString& path)
{
    if (!QFileInfo::exists(path)) return DesignNote;
    return LoadNote(path);
}

}  // namespace

QString RunRender(const RenderOptions& options)
{
    // The directory is looked up only when a default needs it: it may be
    // created on demand.
    QString appPathCache;
    const auto appPath = [&appPathCache]() {
        if (appPathCache.isEmpty()) appPathCache = GetAppPath();
        return appPathCache;
    };

    // Quillet's own settings file: its program file "quillet" gives "quillet.INI".
    const QString settingsPath = !options.settingsPath.isEmpty()
                                     ? options.settingsPath
                                     : SettingsPathFor(appPath(), QStringLiteral("quillet"));
    const WallSettings settings = LoadIni(settingsPath, WallSettings{}, PixelsPerInch());

    CompositionInputs inputs;
    inputs.picturePath =
        !options.picturePath.isEmpty() ? options.picturePath : settings.picturePath;
    if (inputs.picturePath.isEmpty())
        throw QuilletError(
            QStringLiteral(
                "No wallpaper picture is set in %1; choose one in Quillet or pass --picture FILE")
                .arg(settingsPath));
    inputs.noteX = settings.noteX;
    inputs.noteY = settings.noteY;
    inputs.spacing = settings.spacing;
    inputs.font = settings.font;
    const QString note =
        NoteText(!options.notePath.isEmpty() ? options.notePath : appPath() + NoteFileName);
    inputs.noteLines = DisplayLines(note, ToQFont(inputs.font), NoteBoxTextWidth);
    inputs.today = options.date.isValid() ? options.date : QDate::currentDate();
    inputs.outputPath =
        !options.outputPath.isEmpty() ? options.outputPath : OutputPathFor(appPath());
    // The save and close command's order: desktop values, composition, wallpaper.
    if (options.apply)
        WriteDesktopValues(settings.styleIndex);
    const QString output = ComposeWallpaper(inputs);
    if (options.apply)
        SetDesktopWallpaper(output);
    return output;
}
