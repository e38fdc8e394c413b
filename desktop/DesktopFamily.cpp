// SPDX-License-Identifier: MIT
#include "desktop/DesktopFamily.h"

#include <initializer_list>

#include "desktop/DesktopMonitors.h"
#include "desktop/GSettingsWallpaper.h"
#include "desktop/PcmanfmWallpaper.h"
#include "desktop/PlasmaWallpaper.h"
#include "desktop/RootWindowWallpaper.h"
#include "desktop/SwayWallpaper.h"
#include "desktop/X11Monitors.h"
#include "desktop/XfconfWallpaper.h"

namespace {

// Holds the table of known desktops and looks sessions up in it. DesktopFamilies builds the table
// once, with Names turning literals into string lists, and each entry carries the functions that
// read its monitors and set its wallpaper. DetectDesktop searches it by the names in
// XDG_CURRENT_DESKTOP first and by session variable second, so the table's order decides in the
// second search. DesktopName uses the same lookup.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names) list << QString::fromLatin1(name);
    return list;
}

}  // namespace

const std::vector<DesktopFamily>& DesktopFamilies()
{
    // Each: name, XDG_CURRENT_DESKTOP names, session variable, X11 only,
    // picture handover, monitors, wallpaper.
    static const std::vector<DesktopFamily> families = {
        {QStringLiteral("GNOME"),
         // Unity, Budgie and Pantheon keep GNOME's wallpaper settings.
         Names({"gnome", "gnome-flashback", "gnome-classic", "unity", "budgie", "budgie-desktop",
                "pantheon"}),
         nullptr, false, PictureHandover::OneFile, WindowSystemMonitors,
         [](WallpaperTarget target) { ApplyGSettingsWallpaper(GnomeWallpaperKeys(), target); }},
        {QStringLiteral("Cinnamon"), Names({"x-cinnamon", "cinnamon"}), nullptr, false,
         PictureHandover::OneFile, WindowSystemMonitors,
         [](WallpaperTarget target) { ApplyGSettingsWallpaper(CinnamonWallpaperKeys(), target); }},
        {QStringLiteral("MATE"), Names({"mate"}), nullptr, false, PictureHandover::OneFile,
         WindowSystemMonitors,
         [](WallpaperTarget target) { ApplyGSettingsWallpaper(MateWallpaperKeys(), target); }},
        {QStringLiteral("KDE"), Names({"kde"}), nullptr, false, PictureHandover::FilePerMonitor,
         WindowSystemMonitors, [](WallpaperTarget target) { ApplyPlasmaWallpaper(target); }},
        {QStringLiteral("XFCE"), Names({"xfce"}), nullptr, false, PictureHandover::FilePerMonitor,
         WindowSystemMonitors,
         [](WallpaperTarget target) {
             // xfdesktop keys its backdrops by RandR's monitor names.
             ApplyXfconfWallpaper(
                 target, X11MonitorNames(target.environment.value(QStringLiteral("DISPLAY"))));
         }},
        {QStringLiteral("LXQt"), Names({"lxqt"}), nullptr, false, PictureHandover::OneFile,
         WindowSystemMonitors,
         [](WallpaperTarget target) {
             // LXQt and LXDE go through the same function and differ only in the program name
             // handed to it.
             ApplyPcmanfmWallpaper(QStringLiteral("pcmanfm-qt"), target);
         }},
        {QStringLiteral("LXDE"), Names({"lxde"}), nullptr, false, PictureHandover::OneFile,
         WindowSystemMonitors,
         [](WallpaperTarget target) { ApplyPcmanfmWallpaper(QStringLiteral("pcmanfm"), target); }},
        {QStringLiteral("sway"), Names({"sway"}), "SWAYSOCK", false,
         PictureHandover::FilePerMonitor, SwayMonitors,
         [](WallpaperTarget target) { ApplySwayWallpaper(target); }},
        // Any other X11 session: the root window's background, drawn here.
        {QStringLiteral("X11"),
         {},
         "DISPLAY",
         true,
         PictureHandover::MonitorPixels,
         WindowSystemMonitors,
         ApplyRootWindowWallpaper},
    };
    // The vector is const and lives until the program ends, so the pointers DetectDesktop hands
    // out into it stay valid.
    return families;
}

const DesktopFamily* DetectDesktop(const QProcessEnvironment& environment)
{
    const QStringList entries = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        // contains() minds letter case, so this match relies on the table's names being lower
        // case.
        const QString name = entry.trimmed().toLower();
        // The session's order wins over the table's: "KDE:GNOME" gives KDE, though GNOME's entry
        // stands first. The X11 entry has no names, so it can only be found by its variable below.
        for (const DesktopFamily& family : DesktopFamilies())
            if (family.sessionNames.contains(name)) return &family;
    }
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    for (const DesktopFamily& family : DesktopFamilies()) {
        // A null variable marks a family found by name only, and must be skipped before fromLatin1
        // and value() look it up. With SWAYSOCK and DISPLAY both set, sway is picked because its
        // entry comes before X11's.
        if (!family.sessionVariable || (family.x11Only && wayland)) continue;
        if (!environment.value(QString::fromLatin1(family.sessionVariable)).isEmpty())
            return &family;
    }
    return nullptr;
}

QString DesktopName(const QProcessEnvironment& environment)
{
    const DesktopFamily* const family = DetectDesktop(environment);
    // With no family this is a null QString, for which isEmpty() is true.
    return family ? family->name : QString();
}
