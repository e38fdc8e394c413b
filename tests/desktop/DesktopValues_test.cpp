// SPDX-License-Identifier: MIT
#include "desktop/DesktopValues.h"

#include <gtest/gtest.h>

#include <QDir>

#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"
#include "util/QuilletError.h"

namespace {

// Points the per-user configuration at a scratch folder for one test.
class DesktopValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch_.path()));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", saved_); }

    static QString ErrorOf(int style)
    {
        return ::ErrorOf([style] { WriteDesktopValues(style); });
    }

    ScratchDir scratch_;
    QByteArray saved_;
};

TEST_F(DesktopValuesTest, WritesBothValuesInOrderForEveryStyle)
{
    EXPECT_EQ(DesktopValuesPath(), scratch_.path() + "/quillet/desktop.ini");
    EXPECT_EQ(ReadDesktopWallpaperStyle(), -1) << "no values written yet";
    for (const int style : {1, 0, 2, 3, -1}) {
        SCOPED_TRACE(style);
        WriteDesktopValues(style);
        const QByteArray expected =
            "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
            "TileWallPaper=0\r\n"
            "WallPaperStyle=" +
            QByteArray::number(style) + "\r\n";
        EXPECT_EQ(ReadAll(DesktopValuesPath()), expected);
        EXPECT_EQ(ReadDesktopWallpaperStyle(), style);
    }
}

TEST_F(DesktopValuesTest, StyleOutsideTheListReadsAsNone)
{
    QDir().mkpath(scratch_.file("quillet"));
    WriteAll(DesktopValuesPath(),
             "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\nWallPaperStyle=7\r\n");
    EXPECT_EQ(ReadDesktopWallpaperStyle(), -1);
}

TEST_F(DesktopValuesTest, FolderThatCannotBeCreatedFailsToCreateTheKey)
{
    // A plain file where the folder should be stops even root.
    WriteAll(scratch_.file("quillet"), "in the way");
    EXPECT_EQ(ErrorOf(2), "Failed to create key " + DesktopValuesPath());
}

TEST_F(DesktopValuesTest, ValueThatCannotBeWrittenFailsToSetData)
{
    WriteDesktopValues(0);
    const QByteArray before = ReadAll(DesktopValuesPath());
    // No file may grow past 0 bytes: the folder and the file are there, but
    // no value can be written (root ignores permission bits, not this limit).
    QString error;
    {
        const ScopedFileSizeLimit none(0);
        error = ErrorOf(1);
    }

    EXPECT_EQ(error, "Failed to set data for 'TileWallPaper'");
    EXPECT_EQ(ReadAll(DesktopValuesPath()), before) << "the values file is left as it was";
}

}  // namespace
