#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` through a temporary file beside it
// and a rename, so readers never see a half-written file and a failure leaves
// the previous content untouched. Returns false when any step fails.
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
