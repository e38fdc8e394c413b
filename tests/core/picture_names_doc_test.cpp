// SPDX-License-Identifier: MIT
// The man page and the README name the same pictures for "quillet change",
// and those are pictures the program takes.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "compose/picture/PictureFile.h"

namespace {

QString Read(const char* relative)
{
    QFile file(QStringLiteral(QUILLET_SOURCE_DIR "/") + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file name endings named in `text`.
QSet<QString> Endings(const QString& text, const QRegularExpression& ending)
{
    QSet<QString> found;
    for (const QRegularExpressionMatch& m : ending.globalMatch(text))
        found.insert(m.captured(1).toLower());
    return found;
}

TEST(PictureNamesInTheDocs, ManPageAndReadmeAgreeAndTheProgramTakesThem)
{
    const QString man = Read("data/man/quillet.1.in");
    const QString readme = Read("README.md");
    ASSERT_FALSE(man.isEmpty());
    ASSERT_FALSE(readme.isEmpty());

    // The man page's "change" entry, up to the next entry.
    const qsizetype change = man.indexOf(QLatin1String("\n.B change\n"));
    ASSERT_GE(change, 0);
    const QString manChange = man.mid(change, man.indexOf(QLatin1String("\n.TP"), change) - change);
    // The README's paragraph on the folder's pictures.
    const qsizetype pictures = readme.indexOf(QLatin1String("Pictures in the folder"));
    ASSERT_GE(pictures, 0);
    const QString readmePictures =
        readme.mid(pictures, readme.indexOf(QLatin1String("\n\n"), pictures) - pictures);

    const QSet<QString> inMan =
        Endings(manChange, QRegularExpression(QStringLiteral(R"(^\.[IR]+ (?:\( )?(\.[a-z]+)\b)"),
                                              QRegularExpression::MultilineOption));
    const QSet<QString> inReadme =
        Endings(readmePictures, QRegularExpression(QStringLiteral(R"(`(\.[a-z]+)`)")));
    EXPECT_EQ(inMan, inReadme);
    EXPECT_TRUE(inMan.contains(QStringLiteral(".png")));

    // Those Qt reads without extra plugins are taken from the folder.
    const QStringList masks = PictureNameMasks();
    for (const char* always : {".jpg", ".jpeg", ".bmp", ".png", ".gif"}) {
        EXPECT_TRUE(inMan.contains(QLatin1String(always))) << always;
        EXPECT_TRUE(masks.contains(QStringLiteral("*") + QLatin1String(always))) << always;
    }
}

}  // namespace
