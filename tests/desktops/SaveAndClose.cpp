// SPDX-License-Identifier: MIT
#include "SaveAndClose.h"

#include <QDir>
#include <QFile>

#include "WallpaperOnScreen.h"
#include "compose/note/NoteSheet.h"
#include "support/RunProgram.h"

namespace {

// Composes a wallpaper from a known picture with quillet-render --apply and gives access to what
// it left behind. SaveAndClose() writes the three input files and runs the program;
// ComposedWallpaper() and WallpaperCopies() then read the results from the same folder, so they
// must be given that folder after the run.
const QString RenderProgram = QStringLiteral(QUILLET_BINARY_DIR "/quillet-render");
// Goes into the settings as UpDownX and UpDownY and also places NoteSheetOnWallpaper(), so the
// area a test expects for the note follows the one asked for.
constexpr QPoint NotePlace(828, 50);

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

QRect NoteSheetOnWallpaper() { return QRect(NotePlace, QSize(NoteSheetWidth, NoteSheetHeight)); }

SaveResult SaveAndClose(const QString& folder, int style, int variant,
                        const QProcessEnvironment& session)
{
    const QDir dir(folder);
    // The writes stop at the first that fails, and the program is then not started; exit code -1
    // with a message tells this from a failure of the program itself.
    if (!KnownPicture(variant).save(dir.filePath(QStringLiteral("picture.bmp")), "BMP") ||
        !WriteFile(dir.filePath(QStringLiteral("quillet.INI")),
                   QStringLiteral("[Option]\r\nWallStype=%1\r\nUpDownX=%2\r\nUpDownY=%3\r\n")
                       .arg(style)
                       .arg(NotePlace.x())
                       .arg(NotePlace.y())
                       .toLatin1()) ||
        !WriteFile(dir.filePath(QStringLiteral("project.txt")), "Water the plants\r\n"))
        return {-1, QStringLiteral("cannot write Quillet's files into ") + folder};

    const ProgramRun run = RunProgram(
        RenderProgram,
        {QStringLiteral("--settings"), dir.filePath(QStringLiteral("quillet.INI")),
         QStringLiteral("--picture"), dir.filePath(QStringLiteral("picture.bmp")),
         QStringLiteral("--note"), dir.filePath(QStringLiteral("project.txt")),
         QStringLiteral("--output"), dir.filePath(QStringLiteral("OutTest.BMP")),
         QStringLiteral("--date"), QStringLiteral("2026-03-14"), QStringLiteral("--apply")},
        session, 30000);
    if (run.err == "failed to start")
        return {-1, QStringLiteral("cannot start %1: build it first").arg(RenderProgram)};
    return {run.exitCode, QString::fromLocal8Bit(run.err)};
}

QImage ComposedWallpaper(const QString& folder)
{
    return QImage(QDir(folder).filePath(QStringLiteral("OutTest.BMP")));
}

// Bare file names in name order, without the folder.
QStringList WallpaperCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("OutTest-*.png")}, QDir::Files, QDir::Name);
}

void KeepScreenshot(const QImage& shot, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUILLET_DESKTOP_SHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        shot.save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}
