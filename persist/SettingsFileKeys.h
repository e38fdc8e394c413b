// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <variant>

#include "persist/NoteFont.h"
#include "persist/WallSettings.h"

// What a value read from the settings file does to its field.
enum class KeyRule {
    Plain,             // becomes the field's value
    Spin,              // its low 16 bits as a signed number, then held within the range
    InRangeOrNone,     // outside the range it gives NoDisplayStyle
    InRangeOrDefault,  // outside the range it gives the default, as text that does not convert does
    Wraps,             // taken modulo the range's size: the low 8 bits for 0..255
    AddsStyle,         // true adds the style, false removes none the field already has
    WriteOnly,         // written, never read
};

// The field a key keeps. Its type gives the value's form in the file:
// integers as decimal text (a colour's 32 bits as a signed number), booleans
// as "1" and "0", strings as they are.
using SettingsField =
    std::variant<int WallSettings::*, std::int16_t WallSettings::*, bool WallSettings::*,
                 QString WallSettings::*, int NoteFont::*, std::uint32_t NoteFont::*,
                 bool NoteFont::*, QString NoteFont::*>;

struct SettingsKey {
    const char* section;
    const char* key;
    SettingsField field;
    KeyRule rule;
    int min;
    int max;
};

constexpr SettingsKey Key(const char* section, const char* key, SettingsField field,
                          KeyRule rule = KeyRule::Plain, int min = 0, int max = 0)
{
    return SettingsKey{section, key, field, rule, min, max};
}

// Every key of the settings file, once, in the order a save writes them; a
// load reads them in the same order. A key's default is its field's value in
// WallSettings{}.
inline constexpr SettingsKey SettingsKeys[] = {
    Key("Form", "Top", &WallSettings::top),
    Key("Form", "Left", &WallSettings::left),
    Key("Form", "InitMax", &WallSettings::maximized),
    Key("Option", "UpDownX", &WallSettings::noteX, KeyRule::Spin, 0, NoteXMax),
    Key("Option", "UpDownY", &WallSettings::noteY, KeyRule::Spin, 0, NoteYMax),
    Key("Option", "LineUpDown", &WallSettings::spacing, KeyRule::Spin, 0, SpacingMax),
    Key("Option", "WallStype", &WallSettings::styleIndex, KeyRule::InRangeOrNone, CenterDisplay,
        FullScreenDisplay),
    Key("Font", "Charset", &NoteFont::charset, KeyRule::Wraps, 0, 255),
    // The size alone decides the height.
    Key("Font", "Height", &NoteFont::height, KeyRule::WriteOnly),
    Key("Font", "Name", &NoteFont::name),
    // A negative size gives a positive height: the cell height.
    Key("Font", "Size", &NoteFont::size, KeyRule::InRangeOrDefault, -NoteFontSizeMost,
        NoteFontSizeMost),
    Key("Font", "Color", &NoteFont::color),
    Key("Font", "fsBold", &NoteFont::bold, KeyRule::AddsStyle),
    Key("Font", "fsItalic", &NoteFont::italic, KeyRule::AddsStyle),
    Key("Font", "fsUnderline", &NoteFont::underline, KeyRule::AddsStyle),
    Key("Font", "fsStrikeOut", &NoteFont::strikeOut, KeyRule::AddsStyle),
    Key("Option", "WallPic", &WallSettings::picturePath),
    Key("Option", "WallPath", &WallSettings::wallFolder),
};
