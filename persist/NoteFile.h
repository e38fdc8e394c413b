// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include "persist/TextEncoding.h"

// The note file's name in the program directory.
inline const QString NoteFileName = QStringLiteral("project.txt");

// The note box's text before the user has ever saved a note.
inline const QString DesignNoteText = QStringLiteral("Edit here...");

// Longest note the note box accepts, in UTF-16 code units.
constexpr int NoteCapacity = 65535;

// The note as its file holds it, with the file's bytes and how they were
// encoded, so that a note saved back unchanged keeps its bytes and an edited
// one keeps its encoding.
struct LoadedNote {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    QByteArray bytes;
};

// Whole file as text, every CR, LF and CR LF turned into one "\n". A
// byte-order mark says UTF-8 or UTF-16 (and is not part of the note);
// without one, UTF-8 when the file is valid UTF-8, else Latin-1.
// Throws "Cannot open file %s" (a missing file included: the caller checks
// that the file exists first), "Text exceeds memo capacity".
LoadedNote LoadNoteFile(const QString& path);

// LoadNoteFile's text alone.
QString LoadNote(const QString& path);

// The note at `path`, or the design text when no note was saved there yet.
// Throws as LoadNote.
QString LoadNoteOrDesignText(const QString& path);

// Writes the note atomically. Unchanged from `loaded`, it is the loaded
// file's bytes again; otherwise CR LF line breaks, none added at the end, in
// the loaded encoding when every character fits it, else UTF-8.
// Throws "Cannot create file %s".
void SaveNote(const QString& path, const QString& note, const LoadedNote& loaded = {});
