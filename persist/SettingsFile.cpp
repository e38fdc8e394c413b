// SPDX-License-Identifier: MIT
#include "persist/SettingsFile.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "persist/ProfileStrings.h"
#include "util/QuilletError.h"

namespace {

const QString FormSection = QStringLiteral("Form");
const QString OptionSection = QStringLiteral("Option");
const QString FontSection = QStringLiteral("Font");
const QString PictureKey = QStringLiteral("WallPic");

// A spin position: the integer's low 16 bits as a signed number, then held
// within the spin control's range.
std::int16_t SpinPosition(int value, int max)
{
    const auto low16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
    return static_cast<std::int16_t>(std::clamp<int>(low16, 0, max));
}

// A size of NoteFontSizeMost points or less either way; any other value
// cannot be a font's and reads as the default, as text that does not convert
// does. (A negative size gives a positive height: the cell height.)
int FontSize(int points)
{
    return points >= -NoteFontSizeMost && points <= NoteFontSizeMost ? points : 9;
}

// The settings file read once; every key is looked up in that one reading.
class SettingsReader {
public:
    explicit SettingsReader(const QString& path) : file_(path) {}

    int Integer(const QString& section, const QString& key, int fallback) const
    {
        return file_.readInteger(section, key, fallback);
    }

    bool Boolean(const QString& section, const QString& key, bool fallback) const
    {
        return Integer(section, key, fallback ? 1 : 0) != 0;
    }

    QString String(const QString& section, const QString& key, const QString& fallback) const
    {
        return file_.read(section, key, fallback);
    }

private:
    ProfileSnapshot file_;
};

// Collects the values of one save, to be written together.
class SettingsWriter {
public:
    void String(const QString& section, const QString& key, const QString& value)
    {
        entries_.push_back(ProfileEntry{section, key, value});
    }

    void Integer(const QString& section, const QString& key, int value)
    {
        String(section, key, QString::number(value));
    }

    void Boolean(const QString& section, const QString& key, bool value)
    {
        String(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // One atomic replacement instead of one per key: the same bytes, a
    // fraction of the disk syncs, and a failed save leaves the file whole.
    void Write(const QString& path) const
    {
        if (!WriteProfileStrings(path, entries_))
            throw QuilletError(QStringLiteral("Unable to write to %1").arg(path));
    }

private:
    std::vector<ProfileEntry> entries_;
};

}  // namespace

WallSettings LoadIni(const QString& iniPath, const WallSettings& current, int pixelsPerInch)
{
    const SettingsReader ini(iniPath);
    WallSettings s = current;

    s.top = ini.Integer(FormSection, QStringLiteral("Top"), 100);
    s.left = ini.Integer(FormSection, QStringLiteral("Left"), 100);
    s.maximized = ini.Boolean(FormSection, QStringLiteral("InitMax"), false);

    s.noteX = SpinPosition(ini.Integer(OptionSection, QStringLiteral("UpDownX"), 828), NoteXMax);
    s.noteY = SpinPosition(ini.Integer(OptionSection, QStringLiteral("UpDownY"), 50), NoteYMax);
    s.spacing =
        SpinPosition(ini.Integer(OptionSection, QStringLiteral("LineUpDown"), 3), SpacingMax);
    const int style = ini.Integer(OptionSection, QStringLiteral("WallStype"), CenterDisplay);
    s.styleIndex = style >= CenterDisplay && style <= FullScreenDisplay ? style : NoDisplayStyle;

    // "Height" is written but never read: the size alone decides the height.
    s.font.charset = ini.Integer(FontSection, QStringLiteral("Charset"), 1) & 0xFF;
    s.font.name = ini.String(FontSection, QStringLiteral("Name"), QStringLiteral("Tahoma"));
    SetNoteFontSize(s.font, FontSize(ini.Integer(FontSection, QStringLiteral("Size"), 9)),
                    pixelsPerInch);
    s.font.color = static_cast<std::uint32_t>(ini.Integer(FontSection, QStringLiteral("Color"), 0));
    // A style that reads false removes nothing: the keys only add to the
    // styles the font already has.
    s.font.bold = s.font.bold || ini.Boolean(FontSection, QStringLiteral("fsBold"), false);
    s.font.italic = s.font.italic || ini.Boolean(FontSection, QStringLiteral("fsItalic"), false);
    s.font.underline =
        s.font.underline || ini.Boolean(FontSection, QStringLiteral("fsUnderline"), false);
    s.font.strikeOut =
        s.font.strikeOut || ini.Boolean(FontSection, QStringLiteral("fsStrikeOut"), false);

    s.picturePath = ini.String(OptionSection, PictureKey, QString());
    s.wallFolder = ini.String(OptionSection, QStringLiteral("WallPath"), QString());
    return s;
}

void SaveIni(const QString& iniPath, const WallSettings& s)
{
    SettingsWriter ini;
    ini.Integer(FormSection, QStringLiteral("Top"), s.top);
    ini.Integer(FormSection, QStringLiteral("Left"), s.left);
    ini.Boolean(FormSection, QStringLiteral("InitMax"), s.maximized);
    ini.Integer(OptionSection, QStringLiteral("UpDownX"), s.noteX);
    ini.Integer(OptionSection, QStringLiteral("UpDownY"), s.noteY);
    ini.Integer(OptionSection, QStringLiteral("LineUpDown"), s.spacing);
    ini.Integer(OptionSection, QStringLiteral("WallStype"), s.styleIndex);
    ini.Integer(FontSection, QStringLiteral("Charset"), s.font.charset);
    ini.Integer(FontSection, QStringLiteral("Height"), s.font.height);
    ini.String(FontSection, QStringLiteral("Name"), s.font.name);
    ini.Integer(FontSection, QStringLiteral("Size"), s.font.size);
    // The colour's 32 bits as the signed number the integer reader gives back.
    ini.Integer(FontSection, QStringLiteral("Color"), static_cast<std::int32_t>(s.font.color));
    ini.Boolean(FontSection, QStringLiteral("fsBold"), s.font.bold);
    ini.Boolean(FontSection, QStringLiteral("fsItalic"), s.font.italic);
    ini.Boolean(FontSection, QStringLiteral("fsUnderline"), s.font.underline);
    ini.Boolean(FontSection, QStringLiteral("fsStrikeOut"), s.font.strikeOut);
    ini.String(OptionSection, PictureKey, s.picturePath);
    ini.String(OptionSection, QStringLiteral("WallPath"), s.wallFolder);
    ini.Write(iniPath);
}
