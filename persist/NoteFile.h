#pragma once

#include <QString>

// The note file's name in the program directory.
inline const QString NoteFileName = QStringLiteral("project.txt");

// The note box's text before the user has ever saved a note.
inline const QString DesignNoteText = QStringLiteral("Edit here...");

// Longest note the note box accepts, in UTF-16 code units.
constexpr int NoteCapacity = 65535;

// Whole file as text, every CR, LF and CR LF turned into one "\n".
// Throws "Cannot open file %s" (a missing file included: the caller checks
// that the file exists first), "Text exceeds memo capacity".
QString LoadNote(const QString& path);

// The note at `path`, or the design text when no note was saved there yet.
// Throws as LoadNote.
QString LoadNoteOrDesignText(const QString& path);

// Writes the note with CR LF line breaks, none added at the end, atomically.
// Throws "Cannot create file %s".
void SaveNote(const QString& path, const QString& note);
