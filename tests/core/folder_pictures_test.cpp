// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QSet>

#include "compose/picture/PictureFile.h"
#include "support/TestFiles.h"
#include "util/FolderPictures.h"
#include "util/QuilletError.h"

namespace {

// Follows a picture from folder to choice: FolderPictures lists the names that match the masks,
// and PickFolderPicture takes one of them by a seed or throws a QuilletError that names the
// folder. JoinFolder puts folder and name together. PictureNameMasks gives a longer set of masks,
// which must begin with these three in this order.
const QStringList JpegAndBitmapMasks{"*.jpg", "*.bmp", "*.jpeg"};

TEST(FolderPictures, ListsTheThreeMasksSortedAndEveryOneCanBeChosen)
{
    ScratchDir scratch;
    for (const char* name : {"c.jpeg", "B.bmp", "a.jpg", "readme.txt"})
        WriteAll(scratch.file(name), "x");

    const QStringList candidates = FolderPictures(scratch.path(), JpegAndBitmapMasks);
    ASSERT_EQ(candidates, (QStringList{"a.jpg", "B.bmp", "c.jpeg"}));

    QSet<QString> chosen;
    // The set drops repeats, so a name that none of the 200 seeds reaches is missing from it at
    // the end.
    for (std::uint32_t seed = 0; seed < 200; ++seed)
        chosen.insert(PickFolderPicture(candidates, seed, scratch.path()));
    EXPECT_EQ(chosen, (QSet<QString>{"a.jpg", "B.bmp", "c.jpeg"}));
}

// After the three masks come the other formats Qt reads here, once each.
TEST(FolderPictures, TheAutomationsMasksAddTheOtherPictureFormats)
{
    QStringList masks = PictureNameMasks();
    ASSERT_GE(masks.size(), 5);
    EXPECT_EQ(masks.mid(0, 3), JpegAndBitmapMasks);
    EXPECT_TRUE(masks.contains("*.png"));
    EXPECT_TRUE(masks.contains("*.gif"));
    // This changes the list and returns how many entries it removed; 0 means there were no
    // repeats.
    EXPECT_EQ(masks.removeDuplicates(), 0);

    ScratchDir scratch;
    for (const char* name : {"c.GIF", "b.png", "a.jpg", "readme.txt"})
        WriteAll(scratch.file(name), "x");
    // The mask "*.gif" has to find c.GIF too.
    EXPECT_EQ(FolderPictures(scratch.path(), PictureNameMasks()),
              (QStringList{"a.jpg", "b.png", "c.GIF"}));
}

TEST(FolderPictures, OnePictureIsAlwaysChosenAndNoneIsAClearError)
{
    // The seed may be far larger than the list.
    EXPECT_EQ(PickFolderPicture({"only.jpg"}, 12345, "/x"), "only.jpg");
    try {
        PickFolderPicture({}, 1, "/some/folder/");
        FAIL() << "an empty folder must not pick anything";
    } catch (const QuilletError& error) {
        EXPECT_EQ(error.text(), "No picture found in /some/folder/");
    }
}

TEST(FolderPictures, FolderAndNameAreJoinedWithOneSlash)
{
    EXPECT_EQ(JoinFolder("/pics", "a.jpg"), "/pics/a.jpg");
    EXPECT_EQ(JoinFolder("/pics/", "a.jpg"), "/pics/a.jpg");

    ScratchDir scratch;
    WriteAll(scratch.file("IMG_0001.JPG"), "x");
    EXPECT_EQ(FolderPictures(scratch.path(), JpegAndBitmapMasks), QStringList{"IMG_0001.JPG"});
    // A slash at the end of the folder makes no difference.
    EXPECT_EQ(FolderPictures(scratch.path() + "/", JpegAndBitmapMasks),
              QStringList{"IMG_0001.JPG"});
}

}  // namespace
