// SPDX-License-Identifier: MIT
#include "ui/Unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QWindow>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

#include "compose/ComposeWallpaper.h"
#include "compose/note/NoteFontDrawing.h"
#include "compose/note/NoteSheet.h"
#include "compose/picture/PictureFile.h"
#include "compose/picture/PreviewPicture.h"
#include "desktop/PixelsPerInch.h"
#include "desktop/SaveWallpaper.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "ui/Accessibility.h"
#include "ui/FramePosition.h"
#include "ui/KeepDateCurrent.h"
#include "ui/Looks.h"
#include "ui/MailLinks.h"
#include "ui/NoteBox.h"
#include "ui/NoteKeeper.h"
#include "ui/PictureAdvice.h"
#include "ui/SaveWait.h"
#include "ui/Skin.h"
#include "ui/StartArguments.h"
#include "ui/UpDown.h"
#include "util/FolderPictures.h"
#include "util/Ownership.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

const QString UpdaterName = QStringLiteral("update");

QFont WindowFont(int points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// `font`, made smaller when a stand-in face would not fit the text in `box`.
QFont FittingFont(QFont font, const QString& text, const QSize& box)
{
    int pixels = QFontInfo(font).pixelSize();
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

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QRect& place,
                        const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setFocusPolicy(Qt::TabFocus);
    // Enter on a focused button presses it, as Space does.
    button->setAutoDefault(true);
    button->setContextMenuPolicy(Qt::NoContextMenu);
    ApplyProteinLook(button);
    return button;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QRect& place)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    field->setContextMenuPolicy(Qt::NoContextMenu);
    ApplyDeepBlueLook(field);
    return field;
}

UpDown* MakeUpDown(QWidget* parent, const char* name, const QRect& place, QLineEdit* field, int max,
                   int position)
{
    auto* spin = new UpDown(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setGeometry(place);
    spin->setAssociate(field);
    spin->setRange(0, max);
    spin->setPosition(position);
    FitNumberField(field, 0, max);
    return spin;
}

// The note box's yellow: the sheet's own colour under the box, so the box
// reads as part of the paper.
QColor SheetYellow(const QImage& sheet, const QPoint& at)
{
    if (sheet.rect().contains(at)) return sheet.pixelColor(at);
    return QColor(255, 255, 160);
}

}  // namespace

TForm1::TForm1(WindowSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      OpenPictureDialog1(setup.pictureDialog ? std::move(setup.pictureDialog)
                                             : MakeSystemPictureDialog()),
      FontDialog1(setup.fontDialog ? std::move(setup.fontDialog) : MakeSystemFontDialog()),
      services_(setup.services ? std::move(setup.services) : MakeSystemServices()),
      programFile_(setup.programFile.isEmpty() ? ProgramFilePath() : setup.programFile),
      setupAppPath_(setup.appPath),
      arguments_(setup.arguments)
{
    InstallWindowAccessibility();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillet"));
    setFont(WindowFont(9));
    setToolTip(QStringLiteral("Right click here for menu..."));
    setFixedSize(SkinWidth, SkinHeight);
    move(287, 157);

    skin_ = new Skin(this);
    framePosition_ = new FramePosition(this, {WallSettings{}.left, WallSettings{}.top});

    CreateControls();
    CreatePopupMenu();
    DescribeControls();
    ConnectHandlers();
    noteKeeper_ = new NoteKeeper(
        Memo1, [this](const QString& failure) { services_->showError(this, failure); }, this);
    // The note is what the user came for: typing goes there first.
    Memo1->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls()
{
    // Pictures and labels first, in their stacking order; every other
    // control is raised above them afterwards.
    suiSkinForm1 = MakeLabel(this, "suiSkinForm1", {0, 0, SkinWidth, SkinHeight}, QString());
    suiSkinForm1->setPixmap(skin_->picture());

    Image1 = MakeLabel(this, "Image1", {88, 128, 361, 281}, QString());
    Image1->setScaledContents(true);

    const QFont labelFont = WindowFont(9, true);
    Label1 = MakeLabel(this, "Label1", {197, 197, 23, 14}, QStringLiteral("Top"));
    Label2 = MakeLabel(this, "Label2", {197, 173, 25, 14}, QStringLiteral("Left"));
    Label3 = MakeLabel(this, "Label3", {186, 220, 36, 14}, QStringLiteral("Space"));
    for (QLabel* label : {Label1, Label2, Label3}) {
        label->setFont(labelFont);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(p);
    }

    Label5 = MakeLabel(this, "Label5", {20, 19, 114, 12}, QStringLiteral("Brimble on Desktop"));
    QFont songti;
    songti.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                        QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    songti.setPointSize(9);
    songti.setUnderline(true);
    Label5->setFont(FittingFont(songti, Label5->text(), Label5->size()));
    QPalette white = Label5->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label5->setPalette(white);

    const QImage sheet = NoteSheet();
    Image2 = MakeLabel(this, "Image2", {280, 168, 151, 179}, QString());
    Image2->setPixmap(skin_->noteSheet());
    connect(skin_, &Skin::redrawn, this, [this] {
        suiSkinForm1->setPixmap(skin_->picture());
        Image2->setPixmap(skin_->noteSheet());
    });

    // Windowed controls, bottom to top.
    Edit1 = MakeField(this, "Edit1", {225, 171, 33, 19});
    Edit2 = MakeField(this, "Edit2", {225, 195, 33, 19});
    Edit3 = MakeField(this, "Edit3", {225, 219, 33, 19});
    UpDownX = MakeUpDown(this, "UpDownX", {258, 171, 15, 19}, Edit1, NoteXMax, 800);
    UpDownY = MakeUpDown(this, "UpDownY", {258, 195, 15, 19}, Edit2, NoteYMax, 100);
    LineUpDown = MakeUpDown(this, "LineUpDown", {258, 219, 15, 19}, Edit3, SpacingMax, 0);

    suiButton1 = MakeButton(this, "suiButton1", {360, 352, 72, 24}, QStringLiteral("&Close"));
    suiButton1->setToolTip(QStringLiteral("Close with no save"));
    FontChange = MakeButton(this, "FontChange", {224, 248, 48, 24}, QStringLiteral("Font"));

    Memo1 = new NoteBox(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(288, 197, 137, 116);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->viewport()->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setToolTip(QStringLiteral("Edit note in here ..."));
    {
        const QColor yellow = SheetYellow(sheet, Memo1->geometry().center() - Image2->pos());
        QPalette p = Memo1->palette();
        p.setColor(QPalette::Base, yellow);
        p.setColor(QPalette::Window, yellow);
        Memo1->setPalette(p);
        Memo1->setNoteFont(DesignNoteFont());
        Memo1->showDesignText();
        Memo1->setLineSpacing(LineUpDown->position());
        connect(LineUpDown, &UpDown::positionChanged, Memo1, &NoteBox::setLineSpacing);
    }

    OpenPcture =
        MakeButton(this, "OpenPcture", {160, 280, 113, 24}, QStringLiteral("Select Wallpaper"));
    ChangeWall = MakeButton(this, "ChangeWall", {280, 352, 73, 24}, QStringLiteral("&Save&&Close"));
    ChangeWall->setToolTip(QStringLiteral("Save the note -> Update desktop wallpaper -> Close"));

    WallStype = new QComboBox(this);
    WallStype->setObjectName(QStringLiteral("WallStype"));
    WallStype->setGeometry(160, 312, 113, 22);
    WallStype->addItems({QStringLiteral("Center Display"), QStringLiteral("Tile Display"),
                         QStringLiteral("Stretch Display"), QStringLiteral("Full Screen Display")});
    WallStype->setCurrentIndex(-1);
    WallStype->setContextMenuPolicy(Qt::NoContextMenu);
    ApplyProteinLook(WallStype);
    FitListEntries(WallStype);

    SelectWallPath =
        MakeButton(this, "SelectWallPath", {320, 440, 80, 17}, QStringLiteral("选择壁纸目录"));
    SelectWallPath->hide();
    WallPath = MakeField(this, "WallPath", {56, 440, 257, 19});
    WallPath->hide();

    OptionCheck = new QCheckBox(QStringLiteral("Option"), this);
    OptionCheck->setObjectName(QStringLiteral("OptionCheck"));
    OptionCheck->setGeometry(286, 148, 58, 20);
    OptionCheck->setStyle(DeepBlue());
    // Its caption is drawn on the skin's pale sky: black whatever the
    // desktop's theme, whose dark variants make text light.
    {
        QPalette p = OptionCheck->palette();
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(role, Qt::black);
        OptionCheck->setPalette(p);
    }
    OptionCheck->setFocusPolicy(Qt::TabFocus);
    OptionCheck->setContextMenuPolicy(Qt::NoContextMenu);

    SuggestionButton = MakeButton(this, "SuggestionButton", {112, 352, 137, 24},
                                  QStringLiteral("Suggestion && &Feedback"));
    RecommendsButton = MakeButton(this, "RecommendsButton", {112, 320, 137, 24},
                                  QStringLiteral("&Recommends to the friend"));

    // Windowed controls always lie above the pictures and labels, in the
    // order of the list: the fields first because the spin buttons were
    // made after them but sit beside them.
    for (QWidget* control : std::initializer_list<QWidget*>{
             UpDownX, UpDownY, LineUpDown, suiButton1, FontChange, Memo1, OpenPcture, ChangeWall,
             WallStype, Edit1, Edit2, Edit3, SelectWallPath, WallPath, OptionCheck,
             SuggestionButton, RecommendsButton})
        control->raise();
}

void TForm1::DescribeControls()
{
    const auto describe = [](QWidget* control, const QString& name, const QString& description) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    };
    describe(suiSkinForm1, QStringLiteral("Frame"),
             QStringLiteral("Drag the frame to move the window; right click for the menu"));
    describe(Image1, QStringLiteral("Picture preview"), QStringLiteral("The wallpaper picture"));
    describe(Image2, QStringLiteral("Note sheet"),
             QStringLiteral("The sheet the note is written on"));
    describe(Memo1, QStringLiteral("Note"),
             QStringLiteral("The note written into the wallpaper; Ctrl+Tab types a tab"));
    describe(Edit1, QStringLiteral("Left"),
             QStringLiteral("Left edge of the note sheet on the wallpaper, 0 to 1024 pixels"));
    describe(Edit2, QStringLiteral("Top"),
             QStringLiteral("Top edge of the note sheet on the wallpaper, 0 to 768 pixels"));
    describe(Edit3, QStringLiteral("Space"),
             QStringLiteral("Extra pixels between the note's lines, 0 to 50"));
    describe(UpDownX, QStringLiteral("Left up or down"),
             QStringLiteral("Moves the note sheet one pixel right or left"));
    describe(UpDownY, QStringLiteral("Top up or down"),
             QStringLiteral("Moves the note sheet one pixel down or up"));
    describe(LineUpDown, QStringLiteral("Space up or down"),
             QStringLiteral("Widens or narrows the line spacing by one pixel"));
    describe(WallStype, QStringLiteral("Display style"),
             QStringLiteral("How the desktop shows the wallpaper"));
    describe(WallPath, QStringLiteral("Wallpaper folder"),
             QStringLiteral("The folder a random wallpaper is taken from"));
    describe(OptionCheck, QStringLiteral("Option"),
             QStringLiteral("Shows the note's position, spacing and font, the picture and the "
                            "display style"));
    describe(suiButton1, QStringLiteral("Close"), suiButton1->toolTip());
    describe(ChangeWall, QStringLiteral("Save & Close"), ChangeWall->toolTip());
    describe(FontChange, QStringLiteral("Font"),
             QStringLiteral("Chooses the note's font, then saves and closes"));
    describe(OpenPcture, QStringLiteral("Select Wallpaper"),
             QStringLiteral("Chooses the wallpaper picture"));
    describe(SelectWallPath, QStringLiteral("Select wallpaper folder"),
             QStringLiteral("Chooses the folder a random wallpaper is taken from"));
    describe(SuggestionButton, QStringLiteral("Suggestion & Feedback"),
             QStringLiteral("Writes a feedback mail"));
    describe(RecommendsButton, QStringLiteral("Recommends to the friend"),
             QStringLiteral("Writes a mail recommending the program"));
    Label2->setBuddy(Edit1);
    Label1->setBuddy(Edit2);
    Label3->setBuddy(Edit3);

    // Tab follows what the eye reads: the options' column on the left top
    // to bottom, then the check box and the note on the right, then the
    // buttons along the bottom from left to right.
    const QList<QWidget*> order{
        Edit1,      Edit2,       Edit3,    FontChange,       OpenPcture,
        WallStype,  OptionCheck, Memo1,    RecommendsButton, SuggestionButton,
        ChangeWall, suiButton1,  WallPath, SelectWallPath};
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::CreatePopupMenu()
{
    suiPopupMenu1 = new QMenu(this);
    suiPopupMenu1->setObjectName(QStringLiteral("suiPopupMenu1"));
    suiPopupMenu1->setStyle(DeepBlue());
    const auto item = [this](const char* name, const QString& caption, bool shown) {
        QAction* action = suiPopupMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setVisible(shown);
        return action;
    };
    Option1 = item("Option1", QStringLiteral("&Option..."), true);
    SaveExit1 = item("SaveExit1", QStringLiteral("&Save && Close"), true);
    RandomWallPaper1 = item("RandomWallPaper1", QStringLiteral("Random WallPaper"), false);
    SelectWallPaper1 = item("SelectWallPaper1", QStringLiteral("Select WallPaper..."), true);
    KeepDateCurrent1 = item("KeepDateCurrent1", QStringLiteral("Keep Date Current"), true);
    keepDateCurrent_ =
        new KeepDateCurrent(this, suiPopupMenu1, KeepDateCurrent1, *services_, FollowerProgram());
    N1 = suiPopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Minimize1 = item("Minimize1", QStringLiteral("&Minimize"), true);
    About1 = item("About1", QStringLiteral("&Help..."), false);
    Close1 = item("Close1", QStringLiteral("&Close no save"), true);

    // Shift+F10 opens the menu as the Menu key does, at the focused control.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QWidget* focused = focusWidget();
        const QPoint at = focused != nullptr && isAncestorOf(focused)
                              ? focused->mapTo(this, focused->rect().center())
                              : rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        contextMenuEvent(&event);
    });
}

auto TForm1::Handler(void (TForm1::*handler)())
{
    return [this, handler] { RunShowingErrors([this, handler] { (this->*handler)(); }); };
}

template <typename Step>
bool TForm1::RunShowingErrors(Step&& step)
{
    const auto error = CaughtError(std::forward<Step>(step));
    if (error) services_->showError(this, *error);
    return !error;
}

void TForm1::ConnectHandlers()
{
    connect(ChangeWall, &QPushButton::clicked, this, Handler(&TForm1::ChangeWallClick));
    connect(OpenPcture, &QPushButton::clicked, this, Handler(&TForm1::OpenPctureClick));
    connect(OptionCheck, &QCheckBox::clicked, this, Handler(&TForm1::OptionCheckClick));
    connect(suiButton1, &QPushButton::clicked, this, Handler(&TForm1::suiButton1Click));
    connect(FontChange, &QPushButton::clicked, this, Handler(&TForm1::FontChangeClick));
    connect(SelectWallPath, &QPushButton::clicked, this, Handler(&TForm1::SelectWallPathClick));
    connect(SuggestionButton, &QPushButton::clicked, this, Handler(&TForm1::SuggestionButtonClick));
    connect(RecommendsButton, &QPushButton::clicked, this, Handler(&TForm1::RecommendsButtonClick));

    connect(Option1, &QAction::triggered, this, Handler(&TForm1::Option1Click));
    connect(SaveExit1, &QAction::triggered, this, Handler(&TForm1::SaveExit1Click));
    connect(Minimize1, &QAction::triggered, this, Handler(&TForm1::Minimize1Click));
    connect(About1, &QAction::triggered, this, Handler(&TForm1::About1Click));
    connect(Close1, &QAction::triggered, this, Handler(&TForm1::Close1Click));
    connect(KeepDateCurrent1, &QAction::triggered, this, Handler(&TForm1::KeepDateCurrent1Click));
}

// ---- Window events -------------------------------------------------------

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    RunShowingErrors([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (closingAnyway_) {
        event->accept();
        return;
    }
    // The window closes when both files were saved; after an error it stays
    // open with the note, so nothing typed is lost, unless the user chooses
    // to close without saving.
    const std::optional<QString> failure = CaughtError([this] { FormClose(); });
    if (!failure && !noteKeeper_->recoveryNotice().isEmpty())
        services_->showMessage(this, noteKeeper_->recoveryNotice());
    // An end that came while the box was open closes all the same.
    if (!failure || services_->askCloseWithoutSaving(this, *failure) || closingAnyway_)
        event->accept();
    else
        event->ignore();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    const QWidget* target = childAt(event->pos());
    if (target == Memo1 || Memo1->isAncestorOf(target)) AddNoteEditActions();
    suiPopupMenu1->popup(event->globalPos());
    event->accept();
}

// A right click in the note box shows the window's menu with the note's edit
// actions (undo, cut, copy, paste, ...) above it, for this one showing.
void TForm1::AddNoteEditActions()
{
    QMenu* edit = Memo1->createStandardContextMenu();
    QAction* first = suiPopupMenu1->actions().value(0);
    suiPopupMenu1->insertActions(first, edit->actions());
    QAction* separator = suiPopupMenu1->insertSeparator(first);
    // A chosen action runs after the menu hides, so they go once it has run.
    connect(
        suiPopupMenu1, &QMenu::aboutToHide, edit,
        [edit, separator] {
            QMetaObject::invokeMethod(
                edit,
                [edit, separator] {
                    delete separator;
                    delete edit;
                },
                Qt::QueuedConnection);
        },
        Qt::SingleShotConnection);
}

// ---- Start-up and close ----------------------------------------------------

void TForm1::StartUpdater()
{
    const QString programDirectory = QFileInfo(programFile_).absolutePath();
    const QFileInfo updater(programDirectory + QLatin1Char('/') + UpdaterName);
    if (updater.isFile() && updater.isExecutable() && IsTrustedProgram(updater.absoluteFilePath()))
        services_->startProgram(updater.absoluteFilePath(), {QStringLiteral("/SilentCheck")},
                                programDirectory);
}

void TForm1::FormShow()
{
    StartUpdater();
    WallStype->setCurrentIndex(CenterDisplay);
    AppPath = setupAppPath_.isEmpty() ? GetAppPath() : setupAppPath_;

    // The visibility rule holds whatever stops the start-up: without it every
    // control is shown, the mail buttons on top of the options.
    const auto visibilityRule = [this] {
        if (picturePath().isEmpty()) OptionCheck->setChecked(true);
        OptionCheckClick();
    };
    auto ruleOnError = qScopeGuard(visibilityRule);

    noteKeeper_->load(AppPath + NoteFileName);

    LoadIni();
    ruleOnError.dismiss();
    visibilityRule();
    if (!picturePath().isEmpty() && QFileInfo(picturePath()).isFile()) LoadPreview(picturePath());

    // The automation ends the program, so it runs once the message loop
    // has started.
    if (AsksForFolderAutomation(arguments_))
        QMetaObject::invokeMethod(
            this, [this] { RunShowingErrors([this] { RunFolderAutomation(); }); },
            Qt::QueuedConnection);
}

void TForm1::FormClose()
{
    // Before start-up set the program directory nothing was loaded, so there
    // is nothing of the user's to save.
    if (AppPath.isEmpty()) return;
    SaveNoteText();
    SaveIni();
}

void TForm1::SaveNoteText()
{
    if (!unattended_) noteKeeper_->save();
}

QStringList TForm1::SaveWhatCanBeSaved()
{
    QStringList failures;
    if (AppPath.isEmpty()) return failures;
    for (const auto save : {&TForm1::SaveNoteText, &TForm1::SaveIni}) {
        if (const std::optional<QString> failure = CaughtError([this, save] { (this->*save)(); }))
            failures.append(*failure);
    }
    return failures;
}

QStringList TForm1::CloseAnyway()
{
    // A window already closed saved its files on the way.
    if (!isVisible()) return {};
    QStringList said = SaveWhatCanBeSaved();
    if (!noteKeeper_->recoveryNotice().isEmpty()) said.append(noteKeeper_->recoveryNotice());
    closingAnyway_ = true;
    close();
    return said;
}

QString TForm1::settingsPath() const { return SettingsPathFor(AppPath, programFile_); }

void TForm1::LoadIni()
{
    ApplySettings(::LoadIni(settingsPath(), ReadSettings(), PixelsPerInch()));
    settingsLoaded_ = true;
}

void TForm1::SaveIni()
{
    if (settingsLoaded_) ::SaveIni(settingsPath(), ReadSettings());
}

WallSettings TForm1::ReadSettings() const
{
    WallSettings s;
    const QPoint place = framePosition_->position();
    s.top = place.y();
    s.left = place.x();
    s.maximized = isMaximized();
    s.noteX = UpDownX->position();
    s.noteY = UpDownY->position();
    s.spacing = LineUpDown->position();
    s.styleIndex = WallStype->currentIndex();
    s.font = Memo1->noteFont();
    s.picturePath = OpenPictureDialog1->fileName();
    s.wallFolder = WallPath->text();
    return s;
}

void TForm1::ApplySettings(const WallSettings& s)
{
    move(s.left, s.top);
    setWindowState(s.maximized ? (windowState() | Qt::WindowMaximized)
                               : (windowState() & ~Qt::WindowMaximized));
    UpDownX->setPosition(s.noteX);
    UpDownY->setPosition(s.noteY);
    LineUpDown->setPosition(s.spacing);
    WallStype->setCurrentIndex(s.styleIndex >= 0 && s.styleIndex < WallStype->count() ? s.styleIndex
                                                                                      : -1);
    Memo1->setNoteFont(s.font);
    OpenPictureDialog1->setFileName(s.picturePath);
    WallPath->setText(s.wallFolder);
}

void TForm1::LoadPreview(const QString& path)
{
    Image1->setPixmap(QPixmap::fromImage(
        WithPictureAdvice([&] { return LoadPreviewPicture(path, Image1->size()); })));
}

// ---- Commands --------------------------------------------------------------

void TForm1::OptionCheckClick()
{
    const bool c = OptionCheck->isChecked();
    for (QWidget* option : std::initializer_list<QWidget*>{
             Label1, Label2, Label3, Edit1, Edit2, Edit3, UpDownX, UpDownY, LineUpDown, FontChange,
             WallStype, OpenPcture, Image1})
        option->setVisible(c);
    RecommendsButton->setVisible(!c);
    SuggestionButton->setVisible(!c);
}

void TForm1::OpenPctureClick()
{
    if (!OpenPictureDialog1->execute(this)) return;
    LoadPreview(OpenPictureDialog1->fileName());
}

void TForm1::ChangeWallClick()
{
    if (picturePath().isEmpty()) {
        OpenPctureClick();
        if (picturePath().isEmpty()) return;
    }
    const WallSettings settings = ReadSettings();
    const CompositionInputs inputs =
        CompositionInputsFrom(settings, Memo1->displayLines(), QDate::currentDate(),
                              OutputPathFor(AppPath), PixelsPerInch());
    WithPictureAdvice([&] {
        const SaveWait paintedWhileWaiting;
        SaveWallpaper(inputs, settings.styleIndex, &services_->desktop(),
                      [&inputs](const CanvasSizes& sizes) {
                          return DrawnPictureCanvases(inputs.picturePath, sizes);
                      });
    });
    // Once the user has a note wallpaper, it keeps its date unless they
    // said no; the folder automation is a script's act, not a yes. The
    // wallpaper is set: a failure here is shown, and the window closes.
    if (!unattended_) RunShowingErrors([this] { keepDateCurrent_->saved(); });
    close();
}

void TForm1::KeepDateCurrent1Click() { keepDateCurrent_->clicked(); }

// quillet-render, installed and built beside the window's program.
QString TForm1::FollowerProgram() const
{
    return QFileInfo(programFile_).absolutePath() + QStringLiteral("/quillet-render");
}

void TForm1::SaveExit1Click() { ChangeWallClick(); }

void TForm1::FontChangeClick()
{
    FontDialog1->setFont(Memo1->noteFont());
    if (!FontDialog1->execute(this)) return;
    Memo1->setNoteFont(FontDialog1->font());
    ChangeWallClick();
}

void TForm1::suiButton1Click() { close(); }

void TForm1::Close1Click() { close(); }

void TForm1::Option1Click()
{
    OptionCheck->setChecked(true);
    OptionCheckClick();
}

void TForm1::SelectWallPathClick()
{
    OpenPctureClick();
    const QString path = picturePath();
    if (path.isEmpty()) return;
    WallPath->setText(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
}

void TForm1::Minimize1Click() { services_->showDesktop(this); }

void TForm1::About1Click() { services_->showMessage(this, QStringLiteral("Quillet 2.0")); }

void TForm1::SuggestionButtonClick()
{
    SendMail(*services_, this, FeedbackLink(), FeedbackFailure());
}

void TForm1::RecommendsButtonClick()
{
    SendMail(*services_, this, RecommendationLink(), RecommendationFailure());
}

// ---- Folder automation -----------------------------------------------------

void TForm1::RunFolderAutomation()
{
    if (WallPath->text().isEmpty()) SelectWallPathClick();
    if (WallPath->text().isEmpty()) return;
    // Nobody edited the note: the run writes the settings only, also when
    // its end closes the window. A run that fails goes on interactively.
    unattended_ = true;
    auto interactiveAgain = qScopeGuard([this] { unattended_ = false; });
    ChangeWallRandom(WallPath->text());
    SaveIni();
    interactiveAgain.dismiss();
    services_->endProgram();
}

void TForm1::ChangeWallRandom(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return;
    const QStringList candidates = FolderPictures(folder, PictureNameMasks());
    const auto seconds = static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
    OpenPictureDialog1->setFileName(
        JoinFolder(folder, PickFolderPicture(candidates, seconds, folder)));
    ChangeWallClick();
}
