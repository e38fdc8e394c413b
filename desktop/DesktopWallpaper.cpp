// SPDX-License-Identifier: MIT
#include "desktop/DesktopWallpaper.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "desktop/DesktopDetect.h"
#include "desktop/DesktopFailure.h"
#include "desktop/DesktopMonitors.h"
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

// The bare X11 root is drawn here, so it can be drawn from pixels in memory;
// every other desktop reads the picture from a file itself.
bool TakesMonitorPixels(DesktopKind kind) { return kind == DesktopKind::X11; }

// Hands the target to the one backend for `kind`. The cases with a backend return, so only None
// reaches the throw; failures of the backends pass through to SetDesktopWallpaper.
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
    // Takes charge of a file that already exists: from here on, leaving the scope by an exception
    // deletes it, unless take() was called.
    explicit PendingCopy(QString path) : path_(std::move(path)) {}
    ~PendingCopy()
    {
        if (!taken_) QFile::remove(path_);
    }
    // A copied guard would delete the same file from its own destructor, even after the first was
    // told take().
    PendingCopy(const PendingCopy&) = delete;
    PendingCopy& operator=(const PendingCopy&) = delete;

    const QString& path() const { return path_; }
    void take() { taken_ = true; }

private:
    QString path_;
    bool taken_ = false;
};

// The pictures composed per monitor, moved to fresh copy names; moved back
// to where the composition wrote them unless the desktop took them.
class PendingPictures {
public:
    PendingPictures(const QString& output, const MonitorPictures& pictures)
    {
        try {
            for (size_t i = 0; i < pictures.size(); ++i) {
                const QString copy =
                    MoveToWallpaperCopy(output, pictures[i].path, static_cast<int>(i));
                // moved_ and origins_ grow together, one entry each per picture, since moveBack
                // pairs them by index.
                moved_.push_back({pictures[i].monitor, copy});
                origins_ << QFileInfo(pictures[i].path).absoluteFilePath();
            }
        } catch (const DesktopFailure&) {
            // The destructor does not run for an object whose constructor throws, so pictures
            // already moved must be put back here. If the third move fails, the first two return
            // to their origins.
            moveBack();
            throw;
        }
    }
    ~PendingPictures()
    {
        if (!taken_) moveBack();
    }
    PendingPictures(const PendingPictures&) = delete;
    PendingPictures& operator=(const PendingPictures&) = delete;

    const MonitorPictures& pictures() const { return moved_; }
    QStringList paths() const
    {
        QStringList paths;
        for (const MonitorPicture& picture : moved_) paths << picture.path;
        return paths;
    }
    void take() { taken_ = true; }

private:
    void moveBack()
    {
        for (size_t i = 0; i < moved_.size(); ++i) {
            // QFile::rename does not overwrite, so it fails if a file has appeared at the origin;
            // the copy is then deleted rather than left behind.
            if (!QFile::rename(moved_[i].path, origins_.at(static_cast<qsizetype>(i))))
                QFile::remove(moved_[i].path);
        }
    }

    MonitorPictures moved_;
    QStringList origins_;
    bool taken_ = false;
};

}  // namespace

bool DesktopTakesMonitorPixels(const QProcessEnvironment& environment)
{
    // Uses the same detection and test as SetDesktopWallpaper, so both agree for the same
    // environment.
    return TakesMonitorPixels(DetectDesktop(environment));
}

QStringList SetDesktopWallpaper(const QString& path, int style,
                                const QProcessEnvironment& environment, MonitorPictures pictures)
{
    // Made absolute because a desktop's own process need not share this one's working directory;
    // the error message shows this path too.
    const QString output = QFileInfo(path).absoluteFilePath();
    try {
        const DesktopKind kind = DetectDesktop(environment);
        // Checked before any file is copied or moved, so there is nothing to undo.
        if (kind == DesktopKind::None)
            throw DesktopFailure(QStringLiteral("no supported desktop found"));
        if (pictures.empty()) {
            PendingCopy copy(WriteWallpaperCopy(output));
            Apply(kind, WallpaperTarget{copy.path(), style, environment, {}});
            // The order matters: the copy is kept only once Apply has returned, and older copies
            // go only after that. If Apply throws, the new copy is deleted and the older ones,
            // which the desktop may still show, remain.
            copy.take();
            RemoveOlderWallpaperCopies(output, {copy.path()});
            return {copy.path()};
        }
        if (TakesMonitorPixels(kind)) {
            // Drawn from memory, so the target has no path and no copy is made; moving the
            // pictures avoids duplicating the list. With no file in use, older copies are removed
            // without exception and the returned list is empty.
            ApplyRootWindowWallpaper(
                WallpaperTarget{QString(), style, environment, std::move(pictures)});
            RemoveOlderWallpaperCopies(output, {});
            return {};
        }
        PendingPictures moved(output, pictures);
        // The pointer cannot be null here, as `pictures` was found not empty above. The target
        // carries both the largest monitor's file and the full list.
        Apply(kind, WallpaperTarget{LargestMonitorPicture(moved.pictures())->path, style,
                                    environment, moved.pictures()});
        moved.take();
        RemoveOlderWallpaperCopies(output, moved.paths());
        return moved.paths();
    } catch (const DesktopFailure& failure) {
        // By now the guards have been destroyed, so a new copy is deleted and moved pictures are
        // put back before the caller sees the error. Exceptions other than DesktopFailure pass
        // through unchanged.
        throw QuilletError(
            QStringLiteral("Could not set the desktop wallpaper (%1); the picture is at %2")
                .arg(failure.cause(), output));
    }
}
