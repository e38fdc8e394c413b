// SPDX-License-Identifier: MIT
#include "ui/FontDialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "compose/note/CharacterSets.h"
#include "compose/note/NoteFontDrawing.h"
#include "desktop/PixelsPerInch.h"

namespace {

// The note font as the note box shows it: a face that is not installed
// opens the dialog on the face that stands in for it, in the style and size
// the box draws, rather than on whatever family heads the list.
QFont ShownFont(const NoteFont& font)
{
    const QFontInfo drawn(ToQFont(font, PixelsPerInch()));
    QFont shown(drawn.family());
    shown.setStyleName(drawn.styleName());
    shown.setBold(font.bold);
    shown.setItalic(font.italic);
    shown.setPointSize(font.size > 0 ? font.size : 9);
    shown.setUnderline(font.underline);
    shown.setStrikeOut(font.strikeOut);
    return shown;
}

// Qt's font dialog has no colour: it sits in a dialog of ours with a colour
// button under it.
class FontAndColorDialog : public QDialog {
public:
    FontAndColorDialog(QWidget* parent, const NoteFont& font)
        : QDialog(parent), color_(ColorFromBgr(font.color))
    {
        setWindowTitle(QStringLiteral("Font"));
        fonts_ = new QFontDialog(this);
        fonts_->setOptions(QFontDialog::DontUseNativeDialog | QFontDialog::NoButtons);
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setCurrentFont(ShownFont(font));
        shown_ = fonts_->currentFont();
        // The dialog's "Writing System" list is its only list box; it opens
        // on the writing system of the font's character set.
        writingSystems_ = fonts_->findChild<QComboBox*>();
        if (writingSystems_ != nullptr) {
            const int shown = writingSystems_->findText(
                QFontDatabase::writingSystemName(WritingSystemFor(font.charset)));
            if (shown >= 0) writingSystems_->setCurrentIndex(shown);
        }
        // Return and Escape in the embedded dialog answer for the whole one.
        connect(fonts_, &QDialog::accepted, this, &QDialog::accept);
        connect(fonts_, &QDialog::rejected, this, &QDialog::reject);

        auto* colorLabel = new QLabel(QStringLiteral("Colour:"), this);
        colorButton_ = new QPushButton(this);
        colorButton_->setFixedSize(48, 22);
        showColor();
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            const QColor chosen = QColorDialog::getColor(color_, this, QStringLiteral("Colour"),
                                                         QColorDialog::DontUseNativeDialog);
            if (chosen.isValid()) {
                color_ = chosen;
                showColor();
            }
        });

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* colorRow = new QHBoxLayout;
        colorRow->addWidget(colorLabel);
        colorRow->addWidget(colorButton_);
        colorRow->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(fonts_);
        layout->addLayout(colorRow);
        layout->addWidget(buttons);
    }

    QFont chosenFont() const { return fonts_->currentFont(); }
    // Whether the user left face, style, size and effects as the dialog
    // opened with them.
    bool fontUnchanged() const { return fonts_->currentFont() == shown_; }

    std::optional<QFontDatabase::WritingSystem> chosenWritingSystem() const
    {
        if (writingSystems_ == nullptr) return std::nullopt;
        for (int i = 0; i < QFontDatabase::WritingSystemsCount; ++i) {
            const auto system = static_cast<QFontDatabase::WritingSystem>(i);
            if (QFontDatabase::writingSystemName(system) == writingSystems_->currentText())
                return system;
        }
        return std::nullopt;
    }
    QColor chosenColor() const { return color_; }

private:
    void showColor()
    {
        colorButton_->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid black;").arg(color_.name()));
    }

    QFontDialog* fonts_;
    QComboBox* writingSystems_ = nullptr;
    QPushButton* colorButton_;
    QColor color_;
    QFont shown_;
};

class SystemFontDialog : public FontDialog {
public:
    bool execute(QWidget* parent) override
    {
        FontAndColorDialog dialog(parent, font_);
        if (dialog.exec() != QDialog::Accepted) return false;
        const std::optional<QFontDatabase::WritingSystem> system = dialog.chosenWritingSystem();
        const bool systemKept = !system || *system == WritingSystemFor(font_.charset);
        // Confirmed as shown: the stored face stays, also one that is only
        // stood in for here and is there on the desktop that shows the note.
        if (dialog.fontUnchanged() && systemKept &&
            BgrFromColor(dialog.chosenColor()) == font_.color)
            return true;
        const QFont chosen = dialog.chosenFont();
        font_.name = chosen.family();
        SetNoteFontSize(font_, chosen.pointSize() > 0 ? chosen.pointSize() : font_.size,
                        PixelsPerInch());
        font_.bold = chosen.bold();
        font_.italic = chosen.italic();
        font_.underline = chosen.underline();
        font_.strikeOut = chosen.strikeOut();
        font_.color = BgrFromColor(dialog.chosenColor());
        // Several character sets share a writing system: one left as it was
        // shown keeps the character set it came from.
        if (!systemKept) font_.charset = CharsetFor(*system);
        return true;
    }
};

}  // namespace

std::unique_ptr<FontDialog> MakeSystemFontDialog() { return std::make_unique<SystemFontDialog>(); }
