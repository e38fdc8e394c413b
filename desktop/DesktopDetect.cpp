// SPDX-License-Identifier: MIT
#include "desktop/DesktopDetect.h"

#include <QStringList>

namespace {

// Maps a session's environment to a DesktopKind. DetectDesktop splits XDG_CURRENT_DESKTOP and
// hands its entries in turn to KindOfEntry, which compares the whole trimmed, lower-case name and
// gives None for one it does not know. The socket and display variables are read only when no
// entry was known.
DesktopKind KindOfEntry(const QString& entry)
{
    const QString name = entry.trimmed().toLower();
    if (name == QLatin1String("gnome") || name == QLatin1String("gnome-flashback") ||
        name == QLatin1String("gnome-classic") || name == QLatin1String("unity") ||
        name == QLatin1String("budgie") || name == QLatin1String("budgie-desktop") ||
        name == QLatin1String("pantheon"))
        return DesktopKind::Gnome;
    if (name == QLatin1String("x-cinnamon") || name == QLatin1String("cinnamon"))
        return DesktopKind::Cinnamon;
    if (name == QLatin1String("mate")) return DesktopKind::Mate;
    if (name == QLatin1String("kde")) return DesktopKind::Kde;
    if (name == QLatin1String("xfce")) return DesktopKind::Xfce;
    if (name == QLatin1String("lxqt")) return DesktopKind::Lxqt;
    if (name == QLatin1String("lxde")) return DesktopKind::Lxde;
    if (name == QLatin1String("sway")) return DesktopKind::Sway;
    return DesktopKind::None;
}

}  // namespace

DesktopKind DetectDesktop(const QProcessEnvironment& environment)
{
    const QStringList entries = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"))
                                    .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const DesktopKind kind = KindOfEntry(entry);
        // In "ubuntu:GNOME" the first entry gives None and is passed over, and the second gives
        // Gnome.
        if (kind != DesktopKind::None) return kind;
    }
    if (!environment.value(QStringLiteral("SWAYSOCK")).isEmpty()) return DesktopKind::Sway;
    // Must stay ahead of the DISPLAY test: Xwayland sets DISPLAY as well, so such a session would
    // be taken for X11.
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return DesktopKind::None;
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()) return DesktopKind::X11;
    return DesktopKind::None;
}
