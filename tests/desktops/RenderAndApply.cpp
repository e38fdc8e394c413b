// SPDX-License-Identifier: MIT
#include "RenderAndApply.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "support/RunProgram.h"
#include "support/TestFiles.h"

// Runs quillet-render --apply inside a desktop session and follows what becomes of the desktop
// copies it leaves. The constructor makes the folder and the note; each run then goes through
// prepare(), which writes the picture and the settings afresh and returns the arguments.
// switchTo() expects exactly one earlier copy in the folder, so a run that left one has to come
// before it. The session is held by reference and must outlive the object.
QString QuilletProgram(const QString& name)
{
    return QStringLiteral(QUILLET_BINARY_DIR "/") + name;
}

int RenderAndApply::StyleIndex(ShownStyle style)
{
    switch (style) {
        case ShownStyle::Center:
            return 0;
        // Both tilings become setting 1; which of the two a desktop draws matters only to the
        // screen check.
        case ShownStyle::Tile:
        case ShownStyle::CentredTile:
            return 1;
        case ShownStyle::Stretch:
            return 2;
    }
    return 0;
}

RenderAndApply::RenderAndApply(const DesktopSession& session)
    : session_(session), folder_(session.home() + QStringLiteral("/Pictures"))
{
    QDir().mkpath(folder_);
    WriteAll(folder_ + QStringLiteral("/note.txt"), "Water the plants\r\nCall Ann");
}

QString RenderAndApply::outputPath() const { return folder_ + QStringLiteral("/OutTest.BMP"); }

QImage RenderAndApply::output() const { return QImage(outputPath()); }

QStringList RenderAndApply::copies() const
{
    QStringList paths;
    const QStringList names =
        QDir(folder_).entryList({QStringLiteral("OutTest-*.png")}, QDir::Files, QDir::Name);
    for (const QString& name : names) paths << QDir(folder_).filePath(name);
    return paths;
}

// Const, yet it overwrites quillet.INI and the variant's picture on disk, so two runs in one
// folder must not overlap. Index 3, passed by applyFullScreen(), has no ShownStyle.
QStringList RenderAndApply::prepare(int variant, int styleIndex) const
{
    const QString picture = folder_ + QStringLiteral("/blocks%1.bmp").arg(variant);
    WriteBmp(picture, BlockPicture(variant));
    const QString settings = folder_ + QStringLiteral("/quillet.INI");
    WriteAll(settings, QStringLiteral("[Option]\r\nWallStype=%1\r\n").arg(styleIndex).toUtf8());
    return {QStringLiteral("--settings"), settings,
            QStringLiteral("--note"),     folder_ + QStringLiteral("/note.txt"),
            QStringLiteral("--picture"),  picture,
            QStringLiteral("--output"),   outputPath(),
            QStringLiteral("--date"),     QStringLiteral("2025-01-31"),
            QStringLiteral("--apply")};
}

ProgramRun RenderAndApply::apply(int variant, ShownStyle style) const
{
    return session_.run(QuilletProgram(QStringLiteral("quillet-render")),
                        prepare(variant, StyleIndex(style)), 60000);
}

ProgramRun RenderAndApply::applyFullScreen(int variant) const
{
    return session_.run(QuilletProgram(QStringLiteral("quillet-render")), prepare(variant, 3),
                        60000);
}

ProgramRun RenderAndApply::switchTo(int variant, ShownStyle style,
                                    const std::function<QString()>& configured) const
{
    const QStringList before = copies();
    EXPECT_EQ(before.size(), 1) << "one copy on the desktop before the switch";
    const QString older = before.value(0);

    QString shownWhenRemoved;
    bool removed = false;
    RunOptions options;
    options.timeoutMs = 60000;
    // Asks the desktop for its picture at the first look that finds the older copy gone, and once
    // only: a later answer could already name the new copy and hide a removal that came too soon.
    options.whileRunning = [&] {
        if (!removed && !QFileInfo::exists(older)) {
            removed = true;
            shownWhenRemoved = configured();
        }
    };
    const ProgramRun run =
        RunProgram(QuilletProgram(QStringLiteral("quillet-render")),
                   prepare(variant, StyleIndex(style)), session_.environment(), options);
    if (run.err == "timed out") return run;
    // One more look after the program has ended, for a copy removed since the last look during the
    // run.
    options.whileRunning();
    const QStringList after = copies();
    EXPECT_TRUE(removed) << "the older copy is still there";
    EXPECT_EQ(after.size(), 1) << after.join(QLatin1Char(' ')).toStdString();
    if (removed && after.size() == 1) {
        EXPECT_EQ(shownWhenRemoved, after.value(0))
            << "the older copy went before the desktop was switched to the new one";
    }
    return run;
}
