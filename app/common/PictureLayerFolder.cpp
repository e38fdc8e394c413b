// SPDX-License-Identifier: MIT
#include "app/common/PictureLayerFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "QuilletBuild.h"
#include "compose/picture/PictureLayerCache.h"

namespace {

// The version, and which build of it: a rebuild that draws pictures
// differently keeps the version number, so the program file's own size and
// time tell its layers from an earlier build's.
QByteArray ThisBuild()
{
    const QFileInfo program(QStringLiteral("/proc/self/exe"));
    return QByteArray(QuilletVersion) + ' ' + QByteArray::number(program.size()) + ' ' +
           QByteArray::number(program.lastModified().toMSecsSinceEpoch());
}

}  // namespace

void KeepPictureLayersInUserCache()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache)) return;
    UsePictureLayerCache(QDir(cache).filePath(QStringLiteral("quillet")), ThisBuild());
}
