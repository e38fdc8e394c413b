// SPDX-License-Identifier: MIT
#include "desktop/WallpaperCopy.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "desktop/DesktopFailure.h"
#include "util/AtomicFile.h"

namespace {

// Puts pictures for the desktop under fresh, time-stamped names beside the output and clears away
// earlier ones. A picture gets there either by encoding the output again as PNG or by renaming a
// file composed for one monitor. The clean-up finds its files by a pattern that mirrors how the
// names are built, so the two have to change together, or old copies pile up.
QRegularExpression CopyName(const QString& stem)
{
    return QRegularExpression(
        QStringLiteral("^%1-\\d{8}-\\d{6}-\\d{3}(-\\d+)?(-screen\\d+)?\\.png$")
            .arg(QRegularExpression::escape(stem)));
}

// "OutTest-20250131-081502-042": the output's name and the time now.
QString CopyStem(const QFileInfo& output)
{
    // Only the last suffix is cut off: "a.b.bmp" gives "a.b". The clean-up uses the same base
    // name.
    return output.completeBaseName() + QLatin1Char('-') +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
}

// The first of stem + suffix, stem-2 + suffix, ... that is not taken.
QString FreshName(const QDir& folder, const QString& stem, const QString& suffix)
{
    QString path = folder.absoluteFilePath(stem + suffix);
    // exists() follows links and is false for a dangling one, hence the second test; without it
    // such a name would pass as free.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder.absoluteFilePath(QStringLiteral("%1-%2%3").arg(stem).arg(n).arg(suffix));
    return path;
}

}  // namespace

QString WriteWallpaperCopy(const QString& outputPath)
{
    const QFileInfo output(outputPath);
    const QImage picture(output.absoluteFilePath());
    if (picture.isNull()) throw DesktopFailure(QStringLiteral("the picture cannot be read back"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failed encoding leaves no file behind.
    if (!picture.save(&buffer, "PNG"))
        throw DesktopFailure(QStringLiteral("the PNG copy cannot be made"));

    const QString path = FreshName(output.absoluteDir(), CopyStem(output), QStringLiteral(".png"));
    if (!WriteFileAtomically(path, png))
        throw DesktopFailure(QStringLiteral("the PNG copy cannot be written beside the picture"));
    return path;
}

QString MoveToWallpaperCopy(const QString& outputPath, const QString& picturePath, int index)
{
    const QFileInfo output(outputPath);
    const QFileInfo picture(picturePath);
    // Only the regular file the composition wrote is moved, never a link.
    if (picture.isSymLink() || !picture.isFile())
        throw DesktopFailure(
            QStringLiteral("the picture for monitor %1 is not a regular file").arg(index + 1));
    // The index counts from 0 in the name but from 1 in the messages. A counter goes before the
    // suffix, as in "-2-screen0.png", the order the clean-up pattern expects.
    const QString path = FreshName(output.absoluteDir(), CopyStem(output),
                                   QStringLiteral("-screen%1.png").arg(index));
    // QFile::rename does not replace an existing file; it fails instead.
    if (!QFile::rename(picture.absoluteFilePath(), path))
        throw DesktopFailure(
            QStringLiteral("the picture for monitor %1 cannot be renamed").arg(index + 1));
    return path;
}

void RemoveOlderWallpaperCopies(const QString& outputPath, const QStringList& current)
{
    const QFileInfo output(outputPath);
    const QRegularExpression copyName = CopyName(output.completeBaseName());
    const QDir folder = output.absoluteDir();
    QStringList keep;
    // Reduced to bare file names, because entryList() below returns names without their folder.
    for (const QString& path : current) keep << QFileInfo(path).fileName();
    // Hidden files are listed too, since an output whose name begins with a dot has copies that do
    // as well.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        // The output itself has no time stamp after its base name, so it does not match. A file
        // that cannot be removed is passed over silently.
        if (!keep.contains(name) && copyName.match(name).hasMatch())
            QFile::remove(folder.absoluteFilePath(name));
    }
}
