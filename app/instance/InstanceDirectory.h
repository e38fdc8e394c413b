#pragma once

#include <QString>

// The per-user directory where running instances publish their sockets:
// $XDG_RUNTIME_DIR/quillet/, or a private /tmp/quillet-<uid>/ without one.
// Created with mode 0700; a directory that is a symbolic link, belongs to
// someone else or is writable by others is refused (another user could
// otherwise plant a socket that impersonates an instance).
// Returns the path ending with "/"; throws QuilletError when refused.
QString InstanceDirectory();

// The same check for a given directory, created when missing.
QString PrivateDirectory(const QString& path);
