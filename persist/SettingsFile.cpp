// SPDX-License-Identifier: MIT
#include "persist/SettingsFile.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <variant>
#include <vector>

#include "persist/ProfileStrings.h"
#include "persist/SettingsFileKeys.h"
#include "util/QuilletError.h"

namespace {

template <typename Settings, typename T>
auto& FieldOf(Settings& settings, T WallSettings::*field)
{
    // The class in the member pointer's type picks the overload, so one visitor serves every
    // alternative of SettingsField. The result is const when `settings` is, as for the defaults
    // and for a save.
    return settings.*field;
}

template <typename Settings, typename T>
auto& FieldOf(Settings& settings, T NoteFont::*field)
{
    return settings.font.*field;
}

// A field as the integer the file holds; a colour's 32 bits become the
// signed number the integer reader gives back.
template <typename T>
int FileInteger(T value)
{
    // For example, the colour 0xFFFFFFFF is written as -1, and the cast back to 32 unsigned bits
    // on load restores it.
    return static_cast<std::int32_t>(value);
}

int Applied(const SettingsKey& k, int value, int fallback)
{
    const bool inRange = value >= k.min && value <= k.max;
    switch (k.rule) {
        case KeyRule::Spin: {
            // 65541 keeps only its low 16 bits and gives 5; 40000 becomes -25536 and is then held
            // at a `min` of 0.
            const auto low16 =
                static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
            return std::clamp<int>(low16, k.min, k.max);
        }
        case KeyRule::InRangeOrNone:
            return inRange ? value : NoDisplayStyle;
        case KeyRule::InRangeOrDefault:
            return inRange ? value : fallback;
        case KeyRule::Wraps: {
            // 64 bits keep the subtraction from overflowing. `%` takes the sign of its left side,
            // so `size` is added before the second one: for 0..255, -1 gives -1, then 255.
            const std::int64_t size = std::int64_t{k.max} - k.min + 1;
            return static_cast<int>(k.min + ((value - std::int64_t{k.min}) % size + size) % size);
        }
        case KeyRule::Plain:
        case KeyRule::AddsStyle:
        case KeyRule::WriteOnly:
            break;
    }
    return value;
}

void Load(const SettingsKey& k, const ProfileSnapshot& file, const WallSettings& defaults,
          WallSettings& settings)
{
    if (k.rule == KeyRule::WriteOnly) return;
    const QString section = QString::fromLatin1(k.section);
    const QString key = QString::fromLatin1(k.key);
    std::visit(
        [&](auto field) {
            auto& value = FieldOf(settings, field);
            // Taken from the defaults, not from `settings`, so a missing key resets its field
            // instead of keeping the current value.
            const auto& fallback = FieldOf(defaults, field);
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                value = file.read(section, key, fallback);
            } else {
                // The reader uses the fallback for missing or unconvertible text, Applied for a
                // number outside an InRangeOrDefault range.
                const int read = Applied(k, file.readInteger(section, key, FileInteger(fallback)),
                                         FileInteger(fallback));
                // `value` still holds the current style here, so a stored 0 leaves it on. For
                // other booleans any non-zero number is true.
                if constexpr (std::is_same_v<T, bool>)
                    value = (k.rule == KeyRule::AddsStyle && value) || read != 0;
                else
                    value = static_cast<T>(read);
            }
        },
        k.field);
}

ProfileEntry Saved(const SettingsKey& k, const WallSettings& settings)
{
    const QString text = std::visit(
        [&](auto field) {
            const auto& value = FieldOf(settings, field);
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return value;
            else
                return QString::number(FileInteger(value));
        },
        k.field);
    return ProfileEntry{QString::fromLatin1(k.section), QString::fromLatin1(k.key), text};
}

}  // namespace

WallSettings LoadIni(const QString& iniPath, const WallSettings& current, int pixelsPerInch)
{
    const ProfileSnapshot file(iniPath);
    const WallSettings defaults;
    // Starting from `current` rather than the defaults gives the AddsStyle keys the styles they
    // add to.
    WallSettings settings = current;
    for (const SettingsKey& k : SettingsKeys) Load(k, file, defaults, settings);
    // Must follow the loop, which loads the size but skips the stored height.
    SetNoteFontSize(settings.font, settings.font.size, pixelsPerInch);
    return settings;
}

void SaveIni(const QString& iniPath, const WallSettings& settings)
{
    std::vector<ProfileEntry> entries;
    // WriteOnly keys are saved too. The table's order decides where keys new to the file land
    // within their section.
    for (const SettingsKey& k : SettingsKeys) entries.push_back(Saved(k, settings));
    // One atomic replacement instead of one per key: the same bytes, a
    // fraction of the disk syncs, and a failed save leaves the file whole.
    if (!WriteProfileStrings(iniPath, entries, FileUse::Private))
        throw QuilletError(QStringLiteral("Unable to write to %1").arg(iniPath));
}
