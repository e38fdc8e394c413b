// SPDX-License-Identifier: MIT
// The picture dialog: where it opens, its columns, and a preview that
// follows the current file however it was chosen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "support/TestFiles.h"
#include "ui/PictureDialog.h"

namespace {

// Sets an environment variable for the test's life.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Runs the dialog; `look` sees it open and answers it.
bool RunDialog(PictureDialog& dialog, const std::function<void(QFileDialog&)>& look)
{
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (open == nullptr) {
            ADD_FAILURE() << "no dialog open";
            QApplication::activeModalWidget()->close();
            return;
        }
        look(*open);
        // A failed check leaves it open: close it so the run ends.
        if (open->isVisible()) QMetaObject::invokeMethod(open, "reject", Qt::QueuedConnection);
    });
    return dialog.execute(nullptr);
}

}  // namespace

TEST(PictureDialog, OpensInPicturesThenTheLastFolderAndPreviewsATypedName)
{
    ScratchDir dir;
    const QString pictures = dir.file(QStringLiteral("Pictures"));
    const QString holiday = dir.file(QStringLiteral("holiday"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    ASSERT_TRUE(QDir().mkpath(holiday));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("config"))));
    WriteAll(dir.file(QStringLiteral("config/user-dirs.dirs")),
             QStringLiteral("XDG_PICTURES_DIR=\"%1\"\n").arg(pictures).toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", dir.file(QStringLiteral("config")).toUtf8());
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), pictures);
    QImage sea(64, 48, QImage::Format_RGB32);
    sea.fill(Qt::blue);
    const QString picture = holiday + QStringLiteral("/sea.jpg");
    WriteJpeg(picture, sea);

    std::unique_ptr<PictureDialog> dialog = MakeSystemPictureDialog();
    bool looked = false;
    EXPECT_TRUE(RunDialog(*dialog, [&](QFileDialog& open) {
        looked = true;
        EXPECT_EQ(open.directory().absolutePath().toStdString(), pictures.toStdString());
        EXPECT_TRUE(open.nameFilters().first().contains(QLatin1String("*.jpg")));
        // Size, Type and Date are not cut: the columns fit in the view.
        auto* view = open.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        int columns = 0;
        for (int column = 0; column < view->header()->count(); ++column)
            columns += view->header()->sectionSize(column);
        EXPECT_LE(columns, view->viewport()->width() + 1);
        EXPECT_GE(view->header()->sectionSize(3),
                  QFontMetrics(view->font())
                      .horizontalAdvance(
                          QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));

        // A name typed into the field shows in the preview at once.
        open.setDirectory(holiday);
        auto* name = open.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* preview = open.findChild<QLabel*>(QStringLiteral("picturePreview"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(preview->pixmap().isNull());
        name->setFocus();
        for (const QChar c : QStringLiteral("sea.jpg")) {
            name->insert(c);
            Q_EMIT name->textEdited(name->text());
        }
        EXPECT_FALSE(preview->pixmap().isNull());
        QMetaObject::invokeMethod(&open, "accept");
    }));
    EXPECT_TRUE(looked);
    EXPECT_EQ(dialog->fileName(), picture);

    // Next time it opens where the picture was chosen, even after a cancel.
    EXPECT_FALSE(RunDialog(*dialog, [&](QFileDialog& open) {
        EXPECT_EQ(open.directory().absolutePath().toStdString(), holiday.toStdString());
        open.reject();
    }));
    EXPECT_EQ(dialog->fileName(), picture);
}
