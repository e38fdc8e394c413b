// SPDX-License-Identifier: MIT
#include "persist/ProfileStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "persist/TextEncoding.h"
#include "util/AtomicFile.h"

namespace {

// Longest value a read returns, in characters.
constexpr int MaxValueLength = 2047;

const QByteArray CrLf = QByteArrayLiteral("\r\n");
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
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

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlankByte(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankByte(text.back())) text.remove_suffix(1);
    return text;
}

// A name or value as text: valid UTF-8 as UTF-8, anything else as Latin-1,
// so a value another program wrote in a one-byte code page keeps every
// character. A byte-order mark at the start of the bytes stays (part of a
// name or value, it is a character).
QString FromUtf8(std::string_view bytes)
{
    return DecodeText(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))).text;
}

// Byte-order marks that open a line are not part of it: the first line's
// marks the encoding, and files joined or re-saved by editors carry more.
std::string_view WithoutBom(std::string_view line)
{
    while (line.substr(0, Utf8Bom.size()) == Utf8Bom) line.remove_prefix(Utf8Bom.size());
    return line;
}

// What one line of the file means to the profile format. The file is read in
// place, as bytes: blanks and the marks "[", "]", ";" and "=" are ASCII, which
// no UTF-8 sequence, valid or not, hides.
struct LineMeaning {
    enum class Kind { Other, Section, Key };

    Kind kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // raw text after the first "=", keys only
};

LineMeaning ReadLine(std::string_view line)
{
    LineMeaning meaning;
    const std::string_view text = TrimBlanks(WithoutBom(line));
    if (text.empty() || text.front() == ';') return meaning;
    if (text.front() == '[') {
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            meaning.kind = LineMeaning::Kind::Section;
            meaning.name = TrimBlanks(text.substr(1, close - 1));
            return meaning;
        }
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return meaning;
    meaning.kind = LineMeaning::Kind::Key;
    meaning.name = TrimBlanks(text.substr(0, equals));
    meaning.value = text.substr(equals + 1);
    return meaning;
}

// Section and key names match without regard to letter case, as text.
bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

bool SameName(std::string_view name, const QString& wanted)
{
    return SameName(FromUtf8(name), wanted);
}

// A section or key line of the file and where its name lies in the bytes.
// A file is at most MaxProfileFileBytes, so 32 bits hold any place in it.
struct Line {
    LineMeaning::Kind kind;
    std::uint32_t offset;  // where the line starts
    std::uint32_t nameAt;
    std::uint32_t nameSize;
};

// A profile file's bytes with its section and key lines, found in one pass.
class ProfileText {
public:
    explicit ProfileText(QByteArray bytes) : bytes_(std::move(bytes))
    {
        const std::string_view all = view();
        for (std::size_t start = 0; start < all.size();) {
            const std::size_t end = LineEndAt(start);
            const LineMeaning meaning = ReadLine(all.substr(start, end - start));
            if (meaning.kind != LineMeaning::Kind::Other)
                lines_.push_back(Line{meaning.kind, static_cast<std::uint32_t>(start),
                                      static_cast<std::uint32_t>(meaning.name.data() - all.data()),
                                      static_cast<std::uint32_t>(meaning.name.size())});
            start = end;
        }
    }

    // The lines' names are places in the bytes, kept with them.
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    const QByteArray& bytes() const { return bytes_; }

    // The first section of the name: keys of a later duplicate are never
    // seen, as they are not by the classic profile functions.
    std::optional<std::size_t> FindSection(const QString& name) const
    {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsSection(i) && SameName(NameOf(i), name)) return i;
        }
        return std::nullopt;
    }

    // The first key of the name in the section that starts at line `section`.
    std::optional<std::size_t> FindKey(std::size_t section, const QString& name) const
    {
        for (std::size_t i = section + 1; i < lines_.size() && !IsSection(i); ++i) {
            if (SameName(NameOf(i), name)) return i;
        }
        return std::nullopt;
    }

    std::string_view NameOf(std::size_t line) const
    {
        return view().substr(lines_[line].nameAt, lines_[line].nameSize);
    }

    // The raw text after the first "=" of the key at `line`.
    std::string_view ValueOf(std::size_t line) const
    {
        const std::size_t start = lines_[line].offset;
        return ReadLine(view().substr(start, LineEndAt(start) - start)).value;
    }

    qsizetype LineStart(std::size_t line) const
    {
        return static_cast<qsizetype>(lines_[line].offset);
    }

    // One past the line end (LF) of the line at `line`.
    qsizetype LineEnd(std::size_t line) const
    {
        return static_cast<qsizetype>(LineEndAt(lines_[line].offset));
    }

    // Where a new key of the section at line `section` goes: after the
    // section's last line that holds anything, so blank lines that separate
    // it from the next section stay where they are.
    qsizetype EndOfContent(std::size_t section) const
    {
        std::size_t next = section + 1;
        while (next < lines_.size() && !IsSection(next)) ++next;
        const std::size_t bodyBegin = LineEndAt(lines_[section].offset);
        std::size_t end = next < lines_.size() ? lines_[next].offset : view().size();
        while (end > bodyBegin) {
            while (end > bodyBegin && IsBlankByte(view()[end - 1])) --end;
            if (end == bodyBegin) break;
            const std::size_t lf = view().rfind('\n', end - 1);
            const std::size_t lineStart = lf == std::string_view::npos ? 0 : lf + 1;
            // Byte-order marks and blanks make a blank line too.
            if (!WithoutBom(view().substr(lineStart, end - lineStart)).empty())
                return static_cast<qsizetype>(LineEndAt(end - 1));
            end = lineStart;
        }
        return static_cast<qsizetype>(bodyBegin);
    }

private:
    bool IsSection(std::size_t line) const
    {
        return lines_[line].kind == LineMeaning::Kind::Section;
    }

    std::string_view view() const
    {
        return std::string_view(bytes_.constData(), static_cast<std::size_t>(bytes_.size()));
    }

    // Lines end at LF and keep it, so lines that are not touched go back
    // unchanged; a last line may have none.
    std::size_t LineEndAt(std::size_t start) const
    {
        const std::size_t lf = view().find('\n', start);
        return lf == std::string_view::npos ? view().size() : lf + 1;
    }

    QByteArray bytes_;
    std::vector<Line> lines_;
};

// Reads a regular file of at most MaxProfileFileBytes.
std::optional<QByteArray> ReadProfileFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > MaxProfileFileBytes)
        return std::nullopt;
    // One byte past the limit is enough to tell a file that grew since.
    QByteArray bytes = file.read(MaxProfileFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxProfileFileBytes)
        return std::nullopt;
    return bytes;
}

QString ReadValue(std::string_view raw)
{
    std::string_view value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // Decoded whole: whether it is UTF-8 is a property of all its bytes.
    QString text = FromUtf8(value);
    if (text.size() > MaxValueLength) {
        int length = MaxValueLength;
        // Never keep half of a surrogate pair.
        if (text.at(length - 1).isHighSurrogate()) --length;
        text.truncate(length);
    }
    return text;
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool HasBlankEnds(const QString& name)
{
    return !name.isEmpty() && (IsBlank(name.front()) || IsBlank(name.back()));
}

// Whether a written entry reads back as itself. A line break would end the
// line early and plant whatever follows as lines of their own; a name with
// blanks at its ends, a key with "=", or one that reads as a comment or a
// section would not be found again, and every later write would add another
// line.
bool ReadsBack(const ProfileEntry& e)
{
    if (HasLineBreak(e.section) || HasLineBreak(e.key) || HasLineBreak(e.value)) return false;
    if (HasBlankEnds(e.section) || HasBlankEnds(e.key)) return false;
    if (e.key.contains(QLatin1Char('=')) || e.key.startsWith(QLatin1Char(';'))) return false;
    // A key line that starts with "[" and holds a "]" anywhere, value
    // included, reads as a section.
    return !(e.key.startsWith(QLatin1Char('[')) &&
             (e.key.contains(QLatin1Char(']')) || e.value.contains(QLatin1Char(']'))));
}

QByteArray KeyLine(const QString& key, const QString& value)
{
    return (key + QLatin1Char('=') + value).toUtf8() + CrLf;
}

// A line that gets another line after it needs a terminator of its own.
void EndLine(QByteArray& bytes)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) bytes += CrLf;
}

struct KeyValue {
    QString key;
    QString value;
};

// Sets the key's value in a list of new keys, adding it when it is not there.
void SetIn(std::vector<KeyValue>& keys, const QString& key, const QString& value)
{
    for (KeyValue& kv : keys) {
        if (SameName(kv.key, key)) {
            kv.value = value;
            return;
        }
    }
    keys.push_back(KeyValue{key, value});
}

// The writes of one save gathered against the file as read, then laid out in
// one pass: keys replaced in place, new keys at the end of their section, new
// sections at the end of the file. The result is the same as writing the
// entries one after another.
class ProfileEdit {
public:
    explicit ProfileEdit(const ProfileText& text) : text_(text) {}

    void Write(const ProfileEntry& entry)
    {
        if (const std::optional<std::size_t> section = text_.FindSection(entry.section)) {
            // New keys follow every key that was there, so those are looked at first.
            if (const std::optional<std::size_t> key = text_.FindKey(*section, entry.key)) {
                // A value written back as it was read keeps its bytes,
                // whatever encoding they are in; a changed one is UTF-8.
                if (ReadValue(text_.ValueOf(*key)) == entry.value)
                    replaced_.erase(*key);
                else
                    replaced_[*key] = entry.value;
            } else
                SetIn(added_[*section], entry.key, entry.value);
            return;
        }
        for (NewSection& s : newSections_) {
            if (SameName(s.name, entry.section)) {
                SetIn(s.keys, entry.key, entry.value);
                return;
            }
        }
        newSections_.push_back(NewSection{entry.section, {KeyValue{entry.key, entry.value}}});
    }

    QByteArray Result() const
    {
        // Each change covers the bytes [from, to) of the file; an addition
        // covers none and follows the last line of its section.
        struct Change {
            qsizetype from;
            qsizetype to;
            QByteArray lines;
        };
        std::vector<Change> changes;
        for (const auto& [line, value] : replaced_) {
            changes.push_back(Change{text_.LineStart(line), text_.LineEnd(line),
                                     KeyLine(FromUtf8(text_.NameOf(line)), value)});
        }
        for (const auto& [section, keys] : added_) {
            QByteArray lines;
            for (const KeyValue& kv : keys) lines += KeyLine(kv.key, kv.value);
            const qsizetype at = text_.EndOfContent(section);
            changes.push_back(Change{at, at, lines});
        }
        std::stable_sort(changes.begin(), changes.end(),
                         [](const Change& a, const Change& b) { return a.from < b.from; });

        const QByteArray& bytes = text_.bytes();
        QByteArray out;
        out.reserve(bytes.size() + 4096);
        qsizetype copied = 0;
        for (const Change& change : changes) {
            out.append(bytes.constData() + copied, change.from - copied);
            EndLine(out);
            out += change.lines;
            copied = change.to;
        }
        out.append(bytes.constData() + copied, bytes.size() - copied);

        for (const NewSection& s : newSections_) {
            EndLine(out);
            out += (QLatin1Char('[') + s.name + QLatin1Char(']')).toUtf8() + CrLf;
            for (const KeyValue& kv : s.keys) out += KeyLine(kv.key, kv.value);
        }
        return out;
    }

private:
    struct NewSection {
        QString name;
        std::vector<KeyValue> keys;
    };

    const ProfileText& text_;
    std::map<std::size_t, QString> replaced_;             // key line, new value
    std::map<std::size_t, std::vector<KeyValue>> added_;  // section line, new keys
    std::vector<NewSection> newSections_;
};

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
    explicit Lines(QByteArray bytes) : text(std::move(bytes)) {}
    ProfileText text;
};

ProfileSnapshot::ProfileSnapshot(const QString& path)
{
    if (std::optional<QByteArray> bytes = ReadProfileFile(path))
        lines_ = std::make_unique<Lines>(std::move(*bytes));
}

ProfileSnapshot::~ProfileSnapshot() = default;

QString ProfileSnapshot::read(const QString& section, const QString& key,
                              const QString& fallback) const
{
    if (!lines_) return fallback;
    const ProfileText& text = lines_->text;
    const std::optional<std::size_t> s = text.FindSection(section);
    if (!s) return fallback;
    const std::optional<std::size_t> k = text.FindKey(*s, key);
    if (!k) return fallback;
    return ReadValue(text.ValueOf(*k));
}

int ProfileSnapshot::readInteger(const QString& section, const QString& key, int fallback) const
{
    return ParseProfileInteger(read(section, key, QString()), fallback);
}

bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value)
{
    return WriteProfileStrings(path, {ProfileEntry{section, key, value}});
}

bool WriteProfileStrings(const QString& path, const std::vector<ProfileEntry>& entries)
{
    for (const ProfileEntry& e : entries)
        if (!ReadsBack(e)) return false;

    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> read = ReadProfileFile(path);
        if (!read) return false;
        bytes = std::move(*read);
    }
    QByteArray out;
    {
        const ProfileText text(std::move(bytes));
        ProfileEdit edit(text);
        for (const ProfileEntry& e : entries) edit.Write(e);
        out = edit.Result();
    }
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
    return ProfileSnapshot(path).readInteger(section, key, fallback);
}
