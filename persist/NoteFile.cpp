// SPDX-License-Identifier: MIT
#include "persist/NoteFile.h"

#include <QFile>
#include <QFileInfo>

#include "util/AtomicFile.h"
#include "util/FileErrors.h"
#include "util/LineBreaks.h"
#include "util/QuilletError.h"

namespace {

// UTF-8 takes at most three bytes per UTF-16 code unit, so a file larger than
// this cannot fit whatever its line ends are; it is refused before reading.
constexpr qint64 MaxNoteBytes = static_cast<qint64>(NoteCapacity) * 3 + 2;

// A note written by another program in a one-byte code page is not lost to
// replacement characters: when the bytes are not UTF-8 each one is taken as
// its Latin-1 character.
DecodedText DecodeNote(const QByteArray& bytes)
{
    DecodedText decoded = DecodeText(bytes);
    if (decoded.encoding == TextEncoding::Utf8 && decoded.text.startsWith(QChar::ByteOrderMark))
        decoded.text.remove(0, 1);
    return decoded;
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
    const DecodedText decoded = DecodeNote(bytes);
    QString note = UnifyLineBreaks(decoded.text);
    if (note.size() > NoteCapacity)
        throw QuilletError(QStringLiteral("Text exceeds memo capacity"));
    return {std::move(note), decoded.encoding};
}

QString LoadNote(const QString& path) { return LoadNoteFile(path).text; }

QString LoadNoteOrDesignText(const QString& path)
{
    if (!QFileInfo::exists(path)) return DesignNoteText;
    return LoadNote(path);
}

void SaveNote(const QString& path, const QString& note, TextEncoding encoding)
{
    QString text = UnifyLineBreaks(note);
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (!WriteFileAtomically(path, EncodeText(text, encoding)))
        throw QuilletError(CannotCreateFile(path));
}
