// SPDX-License-Identifier: MIT
#include "desktop/DesktopWallpaper.h"

#include <QFile>
#include <QFileInfo>

#include "desktop/DesktopDetect.h"
#include "desktop/DesktopValues.h"
#include "desktop/GSettingsWallpaper.h"
#include "desktop/PcmanfmWallpaper.h"
#include "desktop/PlasmaWallpaper.h"
#include "desktop/RootWindowWallpaper.h"
#include "desktop/SwayWallpaper.h"
#include "desktop/WallpaperCopy.h"
#include "desktop/WallpaperTarget.h"
#include "desktop/X11Monitors.h"
#include "desktop/XfconfWallpaper.h"
#include "util/QuilletError.h"

namespace {

void Apply(DesktopKind kind, const WallpaperTarget& target)
{
    switch (kind) {
        case DesktopKind::Gnome:
            return ApplyGSettingsWallpaper(GnomeWallpaperKeys(), target);
        case DesktopKind::Cinnamon:
            return ApplyGSettingsWallpaper(CinnamonWallpaperKeys(), target);
        case DesktopKind::Mate:
            return ApplyGSettingsWallpaper(MateWallpaperKeys(), target);
        case DesktopKind::Kde:
            return ApplyPlasmaWallpaper(target);
        case DesktopKind::Xfce:
            return ApplyXfconfWallpaper(
                target, X11MonitorNames(target.environment.value(QStringLiteral("DISPLAY"))));
        case DesktopKind::Lxqt:
            return ApplyPcmanfmWallpaper(QStringLiteral("pcmanfm-qt"), target);
        case DesktopKind::Lxde:
            return ApplyPcmanfmWallpaper(QStringLiteral("pcmanfm"), target);
        case DesktopKind::Sway:
            return ApplySwayWallpaper(target);
        case DesktopKind::X11:
            return ApplyRootWindowWallpaper(target);
        case DesktopKind::None:
            break;
    }
    throw DesktopFailure(QStringLiteral("no supported desktop found"));
}

// Removes the copy again unless the desktop took it.
class PendingCopy {
public:
    explicit PendingCopy(QString path) : path_(std::move(path)) {}
    ~PendingCopy()
    {
        if (!taken_) QFile::remove(path_);
    }
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    const QString& path() const { return path_; }
    void take() { taken_ = true; }

private:
    QString path_;
    bool taken_ = false;
};

}  // namespace

QString SetDesktopWallpaper(const QString& path, int style, const QProcessEnvironment& environment)
{
    const QString output = QFileInfo(path).absoluteFilePath();
    try {
        const DesktopKind kind = DetectDesktop(environment);
        if (kind == DesktopKind::None)
            throw DesktopFailure(QStringLiteral("no supported desktop found"));
        PendingCopy copy(WriteWallpaperCopy(output));
        Apply(kind, WallpaperTarget{copy.path(), style, environment});
        copy.take();
        RemoveOlderWallpaperCopies(output, copy.path());
        return copy.path();
    } catch (const DesktopFailure& failure) {
        throw QuilletError(
            QStringLiteral("Could not set the desktop wallpaper (%1); the picture is at %2")
                .arg(failure.cause(), output));
    }
}

void SetDesktopWallpaper(const QString& path)
{
    SetDesktopWallpaper(path, ReadDesktopWallpaperStyle(),
                        QProcessEnvironment::systemEnvironment());
}
