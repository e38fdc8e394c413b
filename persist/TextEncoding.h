// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// How the bytes of a note or of a settings value were written: as UTF-8, or
// in a one-byte code page, taken as Latin-1 so that every byte keeps its own
// character and nothing is replaced.
enum class TextEncoding { Utf8, Latin1 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Bytes that are valid UTF-8 as a whole are UTF-8; any others are Latin-1.
DecodedText DecodeText(const QByteArray& bytes);

// `text` in `encoding`, or in UTF-8 when it holds a character Latin-1 has
// not. Text decoded by DecodeText and left unchanged gives its bytes back.
QByteArray EncodeText(const QString& text, TextEncoding encoding);
