// SPDX-License-Identifier: MIT
#include "support/QtPrinters.h"

#include <cstdio>

namespace {

// Printable ASCII as it is, the usual escapes, anything else as \xNN (bytes)
// or \uNNNN (UTF-16 units), so invisible differences show.
void PrintEscaped(std::ostream& out, char32_t c, bool bytes)
{
    switch (c) {
        case '\r':
            out << "\\r";
            return;
        case '\n':
            out << "\\n";
            return;
        case '\t':
            out << "\\t";
            return;
        case '"':
            out << "\\\"";
            return;
        case '\\':
            out << "\\\\";
            return;
        default:
            break;
    }
    // 0x7F (DEL) is left out because it is invisible, so it goes on to the numeric form.
    if (c >= 0x20 && c < 0x7F) {
        out << static_cast<char>(c);
        return;
    }
    char code[8];
    std::snprintf(code, sizeof code, bytes ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(c));
    out << code;
}

}  // namespace

void PrintTo(const QString& text, std::ostream* out)
{
    *out << "u\"";
    for (const QChar c : text) PrintEscaped(*out, c.unicode(), false);
    *out << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"';
    // Without the cast, a signed char such as 0xE9 would widen to 0xFFFFFFE9 and print wrongly.
    for (const char c : bytes) PrintEscaped(*out, static_cast<unsigned char>(c), true);
    *out << "\" (" << bytes.size() << " bytes)";
}

void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0) *out << ", ";
        // Each item keeps its own quotes, so a comma inside an item can't be taken for a
        // separator.
        PrintTo(list.at(i), out);
    }
    *out << '}';
}

// Alpha comes first, so opaque red prints as #ffff0000 and colours that differ only in
// transparency look different.
void PrintTo(const QColor& colour, std::ostream* out)
{
    *out << colour.name(QColor::HexArgb).toStdString();
}
