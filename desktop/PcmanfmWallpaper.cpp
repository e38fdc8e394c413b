// SPDX-License-Identifier: MIT
#include "desktop/PcmanfmWallpaper.h"

#include <glib.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "desktop/DesktopCallTimeout.h"
#include "desktop/DesktopFailure.h"
#include "persist/WallSettings.h"

namespace {

// "crop" (pcmanfm) and "zoom" (pcmanfm-qt) fill the monitor keeping the
// picture's proportions; "fit" would leave bars.
QString WallpaperMode(const QString& program, int style)
{
    switch (style) {
        case CenterDisplay:
            return QStringLiteral("center");
        case TileDisplay:
            return QStringLiteral("tile");
        case FullScreenDisplay:
            return program.endsWith(QLatin1String("-qt")) ? QStringLiteral("zoom")
                                                          : QStringLiteral("crop");
        default:
            return QStringLiteral("stretch");
    }
}

// "wallpaper", "wallpaper0" (a desktop of its own per monitor), "Wallpaper".
bool IsWallpaperKey(const QString& key)
{
    return key.startsWith(QLatin1String("wallpaper"), Qt::CaseInsensitive);
}

struct KeyFileFree {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct CharsFree {
    void operator()(gchar** strings) const { g_strfreev(strings); }
};

// pcmanfm keeps each profile's desktop in GLib key files
// ("desktop-items-0.conf": [*] wallpaper=PATH).
bool KeyFileNames(const QString& file, const QString& imagePath)
{
    const std::unique_ptr<GKeyFile, KeyFileFree> keys(g_key_file_new());
    if (!g_key_file_load_from_file(keys.get(), QFile::encodeName(file).constData(), G_KEY_FILE_NONE,
                                   nullptr))
        return false;
    const QByteArray wanted = imagePath.toUtf8();
    const std::unique_ptr<gchar*, CharsFree> groups(g_key_file_get_groups(keys.get(), nullptr));
    for (gchar** group = groups.get(); *group; ++group) {
        const std::unique_ptr<gchar*, CharsFree> names(
            g_key_file_get_keys(keys.get(), *group, nullptr, nullptr));
        for (gchar** name = names.get(); name && *name; ++name) {
            if (!IsWallpaperKey(QString::fromUtf8(*name))) continue;
            gchar* value = g_key_file_get_string(keys.get(), *group, *name, nullptr);
            const bool same = value && wanted == value;
            g_free(value);
            if (same) return true;
        }
    }
    return false;
}

// pcmanfm-qt keeps them in Qt's own settings files
// ("settings.conf": [Desktop] Wallpaper=PATH).
bool SettingsFileNames(const QString& file, const QString& imagePath)
{
    const QSettings settings(file, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (IsWallpaperKey(key.section(QLatin1Char('/'), -1)) &&
            settings.value(key).toString() == imagePath)
            return true;
    }
    return false;
}

// Whether `program`'s configuration, in any of its profiles, names
// `imagePath` as the wallpaper.
bool ConfigurationNames(const QString& program, const WallpaperTarget& target)
{
    QString base = target.environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (!QDir::isAbsolutePath(base))
        base = target.environment.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
    const bool qtSettings = program.endsWith(QLatin1String("-qt"));
    QDirIterator files(QDir(base).filePath(program), {QStringLiteral("*.conf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (qtSettings ? SettingsFileNames(file, target.imagePath)
                       : KeyFileNames(file, target.imagePath))
            return true;
    }
    return false;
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
    process.setArguments(
        {QStringLiteral("--set-wallpaper=") + target.imagePath,
         QStringLiteral("--wallpaper-mode=") + WallpaperMode(program, target.style)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(DesktopCallTimeoutMs()))
        throw DesktopFailure(QStringLiteral("%1 could not be started").arg(program));
    if (!process.waitForFinished(DesktopCallTimeoutMs())) {
        process.kill();
        process.waitForFinished(DesktopCallTimeoutMs());
        throw DesktopFailure(QStringLiteral("%1 did not finish in time").arg(program));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw DesktopFailure(
            QStringLiteral("%1 failed (exit code %2)").arg(program).arg(process.exitCode()));

    // Without its desktop running, pcmanfm shows "Desktop manager is not
    // active", ends with 0 once that is dismissed and changes nothing: only
    // its configuration tells whether the desktop took the picture. It is
    // written before the program ends; the grace is for a slow disk.
    const QDeadlineTimer grace(DesktopCallTimeoutMs() / 5);
    while (!ConfigurationNames(program, target)) {
        if (grace.hasExpired())
            throw DesktopFailure(
                QStringLiteral("%1 did not take the picture; is its desktop running?")
                    .arg(program));
        QThread::msleep(50);
    }
}
