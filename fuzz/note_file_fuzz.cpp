// SPDX-License-Identifier: MIT
// The note loader on any file content: it gives a note within the note box's
// capacity with "\n" line breaks or says the text is too long, and a note it
// gives survives being saved and loaded again.
#include "FuzzInput.h"
#include "persist/NoteFile.h"
#include "util/QuilletError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MemoryFile file(data, size);
    QString note;
    try {
        note = LoadNote(file.path());
    } catch (const QuilletError& e) {
        if (e.text() != QStringLiteral("Text exceeds memo capacity")) Broken("load", e.text());
        return 0;
    }
    if (note.size() > NoteCapacity) Broken("note beyond capacity");
    if (note.contains(QLatin1Char('\r'))) Broken("CR left in the note");

    const QString saved = ScratchFolder() + QStringLiteral("/project.txt");
    try {
        SaveNote(saved, note);
        if (LoadNote(saved) != note) Broken("note changed by saving and loading");
    } catch (const QuilletError& e) {
        Broken("round trip", e.text());
    }
    return 0;
}
