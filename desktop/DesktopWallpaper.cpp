// SPDX-License-Identifier: MIT
#include "desktop/DesktopWallpaper.h"

#include <QFile>
#include <QFileInfo>
#include <utility>

#include "desktop/DesktopFailure.h"
#include "desktop/DesktopFamily.h"
#include "desktop/DesktopMonitors.h"
#include "desktop/WallpaperCopy.h"
#include "desktop/WallpaperTarget.h"
#include "util/QuilletError.h"

namespace {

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
                moved_.push_back({pictures[i].monitor, copy});
                origins_ << QFileInfo(pictures[i].path).absoluteFilePath();
            }
        } catch (const DesktopFailure&) {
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
    const DesktopFamily* const family = DetectDesktop(environment);
    return family && family->pictures == PictureHandover::MonitorPixels;
}

QStringList SetDesktopWallpaper(const QString& path, int style,
                                const QProcessEnvironment& environment, MonitorPictures pictures)
{
    const QString output = QFileInfo(path).absoluteFilePath();
    try {
        const DesktopFamily* const family = DetectDesktop(environment);
        if (!family) throw DesktopFailure(QStringLiteral("no supported desktop found"));
        if (pictures.empty()) {
            PendingCopy copy(WriteWallpaperCopy(output));
            family->apply(WallpaperTarget{copy.path(), style, environment, {}});
            copy.take();
            RemoveOlderWallpaperCopies(output, {copy.path()});
            return {copy.path()};
        }
        if (family->pictures == PictureHandover::MonitorPixels) {
            family->apply(WallpaperTarget{QString(), style, environment, std::move(pictures)});
            RemoveOlderWallpaperCopies(output, {});
            return {};
        }
        PendingPictures moved(output, pictures);
        family->apply(WallpaperTarget{LargestMonitorPicture(moved.pictures())->path, style,
                                      environment, moved.pictures()});
        moved.take();
        RemoveOlderWallpaperCopies(output, moved.paths());
        return moved.paths();
    } catch (const DesktopFailure& failure) {
        throw QuilletError(
            QStringLiteral("Could not set the desktop wallpaper (%1); the picture is at %2")
                .arg(failure.cause(), output));
    }
}
