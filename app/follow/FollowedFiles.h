// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/render/RenderOptions.h"

// The files a follower composes from, by absolute path: those its options
// name, else Quillet's own beside the program.
struct FollowedFiles {
    QString settings;
    QString note;
    // Empty: the picture the settings name.
    QString picture;
    QString output;

    static FollowedFiles Of(const RenderOptions& options);

    // The picture a composition would read now.
    QString currentPicture() const;
    // The folders whose entries tell of a change to the files.
    QStringList folders() const;
    // The files themselves, for writes made in place.
    QStringList paths() const;
};

// What the files hold now, as a composition would see it: the bytes of the
// settings and the note, and what the picture's file is (its size, its time
// and which file it is: a picture may be large). Only regular files are
// opened; anything else counts as what it is, unread, so a pipe at a
// followed path cannot hold the follower.
QByteArray FilesDigest(const FollowedFiles& files);

// Throws QuilletError "Cannot open file … : not a regular file" for the
// first followed path that holds something else than a regular file,
// without opening it.
void RequireRegularFiles(const FollowedFiles& files);
