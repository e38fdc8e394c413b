// SPDX-License-Identifier: MIT
// "Save & Close" and the folder automation without a window: what goes in,
// what the desktop and the follower are asked, and the words of a failure.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <functional>

#include "WindowFixture.h"
#include "ui/FolderAutomation.h"
#include "ui/SaveAndClose.h"
#include "util/QuilletError.h"

namespace {

// One flat colour is enough, because the tests below look at sizes, paths and errors and not at
// what was drawn.
QImage Plain(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// Googletest builds a new fixture for each test, so the log, the counter and the scratch folder
// start empty each time. Run() hands the recording services to the code under test, and what it
// asked of the desktop is then read from `log`.
class SaveAndCloseTest : public ::testing::Test {
protected:
    // Keeps the configuration folder the services report inside the scratch folder, which is
    // different for each test.
    void SetUp() override { log.configHome = dir.file(QStringLiteral("config")); }

    QString output() const { return dir.file(QStringLiteral("OutTest.BMP")); }
    SaveAndCloseInputs Inputs(const QString& picture)
    {
        SaveAndCloseInputs inputs;
        inputs.settings.picturePath = picture;
        inputs.settings.styleIndex = TileDisplay;
        inputs.noteLines = {QStringLiteral("Water the plants")};
        // A fixed day, so that no result depends on when the tests run.
        inputs.today = QDate(2024, 3, 9);
        // The folder goes in with its trailing "/"; output() is the file expected in it.
        inputs.appPath = dir.path() + QLatin1Char('/');
        return inputs;
    }

    QString Picture()
    {
        const QString picture = dir.file(QStringLiteral("hills.jpg"));
        // Much smaller than the 1024 x 768 expected of the output, so that size cannot have come
        // from the picture itself.
        WriteJpeg(picture, Plain(320, 240));
        return picture;
    }

    // "Keep Date Current" after a save, counted; it fails with `followerFailure`.
    std::optional<QString> Run(const SaveAndCloseInputs& inputs)
    {
        // The count goes up before the throw, so it holds attempts, failed ones included.
        return RunSaveAndClose(inputs, services, [this] {
            ++followerSetUps;
            if (followerFailure) throw QuilletError(*followerFailure);
        });
    }

    ScratchDir dir;
    ServiceLog log;
    // Built from `log`, which must stay declared above it: members are constructed in the order of
    // their declaration.
    RecordingServices services{log};
    int followerSetUps = 0;
    // Empty lets the follower succeed; a text is thrown as the QuilletError's message.
    std::optional<QString> followerFailure;
};

TEST_F(SaveAndCloseTest, SetsTheWallpaperThenTheFollowerUnlessAScriptRanIt)
{
    EXPECT_EQ(Run(Inputs(Picture())), std::nullopt);
    EXPECT_EQ(log.desktopValues, QList<int>{TileDisplay});
    EXPECT_EQ(log.wallpapers, QStringList{output()});
    EXPECT_EQ(QImage(output()).size(), QSize(1024, 768));
    EXPECT_EQ(followerSetUps, 1);

    // The second run shares the log with the first, so two wallpapers are expected in all, while
    // the follower's count stays at 1.
    SaveAndCloseInputs unattended = Inputs(Picture());
    unattended.unattended = true;
    EXPECT_EQ(Run(unattended), std::nullopt);
    EXPECT_EQ(log.wallpapers, (QStringList{output(), output()}));
    EXPECT_EQ(followerSetUps, 1);
}

TEST_F(SaveAndCloseTest, AFollowerThatCannotBeSetUpIsReturnedOnceTheWallpaperIsSet)
{
    followerFailure = QStringLiteral("Cannot create file %1").arg(dir.file("entry"));
    // The follower's failure comes back as the return value, not as an exception, because the
    // wallpaper is already set by then.
    EXPECT_EQ(Run(Inputs(Picture())), followerFailure);
    EXPECT_EQ(log.wallpapers, QStringList{output()});
}

// A picture that cannot be drawn says what to do next; any other failure
// is told as it is. Either way the wallpaper and the follower stay as they were.
TEST_F(SaveAndCloseTest, FailuresSayWhyAndLeaveWallpaperAndFollowerAlone)
{
    const QString gone = dir.file(QStringLiteral("gone.jpg"));
    const QString corrupt = dir.file(QStringLiteral("corrupt.jpg"));
    WriteAll(corrupt, QByteArray("\xFF\xD8\xFF\xE0 not a picture", 20));
    const struct {
        const char* what;
        // Called only when its case runs, so that a case can first put something in the way, as
        // the third one does.
        std::function<QString()> picture;
        QString says;  // the error's first line
        bool advice;   // whether a line telling what to do follows
    } cases[] = {
        {"picture gone", [&] { return gone; }, QStringLiteral("Cannot open file %1").arg(gone),
         true},
        {"corrupt picture", [&] { return corrupt; }, QStringLiteral("JPEG error #"), true},
        {"output a folder",
         [&] {
             // A folder in the file's place cannot be opened for writing. It stays there
             // afterwards, so this case comes last.
             QDir().mkdir(output());
             return Picture();
         },
         QStringLiteral("Cannot create file %1").arg(output()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What Run() returns is dropped here: these failures have to arrive as exceptions.
        const std::optional<QString> error = CaughtError([&] { Run(Inputs(c.picture())); });
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->startsWith(c.says)) << error->toStdString();
        // Compared with the flag, not just checked for true, so the advice must also be absent
        // where another picture would not help.
        EXPECT_EQ(error->endsWith(QLatin1String("\nChoose another picture with Option.")), c.advice)
            << error->toStdString();
    }
    // The log is not cleared between the cases, so these last checks cover all three.
    EXPECT_TRUE(log.wallpapers.isEmpty());
    // The third case leaves a folder at this path, hence isFile() and not exists().
    EXPECT_FALSE(QFileInfo(output()).isFile());
    EXPECT_EQ(followerSetUps, 0);
}

// The automation's steps, written down in the order they are asked for.
class RecordedAutomation {
public:
    // Read by the first step and written by the choosing step, so a choice is seen when the folder
    // is asked for again.
    QString folder;
    QString chosen;  // what the folder choice gives
    bool saveFails = false;
    QStringList done;

    // The steps hold `this`, so the object has to outlive the run. They are given by position, so
    // their order here must match the type's.
    FolderAutomationSteps steps()
    {
        return {
            [this] { return folder; },
            [this] {
                // An empty `chosen` stands for a cancelled choice, since the folder then stays
                // empty.
                done.append(QStringLiteral("choose"));
                folder = chosen;
            },
            [this] { done.append(QStringLiteral("unattended")); },
            [this](const QString& from) {
                // Noted before the throw, so a failed save still appears as the last step done.
                done.append(QStringLiteral("change ") + from);
                if (saveFails) throw QuilletError(QStringLiteral("JPEG error #1"));
            },
            [this] { done.append(QStringLiteral("save settings")); },
            [this] { done.append(QStringLiteral("end")); },
        };
    }
};

TEST(FolderAutomationRun, StepsInOrderAndWhereAFailureOrNoFolderStopsIt)
{
    // With no folder and "/q/" chosen, the list must read choose, unattended, change /q/, save
    // settings, end. A failed save stops after "change", so neither the settings nor the end are
    // reached.
    const struct {
        const char* name;
        QString folder;
        QString chosen;
        bool saveFails;
        QStringList done;
    } cases[] = {
        {"folder set",
         QStringLiteral("/p/"),
         {},
         false,
         {QStringLiteral("unattended"), QStringLiteral("change /p/"),
          QStringLiteral("save settings"), QStringLiteral("end")}},
        {"folder chosen",
         {},
         QStringLiteral("/q/"),
         false,
         {QStringLiteral("choose"), QStringLiteral("unattended"), QStringLiteral("change /q/"),
          QStringLiteral("save settings"), QStringLiteral("end")}},
        {"choice cancelled", {}, {}, false, {QStringLiteral("choose")}},
        {"save failed",
         QStringLiteral("/p/"),
         {},
         true,
         {QStringLiteral("unattended"), QStringLiteral("change /p/")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedAutomation window;
        window.folder = c.folder;
        window.chosen = c.chosen;
        window.saveFails = c.saveFails;
        const std::optional<QString> error =
            CaughtError([&] { RunFolderAutomation(window.steps()); });
        // A cancelled choice also stops the run early, but without an error; only the failed save
        // gives one.
        EXPECT_EQ(error.has_value(), c.saveFails);
        EXPECT_EQ(window.done, c.done);
    }
}

TEST(FolderAutomationRun, PicksOnlyPicturesOfAFolderThatExists)
{
    ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder that does not exist gives no picture and no error, while an existing folder without
    // pictures is an error that names it.
    EXPECT_EQ(FolderAutomationPicture(dir.file(QStringLiteral("gone/")), 7), std::nullopt);
    EXPECT_EQ(CaughtError([&] { FolderAutomationPicture(folder + QLatin1Char('/'), 7); }),
              QStringLiteral("No picture found in %1/").arg(folder));

    WriteJpeg(folder + QStringLiteral("/a.jpg"), Plain(8, 8));
    WriteBmp(folder + QStringLiteral("/B.bmp"), Plain(8, 8));
    // Must not be picked: only the two picture files are in the expected list.
    WriteAll(folder + QStringLiteral("/notes.txt"), "no picture");
    const QStringList pictures{folder + QStringLiteral("/a.jpg"),
                               folder + QStringLiteral("/B.bmp")};
    QStringList picked;
    // The number of seconds decides the pick, so trying sixteen of them gives both pictures their
    // turn.
    for (std::uint32_t seconds = 0; seconds < 16; ++seconds) {
        // With or without the folder's trailing "/", and the same for the same second.
        const std::optional<QString> one = FolderAutomationPicture(folder, seconds);
        ASSERT_TRUE(one);
        EXPECT_TRUE(pictures.contains(*one)) << one->toStdString();
        EXPECT_EQ(FolderAutomationPicture(folder + QLatin1Char('/'), seconds), one);
        if (!picked.contains(*one)) picked.append(*one);
    }
    EXPECT_EQ(picked.size(), 2) << "every picture can be picked";
}

}  // namespace
