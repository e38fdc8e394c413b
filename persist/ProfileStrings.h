// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

// The profile-string ("ini") file layer.
// Sections and keys match without regard to letter case; a read value is
// trimmed of blanks and of one pair of enclosing quotes and cut to 2047
// characters; a missing file, section or key gives `fallback`. A line that is
// valid UTF-8 is read as UTF-8, any other as Latin-1. A write leaves a key
// whose value it does not change as it stands, replaces one in place,
// appends a new key at the end of its section and a
// new section at the end of the file, keeps every other line byte for byte,
// ends lines with CR LF and replaces the file atomically.
//
// A file larger than MaxProfileFileBytes is not read: reads give `fallback`
// as for a missing file, and writes fail and leave it as it is, so it is never
// written back cut short. A settings file holds a few hundred bytes; the limit
// leaves room for any a person edits and keeps what a hostile one costs small.
constexpr qint64 MaxProfileFileBytes = 1024 * 1024;

// One reading of a profile file: the file is read and parsed once, each
// value then found in it.
class ProfileSnapshot {
public:
    explicit ProfileSnapshot(const QString& path);
    ~ProfileSnapshot();
    ProfileSnapshot(const ProfileSnapshot&) = delete;
    ProfileSnapshot& operator=(const ProfileSnapshot&) = delete;

    QString read(const QString& section, const QString& key, const QString& fallback) const;
    int readInteger(const QString& section, const QString& key, int fallback) const;

private:
    struct Lines;
    std::unique_ptr<Lines> lines_;  // null when the file could not be read
};

// Returns false when the file could not be written (the caller raises its own error).
[[nodiscard]] bool WriteProfileString(const QString& path, const QString& section,
                                      const QString& key, const QString& value);

struct ProfileEntry {
    QString section;
    QString key;
    QString value;
};

// The same as one WriteProfileString per entry, in order, giving the same
// bytes, but with one atomic replacement of the file: either every entry is
// written or the file is left as it was. Returns false when it could not be.
[[nodiscard]] bool WriteProfileStrings(const QString& path,
                                       const std::vector<ProfileEntry>& entries);

// Integer text as the settings file holds it: "$", "x", "X", "0x", "0X" hex,
// otherwise signed decimal; empty, stray characters or beyond 32 bits give
// `fallback`.
int ParseProfileInteger(const QString& text, int fallback);

// One value of a file read as ParseProfileInteger reads it.
int ReadProfileInteger(const QString& path, const QString& section, const QString& key,
                       int fallback);
