#include "util/FolderPictures.h"
#include "util/QuilletError.h"

#include "support/TestFiles.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QStringList SpecMasks{"*.jpg", "*.bmp", "*.jpeg"};

TEST(FolderPictures, ListsTheThreeMasksSortedAndEveryOneCanBeChosen)
{
    ScratchDir scratch;
    for (const char* name : {"c.jpeg", "B.bmp", "a.jpg", "readme.txt"})
        WriteAll(scratch.file(name), "x");

    const QStringList candidates = FolderPictures(scratch.path(), SpecMasks);
    ASSERT_EQ(candidates, (QStringList{"a.jpg", "B.bmp", "c.jpeg"}));

    QSet<QString> chosen;
    for (std::uint32_t seed = 0; seed < 200; ++seed)
        chosen.insert(PickFolderPicture(candidates, seed, scratch.path()));
    EXPECT_EQ(chosen, (QSet<QString>{"a.jpg", "B.bmp", "c.jpeg"}));
}

TEST(FolderPictures, OnePictureIsAlwaysChosenAndNoneIsAClearError)
{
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
    EXPECT_EQ(FolderPictures(scratch.path(), SpecMasks), QStringList{"IMG_0001.JPG"});
    EXPECT_EQ(FolderPictures(scratch.path() + "/", SpecMasks), QStringList{"IMG_0001.JPG"});
}

}  // namespace
