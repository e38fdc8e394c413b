// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// How the bytes of a note or of a settings value were written: as UTF-8, or
// in a one-byte code page, taken as Latin-1 so that every byte keeps its own
// character and nothing is replaced; a note may also be UTF-8 behind a
// byte-order mark, or UTF-16 behind one in either byte order.
enum class TextEncoding { Utf8, Latin1, Utf8WithMark, Utf16LE, Utf16BE };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Bytes that are valid UTF-8 as a whole are UTF-8; any others are Latin-1.
// A byte-order mark stays in the text as a character.
DecodedText DecodeText(const QByteArray& bytes);

// As DecodeText, but a byte-order mark at the start says what the rest is:
// UTF-8, UTF-16 LE or UTF-16 BE, the mark itself dropped from the text. Bytes
// the mark does not fit (a lone byte of UTF-16, a bad surrogate) are decoded
// as if there were no mark.
DecodedText DecodeMarkedText(const QByteArray& bytes);

// Whether `text` can be written in `encoding` without losing a character.
bool Fits(const QString& text, TextEncoding encoding);

// `text` in `encoding`, its mark included, or in UTF-8 when it holds a
// character Latin-1 has not. Text decoded by DecodeText or DecodeMarkedText
// and left unchanged gives its bytes back.
QByteArray EncodeText(const QString& text, TextEncoding encoding);
