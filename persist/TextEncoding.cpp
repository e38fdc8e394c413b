// SPDX-License-Identifier: MIT
#include "persist/TextEncoding.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

bool FitsLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

}  // namespace

DecodedText DecodeText(const QByteArray& bytes)
{
    // Decoding that gives the same bytes back is the test for valid UTF-8:
    // a stray byte, a sequence cut short at the end, an overlong form or an
    // encoded surrogate would each come back as a replacement character.
    // A byte-order mark is kept as a character, so it comes back too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (text.toUtf8() == bytes) return {std::move(text), TextEncoding::Utf8};
    return {QString::fromLatin1(bytes), TextEncoding::Latin1};
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Latin1 && FitsLatin1(text)) return text.toLatin1();
    return text.toUtf8();
}
