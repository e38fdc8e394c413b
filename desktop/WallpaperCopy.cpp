// SPDX-License-Identifier: MIT
#include "desktop/WallpaperCopy.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "desktop/WallpaperTarget.h"
#include "util/AtomicFile.h"

namespace {

QRegularExpression CopyName(const QString& stem)
{
    return QRegularExpression(QStringLiteral("^%1-\\d{8}-\\d{6}-\\d{3}(-\\d+)?\\.png$")
                                  .arg(QRegularExpression::escape(stem)));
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
    if (!picture.save(&buffer, "PNG"))
        throw DesktopFailure(QStringLiteral("the PNG copy cannot be made"));

    const QDir folder = output.absoluteDir();
    const QString stem =
        output.completeBaseName() + QLatin1Char('-') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString path = folder.absoluteFilePath(stem + QStringLiteral(".png"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.absoluteFilePath(QStringLiteral("%1-%2.png").arg(stem).arg(n));
    if (!WriteFileAtomically(path, png))
        throw DesktopFailure(QStringLiteral("the PNG copy cannot be written beside the picture"));
    return path;
}

void RemoveOlderWallpaperCopies(const QString& outputPath, const QString& current)
{
    const QFileInfo output(outputPath);
    const QRegularExpression copyName = CopyName(output.completeBaseName());
    const QDir folder = output.absoluteDir();
    const QString keep = QFileInfo(current).fileName();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name != keep && copyName.match(name).hasMatch())
            QFile::remove(folder.absoluteFilePath(name));
    }
}
