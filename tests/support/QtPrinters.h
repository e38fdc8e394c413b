// SPDX-License-Identifier: MIT
#pragma once

// How GoogleTest shows Qt's values in a failure: text as escaped text, not
// as bytes or a pointer.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QStringList& list, std::ostream* out);
void PrintTo(const QColor& colour, std::ostream* out);
