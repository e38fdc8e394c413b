// SPDX-License-Identifier: MIT
#pragma once

// Quillet's Save & Close as the desktop tests run it: the known picture, the
// settings and a note in a folder of the user's, then quillet-render --apply
// in the desktop's session.

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

// The display styles every desktop here offers, by index and name.
struct DisplayStyle {
    int index;
    const char* name;
};
constexpr DisplayStyle DisplayStyles[] = {{0, "centre"}, {1, "tile"}, {2, "stretch"}};

// Where the note sheet lies on the wallpaper.
QRect NoteSheetOnWallpaper();

struct SaveResult {
    int exitCode = -1;
    QString err;
};

// Writes the known picture `variant`, settings with `style` and a note into
// `folder`, then runs quillet-render --apply in `session`.
SaveResult SaveAndClose(const QString& folder, int style, int variant,
                        const QProcessEnvironment& session);

// What Quillet composed in `folder` ("OutTest.BMP").
QImage ComposedWallpaper(const QString& folder);

// The copies handed to the desktop, by name.
QStringList WallpaperCopies(const QString& folder);

// Keeps `shot` as `name`.png in the folder $QUILLET_DESKTOP_SHOTS names, if
// it names one.
void KeepScreenshot(const QImage& shot, const QString& name);
