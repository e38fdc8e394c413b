#include "ui/PictureDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>

#include "compose/PictureFile.h"
#include "compose/QtPicture.h"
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

class SystemPictureDialog : public PictureDialog {
public:
    bool execute(QWidget* parent) override
    {
        QFileDialog dialog(parent, QStringLiteral("Select a picture for wall paper"));
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const QString masks = PictureNameMasks().join(QLatin1Char(' '));
        dialog.setNameFilters({QStringLiteral("All pictures (%1)").arg(masks),
                               QStringLiteral("JPEG Image File (*.jpg *.jpeg)"),
                               QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*)")});
        if (!fileName_.isEmpty()) {
            dialog.setDirectory(QFileInfo(fileName_).absolutePath());
            dialog.selectFile(fileName_);
        }

        auto* pane = new PicturePreviewPane(&dialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
        QObject::connect(&dialog, &QFileDialog::currentChanged, pane,
                         [pane](const QString& path) { pane->showPicture(path); });
        pane->showPicture(fileName_);
        dialog.resize(760, 440);

        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        fileName_ = dialog.selectedFiles().first();
        return true;
    }
};

}  // namespace

std::unique_ptr<PictureDialog> MakeSystemPictureDialog()
{
    return std::make_unique<SystemPictureDialog>();
}
