// SPDX-License-Identifier: MIT
#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <QShortcut>
#include <cstdint>
#include <optional>

#include "compose/picture/PreviewPicture.h"
#include "desktop/PixelsPerInch.h"
#include "persist/NoteFile.h"
#include "persist/SettingsFile.h"
#include "ui/Accessibility.h"
#include "ui/FolderAutomation.h"
#include "ui/FormLooks.h"
#include "ui/FramePosition.h"
#include "ui/KeepDateCurrent.h"
#include "ui/MailLinks.h"
#include "ui/NoteKeeper.h"
#include "ui/PictureAdvice.h"
#include "ui/SaveAndClose.h"
#include "ui/SettingsBinding.h"
#include "ui/StartArguments.h"
#include "ui_Unit1.h"
#include "util/Ownership.h"
#include "util/QuilletError.h"
#include "util/myapi.h"

namespace {

// Runs the main window, whose controls hold the working state that the commands read when they
// start. The constructor builds and connects the controls; the first show loads the note, then the
// settings, then the preview, and closing saves the note and settings. Buttons and menu entries go
// through Handler, so an error ends the command and appears in a box. Setting the wallpaper ends
// in close(), which leads to closeEvent and its saves. The flags settingsLoaded_, unattended_ and
// closingAnyway_ decide what may be written and whether a close can still be held back.
const QString UpdaterName = QStringLiteral("update");

std::uint32_t SecondsNow()
{
    // The cast keeps the low 32 bits; as an unsigned count of seconds it does not wrap before
    // 2106.
    return static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch());
}

}  // namespace

TForm1::TForm1(WindowSetup setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TForm1>()),
      OpenPictureDialog1(setup.pictureDialog ? std::move(setup.pictureDialog)
                                             : MakeSystemPictureDialog()),
      FontDialog1(setup.fontDialog ? std::move(setup.fontDialog) : MakeSystemFontDialog()),
      services_(setup.services ? std::move(setup.services) : MakeSystemServices()),
      programFile_(setup.programFile.isEmpty() ? ProgramFilePath() : setup.programFile),
      setupAppPath_(setup.appPath),
      arguments_(setup.arguments)
{
    InstallWindowAccessibility();
    ui->setupUi(this);
    move(287, 157);
    framePosition_ = new FramePosition(this, {WallSettings{}.left, WallSettings{}.top});

    // Coupling writes each position into its field. It comes before the line spacing is read
    // below, because position() takes its number from the coupled field.
    ui->UpDownX->setAssociate(ui->Edit1);
    ui->UpDownY->setAssociate(ui->Edit2);
    ui->LineUpDown->setAssociate(ui->Edit3);
    ApplyFormLooks(*ui, *this);
    ui->Memo1->showDesignText();
    ui->Memo1->setLineSpacing(ui->LineUpDown->position());
    // Connecting delivers no current value, so the line above sets the first spacing and this one
    // passes on the later changes.
    connect(ui->LineUpDown, &UpDown::positionChanged, ui->Memo1, &NoteBox::setLineSpacing);

    keepDateCurrent_ = new KeepDateCurrent(this, ui->suiPopupMenu1, ui->KeepDateCurrent1,
                                           *services_, FollowerProgram());
    AddMenuKey();
    ConnectHandlers();
    noteKeeper_ = new NoteKeeper(
        ui->Memo1, [this](const QString& failure) { services_->showError(this, failure); }, this);
    // The note is what the user came for: typing goes there first.
    ui->Memo1->setFocus();
}

// Defined here because the header only declares Ui::TForm1, and the unique_ptr needs the complete
// type to delete it.
TForm1::~TForm1() = default;

// Shift+F10 opens the menu as the Menu key does, at the focused control.
void TForm1::AddMenuKey()
{
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QWidget* focused = focusWidget();
        // mapTo() needs an ancestor of the widget as its target, hence the isAncestorOf() test.
        // Without a focused control the menu opens at the window's centre.
        const QPoint at = focused != nullptr && isAncestorOf(focused)
                              ? focused->mapTo(this, focused->rect().center())
                              : rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        // The handler is called directly with a point inside the focused control, so with the
        // focus in the note box the edit actions are added just as for a right click.
        contextMenuEvent(&event);
    });
}

// The return type is deduced, so this definition has to stay above ConnectHandlers(), which uses
// it.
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
    connect(ui->ChangeWall, &QPushButton::clicked, this, Handler(&TForm1::ChangeWallClick));
    connect(ui->OpenPcture, &QPushButton::clicked, this, Handler(&TForm1::OpenPctureClick));
    // clicked() comes from the user's click and not from setChecked(). Code that sets the box
    // itself must call OptionCheckClick() afterwards, as FormShow() and Option1Click() do.
    connect(ui->OptionCheck, &QCheckBox::clicked, this, Handler(&TForm1::OptionCheckClick));
    connect(ui->suiButton1, &QPushButton::clicked, this, Handler(&TForm1::suiButton1Click));
    connect(ui->FontChange, &QPushButton::clicked, this, Handler(&TForm1::FontChangeClick));
    connect(ui->SelectWallPath, &QPushButton::clicked, this, Handler(&TForm1::SelectWallPathClick));
    connect(ui->SuggestionButton, &QPushButton::clicked, this,
            Handler(&TForm1::SuggestionButtonClick));
    connect(ui->RecommendsButton, &QPushButton::clicked, this,
            Handler(&TForm1::RecommendsButtonClick));

    connect(ui->Option1, &QAction::triggered, this, Handler(&TForm1::Option1Click));
    connect(ui->SaveExit1, &QAction::triggered, this, Handler(&TForm1::SaveExit1Click));
    connect(ui->Minimize1, &QAction::triggered, this, Handler(&TForm1::Minimize1Click));
    connect(ui->About1, &QAction::triggered, this, Handler(&TForm1::About1Click));
    connect(ui->Close1, &QAction::triggered, this, Handler(&TForm1::Close1Click));
    connect(ui->KeepDateCurrent1, &QAction::triggered, this,
            Handler(&TForm1::KeepDateCurrent1Click));
}

// ---- Window events -------------------------------------------------------

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window gets a show event each time it is shown again, but start-up must run once, or it
    // would load the files over what was typed since. The flag is set before FormShow(), so a
    // start-up that failed is not repeated either.
    if (shown_) return;
    shown_ = true;
    RunShowingErrors([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // CloseAnyway() has already saved and collected the failures, so there is no second save and
    // no box here.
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
    // childAt() gives the innermost widget, which may be a child of the note box, so both tests
    // are needed. It gives null where no child lies under the point, and isAncestorOf() is then
    // false.
    if (target == ui->Memo1 || ui->Memo1->isAncestorOf(target)) AddNoteEditActions();
    ui->suiPopupMenu1->popup(event->globalPos());
    event->accept();
}

// A right click in the note box shows the window's menu with the note's edit
// actions (undo, cut, copy, paste, ...) above it, for this one showing.
void TForm1::AddNoteEditActions()
{
    QMenu* menu = ui->suiPopupMenu1;
    QMenu* edit = ui->Memo1->createStandardContextMenu();
    // value(0) is null for an empty menu; the insert calls then append.
    QAction* first = menu->actions().value(0);
    // The actions still belong to the edit menu. Deleting that menu later deletes them, which also
    // takes them out of this one.
    menu->insertActions(first, edit->actions());
    QAction* separator = menu->insertSeparator(first);
    // A chosen action runs after the menu hides, so they go once it has run.
    connect(
        menu, &QMenu::aboutToHide, edit,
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
    // The update program is looked for beside this program's file. If it is missing, not
    // executable or turned down by IsTrustedProgram(), start-up goes on without a message.
    if (updater.isFile() && updater.isExecutable() && IsTrustedProgram(updater.absoluteFilePath()))
        services_->startProgram(updater.absoluteFilePath(), {QStringLiteral("/SilentCheck")},
                                programDirectory);
}

void TForm1::FormShow()
{
    StartUpdater();
    ui->WallStype->setCurrentIndex(CenterDisplay);
    // Set before anything is loaded: the note's path and settingsPath() are built from it, and
    // while it is empty FormClose() and the other saves do nothing.
    AppPath = setupAppPath_.isEmpty() ? GetAppPath() : setupAppPath_;

    // The visibility rule holds whatever stops the start-up: without it every
    // control is shown, the mail buttons on top of the options.
    const auto visibilityRule = [this] {
        // With no picture chosen the options must be visible, because the button that opens one is
        // among them.
        if (picturePath().isEmpty()) ui->OptionCheck->setChecked(true);
        OptionCheckClick();
    };
    // Runs the rule if loading the note or the settings throws. A failed note load also skips
    // LoadIni(), so settingsLoaded_ stays false and the settings file is not written at the close.
    auto ruleOnError = qScopeGuard(visibilityRule);

    noteKeeper_->load(AppPath + NoteFileName);

    LoadIni();
    // From here the rule is called directly. An exception thrown inside the guard's destructor
    // would end the program, while one from a plain call reaches the error box.
    ruleOnError.dismiss();
    visibilityRule();
    // A stored picture that no longer exists is passed over without an error; its path stays in
    // the dialog.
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
    // If this throws, SaveIni() is not reached and closeEvent() asks the user.
    // SaveWhatCanBeSaved() is the variant that goes on to the settings.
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
        // Each save has its own CaughtError(), so a note that cannot be written does not keep the
        // settings from being saved. The list ends with zero, one or two texts, the note's first.
        if (const std::optional<QString> failure = CaughtError([this, save] { (this->*save)(); }))
            failures.append(*failure);
    }
    return failures;
}

QStringList TForm1::SaveNoteNow()
{
    if (AppPath.isEmpty()) return {};
    if (const std::optional<QString> failure = CaughtError([this] { SaveNoteText(); }))
        return {*failure};
    return {};
}

QStringList TForm1::CloseAnyway()
{
    // A window already closed saved its files on the way.
    if (!isVisible()) return {};
    QStringList said = SaveWhatCanBeSaved();
    if (!noteKeeper_->recoveryNotice().isEmpty()) said.append(noteKeeper_->recoveryNotice());
    // Must be set before close(), which calls closeEvent(): without it that would save again and
    // could stop at a question nobody answers.
    closingAnyway_ = true;
    close();
    return said;
}

QString TForm1::settingsPath() const { return SettingsPathFor(AppPath, programFile_); }

void TForm1::LoadIni()
{
    // The leading :: picks the free function; the plain name would find this member.
    ApplySettings(::LoadIni(settingsPath(), ReadSettings(), PixelsPerInch()));
    // Reached only when both reading and applying succeeded. If either throws, SaveIni() leaves
    // the file as it is.
    settingsLoaded_ = true;
}

void TForm1::SaveIni()
{
    if (settingsLoaded_) ::SaveIni(settingsPath(), ReadSettings());
}

// Collects the state from three kinds of places: the window itself, the bound controls, and the
// note box and picture dialog. ApplySettings() is its counterpart, so a setting added to one must
// be added to the other or it will not survive a restart.
WallSettings TForm1::ReadSettings() const
{
    WallSettings s;
    const QPoint place = framePosition_->position();
    s.top = place.y();
    s.left = place.x();
    s.maximized = isMaximized();
    ReadBoundControls(*this, s);
    s.font = ui->Memo1->noteFont();
    s.picturePath = OpenPictureDialog1->fileName();
    return s;
}

void TForm1::ApplySettings(const WallSettings& s)
{
    move(s.left, s.top);
    // Only the maximized bit changes; other window states, such as minimized, are kept.
    setWindowState(s.maximized ? (windowState() | Qt::WindowMaximized)
                               : (windowState() & ~Qt::WindowMaximized));
    WriteBoundControls(*this, s);
    ui->Memo1->setNoteFont(s.font);
    OpenPictureDialog1->setFileName(s.picturePath);
}

void TForm1::LoadPreview(const QString& path)
{
    // The picture is loaded before setPixmap() is called, so a load that throws leaves the
    // previous preview in place.
    ui->Image1->setPixmap(QPixmap::fromImage(
        WithPictureAdvice([&] { return LoadPreviewPicture(path, ui->Image1->size()); })));
}

// ---- Commands --------------------------------------------------------------

void TForm1::OptionCheckClick()
{
    const bool c = ui->OptionCheck->isChecked();
    for (QWidget* option :
         std::initializer_list<QWidget*>{ui->Label1, ui->Label2, ui->Label3, ui->Edit1, ui->Edit2,
                                         ui->Edit3, ui->UpDownX, ui->UpDownY, ui->LineUpDown,
                                         ui->FontChange, ui->WallStype, ui->OpenPcture, ui->Image1})
        option->setVisible(c);
    ui->RecommendsButton->setVisible(!c);
    ui->SuggestionButton->setVisible(!c);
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
        // Still empty means no picture was chosen: no wallpaper is set and the window stays open.
        if (picturePath().isEmpty()) return;
    }
    // The settings, the note's lines and the date are read here, at the moment of the command. An
    // exception from the run skips the close() below, so the window stays open; only a follower's
    // failure comes back as a return value.
    const std::optional<QString> followerFailure = RunSaveAndClose(
        {ReadSettings(), ui->Memo1->displayLines(), QDate::currentDate(), AppPath, unattended_},
        *services_, [this] { keepDateCurrent_->saved(); });
    // The wallpaper is set: a follower that could not be set up is told,
    // and the window closes all the same.
    if (followerFailure) services_->showError(this, *followerFailure);
    // The note and settings are saved on the way, in closeEvent(), which may still keep the window
    // open if that fails.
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
    FontDialog1->setFont(ui->Memo1->noteFont());
    if (!FontDialog1->execute(this)) return;
    ui->Memo1->setNoteFont(FontDialog1->font());
    // Accepting a font thus sets the wallpaper and closes the window; cancelling changes nothing.
    ChangeWallClick();
}

void TForm1::suiButton1Click() { close(); }

void TForm1::Close1Click() { close(); }

void TForm1::Option1Click()
{
    ui->OptionCheck->setChecked(true);
    OptionCheckClick();
}

void TForm1::SelectWallPathClick()
{
    OpenPctureClick();
    const QString path = picturePath();
    if (path.isEmpty()) return;
    // Keeps the folder with its final slash: in "/pics/a.jpg" the last slash is at 5, so the left
    // 6 characters, "/pics/", are taken. Without a slash the index is -1 and the text becomes
    // empty.
    ui->WallPath->setText(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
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
    // The steps are callbacks into this window; the free function of the same name decides which
    // of them run and when. Once the third has set unattended_, SaveNoteText() writes nothing,
    // even when a close follows.
    const FolderAutomationSteps steps{
        [this] { return ui->WallPath->text(); },
        [this] { SelectWallPathClick(); },
        [this] { unattended_ = true; },
        [this](const QString& folder) { ChangeWallRandom(folder); },
        [this] { SaveIni(); },
        [this] { services_->endProgram(); },
    };
    try {
        ::RunFolderAutomation(steps);
    } catch (...) {
        // A run that failed goes on interactively.
        unattended_ = false;
        // Passed on so that the RunShowingErrors() around the queued call in FormShow() shows it.
        // Resetting the flag first lets the note be saved again.
        throw;
    }
}

void TForm1::ChangeWallRandom(const QString& folder)
{
    const std::optional<QString> picture = FolderAutomationPicture(folder, SecondsNow());
    // Without a picture the wallpaper is left alone and no dialog opens.
    if (!picture) return;
    // Set first, so that ChangeWallClick() finds a path and does not ask for one. ReadSettings()
    // takes the path from this dialog too, so the random picture is also the one saved in the
    // settings.
    OpenPictureDialog1->setFileName(*picture);
    ChangeWallClick();
}
