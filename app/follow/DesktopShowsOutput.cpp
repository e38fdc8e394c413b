// SPDX-License-Identifier: MIT
#include "app/follow/DesktopShowsOutput.h"

#include <QFileInfo>

#include "desktop/DesktopDetect.h"
#include "desktop/DesktopFailure.h"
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

// sway keeps the wallpaper it was given for as long as it runs: it shows
// ours when that was written after it started, which its socket, made at
// its start, tells.
bool SwayShows(const QString& socket, const QString& outputPath)
{
    const QFileInfo started(socket);
    const QFileInfo written(outputPath);
    return started.exists() && written.exists() && written.lastModified() >= started.lastModified();
}

}  // namespace

bool DesktopShowsOutput(const QProcessEnvironment& environment, const QString& outputPath)
{
    switch (DetectDesktop(environment)) {
        case DesktopKind::X11:
            return RootHasBackground(environment.value(QStringLiteral("DISPLAY")));
        case DesktopKind::Sway:
            return SwayShows(environment.value(QStringLiteral("SWAYSOCK")), outputPath);
        default:
            return true;
    }
}
