#include "util/myapi.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

QString ProgramFilePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

namespace {

QString WithSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString PerUserDirectory()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(base) + QStringLiteral("quillet/");
}

}  // namespace

QString AppPathFor(const QString& programDirectory)
{
    const QString dir = WithSlash(programDirectory);
    if (::access(QFile::encodeName(dir).constData(), W_OK | X_OK) == 0)
        return dir;
    const QString perUser = PerUserDirectory();
    QDir().mkpath(perUser);
    return perUser;
}

QString GetAppPath()
{
    return AppPathFor(QFileInfo(ProgramFilePath()).absolutePath());
}

QString SettingsPathFor(const QString& appPath, const QString& programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return WithSlash(appPath) + stem + QStringLiteral(".INI");
}
