// SPDX-License-Identifier: MIT
#include "app/follow/DesktopShowsOutput.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "desktop/DesktopDetect.h"
#include "desktop/WallpaperTarget.h"
#include "desktop/XcbConnection.h"

namespace {

bool RootHasBackground(const QString& display)
{
    try {
        XcbConnection x(display);
        const xcb_atom_t atom = x.atom("_XROOTPMAP_ID");
        const auto reply = x.reply<xcb_get_property_reply_t>(
            xcb_get_property(x.get(), 0, x.screen()->root, atom, XCB_ATOM_PIXMAP, 0, 1).sequence);
        return reply && reply->type == XCB_ATOM_PIXMAP &&
               xcb_get_property_value_length(reply.get()) == 4;
    } catch (const DesktopFailure&) {
        // No display to draw on either: the redraw says why.
        return false;
    }
}

// A swaybg of this user's showing a picture from the output's folder.
bool SwaybgShows(const QString& outputPath)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(outputPath).absolutePath()) + '/';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.isEmpty() || !pid.front().isDigit()) continue;
        const QString process = QStringLiteral("/proc/") + pid;
        if (QFileInfo(process).ownerId() != ::geteuid()) continue;
        QFile comm(process + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "swaybg") continue;
        QFile cmdline(process + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& argument : cmdline.readAll().split('\0'))
            if (argument.startsWith(folder)) return true;
    }
    return false;
}

}  // namespace

bool DesktopShowsOutput(const QProcessEnvironment& environment, const QString& outputPath)
{
    switch (DetectDesktop(environment)) {
        case DesktopKind::X11:
            return RootHasBackground(environment.value(QStringLiteral("DISPLAY")));
        case DesktopKind::Sway:
            return SwaybgShows(outputPath);
        default:
            return true;
    }
}
