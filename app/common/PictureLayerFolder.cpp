// SPDX-License-Identifier: MIT
#include "app/common/PictureLayerFolder.h"

#include <QDir>
#include <QStandardPaths>

#include "QuilletBuild.h"
#include "compose/picture/PictureLayerCache.h"

void KeepPictureLayersInUserCache()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache)) return;
    UsePictureLayerCache(QDir(cache).filePath(QStringLiteral("quillet")),
                         QByteArray(QuilletVersion));
}
