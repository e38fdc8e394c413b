// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// The last value of `key` in the shell's own settings file under
// `configHome`: the desktop containment's, which comes last.
inline QString PlasmaShellSetting(const QString& configHome, const QString& key)
{
    QFile file(configHome + QStringLiteral("/plasma-org.kde.plasma.desktop-appletsrc"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    QString last;
    auto matches = line.globalMatch(QString::fromUtf8(file.readAll()));
    while (matches.hasNext()) last = matches.next().captured(1);
    return last;
}

// The picture the shell shows, as a path where it names a local file.
inline QString PlasmaShellImage(const QString& configHome)
{
    const QString image = PlasmaShellSetting(configHome, QStringLiteral("Image"));
    const QUrl url(image);
    return url.isLocalFile() ? url.toLocalFile() : image;
}
