#include "desktop/DesktopValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "persist/ProfileStrings.h"
#include "util/QuilletError.h"

namespace {

const QString kDesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");

// Creating the folder and the file stands for creating the key: once both
// exist, a failing write is a failure to set a value.
void CreateKey(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    QFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw QuilletError(QStringLiteral("Failed to create key %1").arg(path));
}

void SetValue(const QString& path, const QString& name, const QString& data)
{
    if (!WriteProfileString(path, kDesktopKey, name, data))
        throw QuilletError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

}  // namespace

QString DesktopValuesPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/quillet/desktop.ini");
}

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
        ReadProfileInteger(DesktopValuesPath(), kDesktopKey, QStringLiteral("WallPaperStyle"), -1);
    return style >= 0 && style <= 2 ? style : -1;
}
