// SPDX-License-Identifier: MIT
// The profile-string layer on any file content: reads never fail, and a save
// followed by a reload gives back every value written while leaving every
// other value as it read before.
#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <optional>
#include <vector>

#include "FuzzInput.h"
#include "persist/ProfileStrings.h"

namespace {

struct Name {
    QString section;
    QString key;
};

// Names from the settings file, in other letter cases too, so that the
// input's own sections and keys are hit, plus names the input makes up.
QString PickName(FuzzedDataProvider& input)
{
    static const char* const known[] = {"Form", "option", "FONT", "Top", "wallpic", "Name",
                                        "",     "S",      "k",    "[x",  "a]b",     "\xC3\xA9"};
    if (input.ConsumeBool())
        return QString::fromUtf8(
            known[input.ConsumeIntegralInRange<std::size_t>(0, std::size(known) - 1)]);
    return QString::fromStdString(input.ConsumeRandomLengthString(12));
}

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Broken("cannot write the scratch file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString path = ScratchFolder() + QStringLiteral("/t.ini");
    const QByteArray before = QByteArray::fromStdString(input.ConsumeRandomLengthString(4096));
    WriteBytes(path, before);

    std::vector<Name> probes;
    const int probeCount = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < probeCount; ++i) probes.push_back(Name{PickName(input), PickName(input)});

    std::vector<ProfileEntry> entries;
    const int entryCount = input.ConsumeIntegralInRange(0, 5);
    for (int i = 0; i < entryCount; ++i) {
        // Brackets keep the value clear of the blanks and quotes a read
        // strips, so it reads back exactly.
        const QString value = QLatin1Char('<') +
                              QString::fromStdString(input.ConsumeRandomLengthString(64)) +
                              QLatin1Char('>');
        entries.push_back(ProfileEntry{PickName(input), PickName(input), value});
        probes.push_back(Name{entries.back().section, entries.back().key});
    }

    const QString missing = QStringLiteral("\x01missing");
    std::vector<QString> values;
    {
        const ProfileSnapshot file(path);
        for (const Name& p : probes) {
            values.push_back(file.read(p.section, p.key, missing));
            if (values.back().size() > 2047) Broken("value longer than 2047", values.back());
            file.readInteger(p.section, p.key, 0);
        }
    }

    if (!WriteProfileStrings(path, entries)) {
        if (ReadBytes(path) != before) Broken("a refused write changed the file");
        return 0;
    }

    const ProfileSnapshot after(path);
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const Name& p = probes[i];
        std::optional<QString> written;
        for (const ProfileEntry& e : entries)
            if (SameName(e.section, p.section) && SameName(e.key, p.key)) written = e.value;
        const QString expected = written ? *written : values[i];
        const QString got = after.read(p.section, p.key, missing);
        if (got != expected)
            Broken(
                "reload differs",
                QStringLiteral("[%1] %2: %3 instead of %4").arg(p.section, p.key, got, expected));
    }
    return 0;
}
