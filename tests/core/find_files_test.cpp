// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "support/TestFiles.h"
#include "util/myapi.h"

namespace {

// Tests FindFilesToList, which takes a folder and a name mask in one path and adds the matching
// file names to a list. PicturesIn passes one list through three masks, so its result also shows
// that the order holds across calls.
QStringList PicturesIn(const QString& folder)
{
    QStringList list;
    for (const char* mask : {"*.jpg", "*.bmp", "*.jpeg"})
        FindFilesToList(folder + "/" + mask, list);
    return list;
}

TEST(FindFilesToList, FindsEveryMaskSortedWithoutRegardToCase)
{
    ScratchDir scratch;
    for (const char* name :
         {"c.jpeg", "B.bmp", "a.jpg", "IMG_0001.JPG", ".hidden.jpg", "note.txt", "photo.jpg.png"})
        WriteAll(scratch.file(name), "x");
    // A folder and a pipe with matching names must stay out of the list.
    ASSERT_TRUE(QDir().mkpath(scratch.file("folder.jpg")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(scratch.file("pipe.jpg")).constData(), 0600), 0);

    EXPECT_EQ(PicturesIn(scratch.path()),
              (QStringList{".hidden.jpg", "a.jpg", "B.bmp", "c.jpeg", "IMG_0001.JPG"}));
}

TEST(FindFilesToList, AppendsToTheListAndSortsAllOfIt)
{
    ScratchDir scratch;
    WriteAll(scratch.file("m.jpg"), "x");
    QStringList list{"z.bmp", "A.jpg"};
    FindFilesToList(scratch.path() + "/*.jpg", list);
    EXPECT_EQ(list, (QStringList{"A.jpg", "m.jpg", "z.bmp"}));

    // A missing folder adds nothing and keeps the three names.
    FindFilesToList(scratch.path() + "/missing/*.jpg", list);
    EXPECT_EQ(list.size(), 3);
}

}  // namespace
