// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The texts of the two file errors: the message first, then, on a line of
// its own, why the system could not do it ("No such file or directory",
// "Permission denied", "No space left on device", ...) where that can be
// found out. The reason is looked for when the error is reported, so that a
// clean-up after the failure cannot hide it.
// `needed` is the size of what was to be written, when known.
QString CannotOpenFile(const QString& path);
QString CannotCreateFile(const QString& path, qint64 needed = 0);
