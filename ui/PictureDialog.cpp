// SPDX-License-Identifier: MIT
#include "ui/PictureDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "compose/picture/PictureFile.h"
#include "compose/picture/QtPicture.h"
#include "util/QuilletError.h"

namespace {

constexpr int PreviewSide = 180;

// The pane beside the file list: the selected picture, shrunk to fit, and
// its size in pixels.
class PicturePreviewPane : public QWidget {
public:
    explicit PicturePreviewPane(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 0, 0, 0);
        picture_ = new QLabel(this);
        picture_->setObjectName(QStringLiteral("picturePreview"));
        picture_->setFixedSize(PreviewSide, PreviewSide);
        picture_->setAlignment(Qt::AlignCenter);
        picture_->setFrameShape(QFrame::StyledPanel);
        size_ = new QLabel(this);
        size_->setAlignment(Qt::AlignHCenter);
        layout->addWidget(picture_);
        layout->addWidget(size_);
        layout->addStretch();
    }

    void showPicture(const QString& path)
    {
        picture_->clear();
        size_->clear();
        // The reader the wallpaper would use, so a picture shown here is one
        // it draws. Browsing past a folder, a pipe or a file that is no
        // picture shows nothing: nothing was chosen yet.
        PictureKind kind;
        try {
            kind = PictureKindOf(path);
        } catch (const QuilletError&) {
            return;
        }
        if (kind.reader == PictureReader::Unknown) return;
        const QtWarningsMuted muted;
        QImageReader reader(path, QtFormatOf(kind));
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        const QSize full = reader.size();
        if (full.isValid()) {
            reader.setScaledSize(
                full.scaled(PreviewSide - 4, PreviewSide - 4, Qt::KeepAspectRatio).boundedTo(full));
        }
        const QImage image = reader.read();
        if (image.isNull()) return;
        picture_->setPixmap(QPixmap::fromImage(image));
        const QSize shown = full.isValid() ? full : image.size();
        size_->setText(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height()));
    }

private:
    QLabel* picture_;
    QLabel* size_;
};

// The folder the dialog opens in: where the last picture was chosen, else
// the user's Pictures folder, else the home folder.
QString StartFolder(const QString& lastFolder)
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return lastFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

// Widens the detail view's columns to their contents and the dialog to
// show them all, within the screen.
void FitColumns(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr) return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    // The file model fills in as it reads the folder, so the widths come
    // from the longest entries the columns can hold.
    const QFontMetrics metrics(view->font());
    const QString longest[] = {
        QString(), QStringLiteral("1023.99 KiB"), QStringLiteral("jpeg File"),
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat)};
    int wanted = 0;
    for (int column = 1; column < header->count() && column < 4; ++column) {
        const int width = std::max(header->sectionSizeHint(column),
                                   metrics.horizontalAdvance(longest[column]) + 24);
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, width);
        wanted += width;
    }
    // The name column keeps room for a name of some length.
    wanted += 260;
    const int extra = dialog.sizeHint().width() - view->sizeHint().width();
    int width = std::max(dialog.width(), wanted + std::max(extra, 0));
    if (const QScreen* screen = dialog.screen())
        width = std::min(width, screen->availableGeometry().width());
    dialog.resize(width, std::max(dialog.height(), 440));
}

class SystemPictureDialog : public PictureDialog {
public:
    bool execute(QWidget* parent) override
    {
        QFileDialog dialog(parent, QStringLiteral("Select a picture for wall paper"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setViewMode(QFileDialog::Detail);
        const QString masks = PictureNameMasks().join(QLatin1Char(' '));
        dialog.setNameFilters({QStringLiteral("All pictures (%1)").arg(masks),
                               QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
                               QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*)")});
        if (lastFolder_.isEmpty() && !fileName_.isEmpty())
            lastFolder_ = QFileInfo(fileName_).absolutePath();
        dialog.setDirectory(StartFolder(lastFolder_));
        if (!fileName_.isEmpty() &&
            QFileInfo(fileName_).absolutePath() == dialog.directory().path())
            dialog.selectFile(fileName_);

        // Where the desktop's own dialog is used (a portal or the platform
        // theme) there is no room for the preview; Qt's own dialog gets it.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* pane = new PicturePreviewPane(&dialog);
            grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
            QObject::connect(&dialog, &QFileDialog::currentChanged, pane,
                             [pane](const QString& path) { pane->showPicture(path); });
            // A typed name shows too, not only a clicked one.
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                QObject::connect(
                    name, &QLineEdit::textEdited, pane, [&dialog, pane](const QString& text) {
                        pane->showPicture(QDir(dialog.directory()).absoluteFilePath(text));
                    });
            }
            pane->showPicture(fileName_);
            dialog.resize(760, 440);
            FitColumns(dialog);
        }

        const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        lastFolder_ = dialog.directory().absolutePath();
        if (!chosen) return false;
        fileName_ = dialog.selectedFiles().first();
        lastFolder_ = QFileInfo(fileName_).absolutePath();
        return true;
    }

private:
    QString lastFolder_;
};

}  // namespace

std::unique_ptr<PictureDialog> MakeSystemPictureDialog()
{
    return std::make_unique<SystemPictureDialog>();
}
