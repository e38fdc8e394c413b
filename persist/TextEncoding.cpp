// SPDX-License-Identifier: MIT
#include "persist/TextEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

namespace {

const QByteArray Utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray Utf16LEMark = QByteArrayLiteral("\xFF\xFE");
const QByteArray Utf16BEMark = QByteArrayLiteral("\xFE\xFF");

bool FitsLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding order)
{
    QStringEncoder encoder(order, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

// `body` decoded as UTF-16 in `order`, when it is exactly that: an even count
// of bytes without a lone surrogate. Qt's decoder lets a lone surrogate
// through, and such a note could not be saved as UTF-8 and read back the same.
bool DecodeUtf16(const QByteArray& body, QStringConverter::Encoding order, QString& text)
{
    if (body.size() % 2 != 0) return false;
    // A second mark is part of the text.
    QStringDecoder decoder(
        order, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    text = decoder.decode(body);
    return text.isValidUtf16() && Utf16(text, order) == body;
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

DecodedText DecodeMarkedText(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith(Utf16LEMark) &&
        DecodeUtf16(bytes.mid(Utf16LEMark.size()), QStringConverter::Utf16LE, text))
        return {std::move(text), TextEncoding::Utf16LE};
    if (bytes.startsWith(Utf16BEMark) &&
        DecodeUtf16(bytes.mid(Utf16BEMark.size()), QStringConverter::Utf16BE, text))
        return {std::move(text), TextEncoding::Utf16BE};
    DecodedText decoded = DecodeText(bytes);
    if (decoded.encoding == TextEncoding::Utf8 && bytes.startsWith(Utf8Mark))
        return {decoded.text.mid(1), TextEncoding::Utf8WithMark};
    return decoded;
}

bool Fits(const QString& text, TextEncoding encoding)
{
    return encoding != TextEncoding::Latin1 || FitsLatin1(text);
}

QByteArray EncodeText(const QString& text, TextEncoding encoding)
{
    switch (encoding) {
        case TextEncoding::Latin1:
            if (FitsLatin1(text)) return text.toLatin1();
            break;
        case TextEncoding::Utf8WithMark:
            return Utf8Mark + text.toUtf8();
        case TextEncoding::Utf16LE:
            return Utf16LEMark + Utf16(text, QStringConverter::Utf16LE);
        case TextEncoding::Utf16BE:
            return Utf16BEMark + Utf16(text, QStringConverter::Utf16BE);
        case TextEncoding::Utf8:
            break;
    }
    return text.toUtf8();
}
