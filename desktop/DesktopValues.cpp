// SPDX-License-Identifier: MIT
#include "desktop/DesktopValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "persist/ProfileStrings.h"
#include "persist/WallSettings.h"
#include "util/QuilletError.h"
#include "util/UserFolder.h"

namespace {

// Records the wallpaper style in an ini file under a section named like the registry key.
// WriteDesktopValues makes sure the file exists before setting values, so the two kinds of failure
// give different errors, and ReadDesktopWallpaperStyle reads the style back.
const QString DesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");

// Creating the folder and the file stands for creating the key: once both
// exist, a failing write is a failure to set a value.
void CreateKey(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QFile file(path);
    // Append creates a missing file but keeps an existing one's contents; WriteOnly alone would
    // empty it.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw QuilletError(QStringLiteral("Failed to create key %1").arg(path));
}

void SetValue(const QString& path, const QString& name, const QString& data)
{
    if (!WriteProfileString(path, DesktopKey, name, data))
        throw QuilletError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

}  // namespace

QString DesktopValuesPath() { return UserFolder() + QStringLiteral("desktop.ini"); }

void WriteDesktopValues(int wallStyleIndex)
{
    const QString path = DesktopValuesPath();
    CreateKey(path);
    SetValue(path, QStringLiteral("TileWallPaper"), QStringLiteral("0"));
    SetValue(path, QStringLiteral("WallPaperStyle"), QString::number(wallStyleIndex));
}

int ReadDesktopWallpaperStyle()
{
    const int style =
        ReadProfileInteger(DesktopValuesPath(), DesktopKey, QStringLiteral("WallPaperStyle"), -1);
    // A number outside the known styles, such as one edited into the file by hand, is reported as
    // no style.
    return style >= CenterDisplay && style <= FullScreenDisplay ? style : NoDisplayStyle;
}
