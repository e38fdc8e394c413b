// SPDX-License-Identifier: MIT
#include "persist/NoteFile.h"

#include <QFile>
#include <QFileInfo>

#include "util/AtomicFile.h"
#include "util/FileErrors.h"
#include "util/LineBreaks.h"
#include "util/QuilletError.h"

namespace {

// Every character takes at most three bytes in UTF-8, and a line break at most
// four (CR LF in UTF-16), so a file larger than this cannot fit whatever its
// encoding; it is refused before reading.
constexpr qint64 MaxNoteBytes = static_cast<qint64>(NoteCapacity) * 4 + 3;

// A changed note in the loaded file's encoding, when that holds every
// character and the bytes read back as the same note; else in UTF-8, with a
// byte-order mark in front when the note starts with a character the load
// would take for one.
QByteArray Encoded(const QString& text, TextEncoding loaded)
{
    if (Fits(text, loaded)) {
        QByteArray bytes = EncodeText(text, loaded);
        if (DecodeMarkedText(bytes).text == text) return bytes;
    }
    return EncodeText(text, text.startsWith(QChar::ByteOrderMark) ? TextEncoding::Utf8WithMark
                                                                  : TextEncoding::Utf8);
}

}  // namespace

LoadedNote LoadNoteFile(const QString& path)
{
    // Only a regular file: a directory cannot be read and a pipe or device
    // could block the start-up forever.
    const QFileInfo info(path);
    if (!info.isFile()) throw QuilletError(CannotOpenFile(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw QuilletError(CannotOpenFile(path));
    if (file.size() > MaxNoteBytes)
        throw QuilletError(QStringLiteral("Text exceeds memo capacity"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw QuilletError(CannotOpenFile(path));
    // A note written by another program in a one-byte code page is not lost
    // to replacement characters: each byte is taken as its Latin-1 character.
    const DecodedText decoded = DecodeMarkedText(bytes);
    QString note = UnifyLineBreaks(decoded.text);
    if (note.size() > NoteCapacity)
        throw QuilletError(QStringLiteral("Text exceeds memo capacity"));
    return {std::move(note), decoded.encoding, bytes};
}

QString LoadNote(const QString& path) { return LoadNoteFile(path).text; }

QString LoadNoteOrDesignText(const QString& path)
{
    if (!QFileInfo::exists(path)) return DesignNoteText;
    return LoadNote(path);
}

void SaveNote(const QString& path, const QString& note, const LoadedNote& loaded)
{
    QString text = UnifyLineBreaks(note);
    QByteArray bytes = loaded.bytes;
    if (text != loaded.text) {
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes = Encoded(text, loaded.encoding);
    }
    if (!WriteFileAtomically(path, bytes, FileUse::Private))
        throw QuilletError(CannotCreateFile(path));
}
