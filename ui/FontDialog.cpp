#include "ui/FontDialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "compose/NoteFontDrawing.h"
#include "desktop/PixelsPerInch.h"

namespace {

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
        QFont initial(font.name);
        initial.setPointSize(font.size > 0 ? font.size : 9);
        initial.setBold(font.bold);
        initial.setItalic(font.italic);
        initial.setUnderline(font.underline);
        initial.setStrikeOut(font.strikeOut);
        fonts_->setCurrentFont(initial);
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
    QColor chosenColor() const { return color_; }

private:
    void showColor()
    {
        colorButton_->setStyleSheet(
            QStringLiteral("background: %1; border: 1px solid black;").arg(color_.name()));
    }

    QFontDialog* fonts_;
    QPushButton* colorButton_;
    QColor color_;
};

class SystemFontDialog : public FontDialog {
public:
    bool execute(QWidget* parent) override
    {
        FontAndColorDialog dialog(parent, font_);
        if (dialog.exec() != QDialog::Accepted) return false;
        const QFont chosen = dialog.chosenFont();
        font_.name = chosen.family();
        SetNoteFontSize(font_, chosen.pointSize() > 0 ? chosen.pointSize() : font_.size,
                        PixelsPerInch());
        font_.bold = chosen.bold();
        font_.italic = chosen.italic();
        font_.underline = chosen.underline();
        font_.strikeOut = chosen.strikeOut();
        font_.color = BgrFromColor(dialog.chosenColor());
        return true;
    }
};

}  // namespace

std::unique_ptr<FontDialog> MakeSystemFontDialog() { return std::make_unique<SystemFontDialog>(); }
