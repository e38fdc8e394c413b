// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "persist/WallSettings.h"
#include "ui/FontDialog.h"
#include "ui/PictureDialog.h"
#include "ui/WindowServices.h"

class KeepDateCurrent;
class NoteKeeper;
class FramePosition;
namespace Ui {
class TForm1;
}

// What the window is started with. Empty or null members take the real
// program's values; tests fill them to run in a scratch directory without
// touching the desktop.
struct WindowSetup {
    QString programFile;    // the program file's full path
    QString appPath;        // where the note, settings and wallpaper live, ending with "/"
    QStringList arguments;  // command-line arguments after the program name
    std::unique_ptr<WindowServices> services;
    std::unique_ptr<PictureDialog> pictureDialog;
    std::unique_ptr<FontDialog> fontDialog;
};

// The main window: a frameless window shaped like a gilded picture frame,
// drawn in its form file (Unit1.ui), whose controls carry the program's
// names. Its controls hold the working state; its handlers are the program's
// commands, which run as SaveAndClose and FolderAutomation say.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(WindowSetup setup = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up and close.
    void FormShow();
    void FormClose();
    void LoadIni();
    void SaveIni();

    // For an end that cannot wait for the user (a quit request, a
    // termination signal, the session ending): saves the note and the
    // settings, each as far as it can, and closes even when a save failed.
    // Returns what the user must still be told: the texts of the failures,
    // and where typed text was kept when the note could not be loaded.
    QStringList CloseAnyway();
    // The same saves without the close, for the session manager's request
    // to save before the session ends.
    QStringList SaveWhatCanBeSaved();
    // The note alone, for an end that leaves no time for more (the display
    // connection broke); returns the failure's text, if any.
    QStringList SaveNoteNow();

    // Commands.
    void ChangeWallClick();
    void OpenPctureClick();
    void OptionCheckClick();
    void SaveExit1Click();
    void FontChangeClick();
    void suiButton1Click();
    void Close1Click();
    void Option1Click();
    void SelectWallPathClick();
    void Minimize1Click();
    void About1Click();
    void SuggestionButtonClick();
    void RecommendsButtonClick();

    // The unattended run of a start with "change".
    void RunFolderAutomation();
    void ChangeWallRandom(const QString& folder);

    // The working state as the controls hold it, and the other way round.
    WallSettings ReadSettings() const;
    void ApplySettings(const WallSettings& settings);

    const QString& appPath() const { return AppPath; }
    QString settingsPath() const;
    const QString& picturePath() const { return OpenPictureDialog1->fileName(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ConnectHandlers();
    void AddMenuKey();
    void AddNoteEditActions();
    void StartUpdater();
    void LoadPreview(const QString& path);
    void SaveNoteText();
    // "Keep Date Current": turns the follower on (its autostart entry, and
    // it starts now) or off (the entry goes, and the follower with it).
    void KeepDateCurrent1Click();
    QString FollowerProgram() const;

    // Runs one step the way the message loop runs a handler: an error ends
    // it and is shown in the error box. Returns whether it ran to its end.
    template <typename Step>
    bool RunShowingErrors(Step&& step);
    auto Handler(void (TForm1::*handler)());

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<PictureDialog> OpenPictureDialog1;
    std::unique_ptr<FontDialog> FontDialog1;
    std::unique_ptr<WindowServices> services_;
    QString programFile_;
    QString setupAppPath_;
    QStringList arguments_;
    FramePosition* framePosition_;
    QString AppPath;
    bool shown_ = false;
    NoteKeeper* noteKeeper_ = nullptr;
    KeepDateCurrent* keepDateCurrent_ = nullptr;
    // False until the settings file was read, so a start-up that stopped
    // before it does not write the design values over the user's settings.
    bool settingsLoaded_ = false;
    // True while the folder automation runs: it writes the settings only.
    bool unattended_ = false;
    // True once CloseAnyway() has saved what it could.
    bool closingAnyway_ = false;
};
