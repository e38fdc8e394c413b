// SPDX-License-Identifier: MIT
#include "ui/FormLooks.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPalette>

#include "compose/note/NoteSheet.h"
#include "desktop/PixelsPerInch.h"
#include "ui/Looks.h"
#include "ui/Skin.h"
#include "ui_Unit1.h"

namespace {

QFont WindowFont(int points, bool bold = false)
{
    QFont font;
    // The families are tried in this order, and the first one installed is used.
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// `font`, made smaller when a stand-in face would not fit the text in `box`.
QFont FittingFont(QFont font, const QString& text, const QSize& box)
{
    // The font may be set in points, where its own pixelSize() is -1; QFontInfo gives the size
    // really used.
    int pixels = QFontInfo(font).pixelSize();
    // Tries one pixel less each time until the text fits, allowing 2 pixels over in height. A font
    // that fits at once is returned unchanged; at 6 pixels the loop ends whether or not it fits.
    while (pixels > 6) {
        const QFontMetrics metrics(font);
        if (metrics.horizontalAdvance(text) <= box.width() &&
            metrics.ascent() + metrics.descent() <= box.height() + 2)
            break;
        font.setPixelSize(--pixels);
    }
    return font;
}

// The note box's font before the settings are read.
NoteFont DesignNoteFont()
{
    NoteFont font;
    font.name = QStringLiteral("宋体");
    font.charset = 134;
    SetNoteFontSize(font, 9, PixelsPerInch());
    return font;
}

// The note box's yellow: the sheet's own colour under the box, so the box
// reads as part of the paper.
QColor SheetYellow(const QImage& sheet, const QPoint& at)
{
    // A point off the sheet, or an empty image, falls through to the fixed pale yellow.
    if (sheet.rect().contains(at)) return sheet.pixelColor(at);
    return QColor(255, 255, 160);
}

void SetTextColour(QWidget* control, const QColor& colour,
                   std::initializer_list<QPalette::ColorRole> roles = {QPalette::WindowText})
{
    // palette() gives a copy, so the change counts only once it is set back.
    QPalette p = control->palette();
    for (const QPalette::ColorRole role : roles) p.setColor(role, colour);
    control->setPalette(p);
}

}  // namespace

void ApplyFormLooks(Ui::TForm1& ui, QWidget& form)
{
    form.setFont(WindowFont(9));

    const QFont labelFont = WindowFont(9, true);
    for (QLabel* label : {ui.Label1, ui.Label2, ui.Label3}) {
        label->setFont(labelFont);
        SetTextColour(label, Qt::black);
    }

    QFont songti;
    songti.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                        QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    songti.setPointSize(9);
    songti.setUnderline(true);
    // Measured against the label's present size, so the form must already be laid out.
    ui.Label5->setFont(FittingFont(songti, ui.Label5->text(), ui.Label5->size()));
    SetTextColour(ui.Label5, Qt::white);

    const QImage sheet = NoteSheet();
    const Skin& skin = ui.suiSkinForm1->skin();
    ui.Image2->setPixmap(skin.noteSheet());
    // The sheet picture is fetched again at each redraw of the skin. With Image2 as context, the
    // connection ends when that label goes.
    QObject::connect(&skin, &Skin::redrawn, ui.Image2,
                     [&skin, image = ui.Image2] { image->setPixmap(skin.noteSheet()); });

    for (QLineEdit* field : {ui.Edit1, ui.Edit2, ui.Edit3, ui.WallPath}) ApplyDeepBlueLook(field);
    // Comes after ApplyDeepBlueLook(), whose 1 pixel border FitNumberField() counts on.
    for (UpDown* spin : {ui.UpDownX, ui.UpDownY, ui.LineUpDown})
        FitNumberField(spin->associate(), spin->minimum(), spin->maximum());
    for (QPushButton* button : {ui.suiButton1, ui.FontChange, ui.OpenPcture, ui.ChangeWall,
                                ui.SelectWallPath, ui.SuggestionButton, ui.RecommendsButton})
        ApplyProteinLook(button);

    ui.Memo1->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    // Turns the middle of the note box into sheet coordinates: a centre at 200,150 with the
    // picture at 40,30 samples the sheet at 160,120.
    const QColor yellow = SheetYellow(sheet, ui.Memo1->geometry().center() - ui.Image2->pos());
    QPalette paper = ui.Memo1->palette();
    paper.setColor(QPalette::Base, yellow);
    paper.setColor(QPalette::Window, yellow);
    ui.Memo1->setPalette(paper);
    ui.Memo1->setNoteFont(DesignNoteFont());

    ApplyProteinLook(ui.WallStype);
    // Must follow the look, since the font and the room for the text both depend on it.
    FitListEntries(ui.WallStype);

    ui.OptionCheck->setStyle(DeepBlue());
    // Its caption is drawn on the skin's pale sky: black whatever the
    // desktop's theme, whose dark variants make text light.
    SetTextColour(ui.OptionCheck, Qt::black,
                  {QPalette::WindowText, QPalette::ButtonText, QPalette::Text});

    // setStyle() does not take ownership, so the check box and the menu can share the one style
    // object.
    ui.suiPopupMenu1->setStyle(DeepBlue());
}
