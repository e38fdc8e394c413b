#include "persist/ProfileStrings.h"

#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <optional>
#include <vector>

#include "persist/TextEncoding.h"
#include "util/AtomicFile.h"

namespace {

// Longest value a read returns, in characters.
constexpr int MaxValueLength = 2047;

const QByteArray CrLf = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// Only ASCII blanks: a no-break space or other Unicode space is part of the value.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin))) ++begin;
    while (end > begin && IsBlank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// One line of the file as it stands on disk, its line end included, with what
// it means to the profile format.
struct ProfileLine {
    enum class Kind { Other, Section, Key };

    QByteArray bytes;  // exactly as read, terminator included
    Kind kind = Kind::Other;
    QString name;   // section or key name, trimmed
    QString value;  // raw text after the first "=", keys only
};

ProfileLine ParseLine(const QByteArray& bytes, bool firstLine)
{
    ProfileLine line;
    line.bytes = bytes;
    QByteArray content = bytes;
    if (firstLine && content.startsWith(Utf8Bom)) content.remove(0, Utf8Bom.size());
    const QString text = TrimBlanks(DecodeText(content).text);
    if (text.isEmpty() || text.startsWith(QLatin1Char(';'))) return line;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = ProfileLine::Kind::Section;
            line.name = TrimBlanks(text.mid(1, close - 1));
            return line;
        }
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) return line;
    line.kind = ProfileLine::Kind::Key;
    line.name = TrimBlanks(text.left(equals));
    line.value = text.mid(equals + 1);
    return line;
}

// Splits at LF; each line keeps its own terminator (LF or CR LF, none for a
// last line without one), so lines that are not touched go back unchanged.
std::vector<ProfileLine> ParseProfile(const QByteArray& bytes)
{
    std::vector<ProfileLine> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const qsizetype end = lf < 0 ? bytes.size() : lf + 1;
        lines.push_back(ParseLine(bytes.mid(start, end - start), lines.empty()));
        start = end;
    }
    return lines;
}

std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Where a section and a key stand in the file. The first section of the name
// is the section: keys of a later duplicate are never seen, as they are not
// by the classic profile functions. Likewise the first of duplicate keys.
struct ProfilePlace {
    std::optional<std::size_t> section;  // index of the section's header line
    std::optional<std::size_t> key;      // index of the key's line
    std::size_t sectionEnd = 0;          // one past the section's last line
};

ProfilePlace Find(const std::vector<ProfileLine>& lines, const QString& section, const QString& key)
{
    ProfilePlace place;
    std::size_t i = 0;
    while (i < lines.size() &&
           !(lines[i].kind == ProfileLine::Kind::Section && SameName(lines[i].name, section)))
        ++i;
    if (i == lines.size()) return place;
    place.section = i;
    for (++i; i < lines.size() && lines[i].kind != ProfileLine::Kind::Section; ++i) {
        if (!place.key && lines[i].kind == ProfileLine::Kind::Key && SameName(lines[i].name, key))
            place.key = i;
    }
    place.sectionEnd = i;
    return place;
}

QString ReadValue(const QString& raw)
{
    QString value = TrimBlanks(raw);
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    if (value.size() > MaxValueLength) {
        int length = MaxValueLength;
        // Never keep half of a surrogate pair.
        if (value.at(length - 1).isHighSurrogate()) --length;
        value.truncate(length);
    }
    return value;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool IsBlankLine(const ProfileLine& line)
{
    return line.kind == ProfileLine::Kind::Other &&
           TrimBlanks(DecodeText(line.bytes).text).isEmpty();
}

// A line that gets another line after it needs a terminator of its own.
void EndLine(QByteArray& bytes)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += CrLf;
}

QByteArray KeyLine(const QString& key, const QString& value)
{
    return (key + QLatin1Char('=') + value).toUtf8() + CrLf;
}

// The lines after writing one value: the key replaced in place, else added
// to its section, else added with a new section at the end.
void ApplyWrite(std::vector<ProfileLine>& lines, const ProfileEntry& entry)
{
    const ProfilePlace place = Find(lines, entry.section, entry.key);
    if (place.key) {
        ProfileLine& line = lines[*place.key];
        // A value written back as it was read keeps its bytes, whatever
        // encoding they are in; a changed one is written as UTF-8.
        if (ReadValue(line.value) == entry.value) return;
        line.bytes = KeyLine(line.name, entry.value);
    } else if (place.section) {
        // After the section's last line that holds anything, so blank lines
        // that separate it from the next section stay where they are.
        std::size_t last = place.sectionEnd - 1;
        while (last > *place.section && IsBlankLine(lines[last])) --last;
        EndLine(lines[last].bytes);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last + 1),
                     ParseLine(KeyLine(entry.key, entry.value), false));
    } else {
        if (!lines.empty()) EndLine(lines.back().bytes);
        lines.push_back(ParseLine(
            (QLatin1Char('[') + entry.section + QLatin1Char(']')).toUtf8() + CrLf, false));
        lines.push_back(ParseLine(KeyLine(entry.key, entry.value), false));
    }
}

bool IsHexDigit(QChar c, std::uint32_t& digit)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    else
        return false;
    return true;
}

std::optional<int> ParseHex(const QString& digits)
{
    if (digits.isEmpty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        std::uint32_t digit = 0;
        if (!IsHexDigit(c, digit)) return std::nullopt;
        value = value * 16 + digit;
        if (value > 0xFFFFFFFFU) return std::nullopt;
    }
    // Eight hex digits are a 32-bit pattern: 0xFFFFFFFF is -1.
    return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

std::optional<int> ParseDecimal(const QString& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        value = value * 10 + (u - u'0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

struct ProfileSnapshot::Lines {
    std::vector<ProfileLine> lines;
};

ProfileSnapshot::ProfileSnapshot(const QString& path)
{
    if (const std::optional<QByteArray> bytes = ReadWholeFile(path))
        lines_ = std::make_unique<Lines>(Lines{ParseProfile(*bytes)});
}

ProfileSnapshot::~ProfileSnapshot() = default;

QString ProfileSnapshot::read(const QString& section, const QString& key,
                              const QString& fallback) const
{
    if (!lines_) return fallback;
    const ProfilePlace place = Find(lines_->lines, section, key);
    if (!place.key) return fallback;
    return ReadValue(lines_->lines[*place.key].value);
}

int ProfileSnapshot::readInteger(const QString& section, const QString& key, int fallback) const
{
    return ParseProfileInteger(read(section, key, QString()), fallback);
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& fallback)
{
    return ProfileSnapshot(path).read(section, key, fallback);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value)
{
    return WriteProfileStrings(path, {ProfileEntry{section, key, value}});
}

bool WriteProfileStrings(const QString& path, const std::vector<ProfileEntry>& entries)
{
    // A line break would end the line early and plant whatever follows as
    // lines of their own.
    for (const ProfileEntry& e : entries) {
        if (HasLineBreak(e.section) || HasLineBreak(e.key) || HasLineBreak(e.value)) return false;
    }

    std::vector<ProfileLine> lines;
    if (QFileInfo::exists(path)) {
        const std::optional<QByteArray> bytes = ReadWholeFile(path);
        if (!bytes) return false;
        lines = ParseProfile(*bytes);
    }
    for (const ProfileEntry& e : entries) ApplyWrite(lines, e);

    QByteArray out;
    for (const ProfileLine& line : lines) out += line.bytes;
    return WriteFileAtomically(path, out);
}

int ParseProfileInteger(const QString& text, int fallback)
{
    const QString trimmed = TrimBlanks(text);
    std::optional<int> value;
    if (trimmed.startsWith(QLatin1Char('$')) || trimmed.startsWith(QLatin1Char('x')) ||
        trimmed.startsWith(QLatin1Char('X')))
        value = ParseHex(trimmed.mid(1));
    else if (trimmed.size() > 2 &&
             (trimmed.startsWith(QLatin1String("0x")) || trimmed.startsWith(QLatin1String("0X"))))
        value = ParseHex(trimmed.mid(2));
    else
        value = ParseDecimal(trimmed);
    return value.value_or(fallback);
}

int ReadProfileInteger(const QString& path, const QString& section, const QString& key,
                       int fallback)
{
    return ParseProfileInteger(ReadProfileString(path, section, key, QString()), fallback);
}
