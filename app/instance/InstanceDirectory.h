// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The per-user directory where running instances publish their sockets:
// $XDG_RUNTIME_DIR/quillet/ when the runtime directory is the user's own,
// else $XDG_CACHE_HOME/quillet/ (default ~/.cache/quillet/), a place no other
// user can create first. The directory is created with mode 0700; one that is
// a symbolic link, belongs to someone else or is writable by others is passed
// over (another user could otherwise plant a socket that impersonates an
// instance). Returns the path ending with "/"; throws QuilletError when
// neither place can be used.
QString InstanceDirectory();

// The same check for a given directory, created when missing.
QString PrivateDirectory(const QString& path);

// The runtime directory the programs name for Qt where the session has none
// of the user's own: "quillet/runtime" in the user's cache folder. Not the
// session's, so the sockets stay where they were without one.
QString OwnRuntimeDirectory();
