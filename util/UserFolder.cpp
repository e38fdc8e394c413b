// SPDX-License-Identifier: MIT
#include "util/UserFolder.h"

#include <QDir>
#include <QStandardPaths>

QString UserFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The base directory specification ignores a relative XDG_CONFIG_HOME.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base) + QStringLiteral("/quillet/");
}
