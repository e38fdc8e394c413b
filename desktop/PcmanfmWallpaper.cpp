#include "desktop/PcmanfmWallpaper.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "persist/WallSettings.h"

namespace {

QString WallpaperMode(int style)
{
    switch (style) {
        case CenterDisplay:
            return QStringLiteral("center");
        case TileDisplay:
            return QStringLiteral("tile");
        default:
            return QStringLiteral("stretch");
    }
}

}  // namespace

void ApplyPcmanfmWallpaper(const QString& program, const WallpaperTarget& target)
{
    const QStringList path = target.environment.value(QStringLiteral("PATH"))
                                 .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString executable = QStandardPaths::findExecutable(program, path);
    if (executable.isEmpty())
        throw DesktopFailure(QStringLiteral("%1 is not installed").arg(program));

    QProcess process;
    process.setProcessEnvironment(target.environment);
    process.setProgram(executable);
    process.setArguments({QStringLiteral("--set-wallpaper=") + target.imagePath,
                          QStringLiteral("--wallpaper-mode=") + WallpaperMode(target.style)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(DesktopCallTimeoutMs))
        throw DesktopFailure(QStringLiteral("%1 could not be started").arg(program));
    if (!process.waitForFinished(DesktopCallTimeoutMs)) {
        process.kill();
        process.waitForFinished(DesktopCallTimeoutMs);
        throw DesktopFailure(QStringLiteral("%1 did not finish in time").arg(program));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw DesktopFailure(
            QStringLiteral("%1 failed (exit code %2)").arg(program).arg(process.exitCode()));
}
