// SPDX-License-Identifier: MIT
#pragma once

#include <QFontDatabase>

// The note font's character set (0..255, as the settings file keeps it) and
// the writing systems fonts are chosen by.

// The writing system a character set asks for; Any where Qt knows none.
QFontDatabase::WritingSystem WritingSystemFor(int charset);

// The character set that stands for `system`; 1 (the default character set)
// where none does.
int CharsetFor(QFontDatabase::WritingSystem system);
