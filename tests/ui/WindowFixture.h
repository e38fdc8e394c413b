// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "support/TestFiles.h"
#include "ui/FontDialog.h"
#include "ui/PictureDialog.h"
#include "ui/Unit1.h"
#include "ui/WindowServices.h"

// Everything the window asks of the system, written down instead of done.
struct ServiceLog {
    QList<int> desktopValues;
    QStringList wallpapers;
    QStringList mailLinks;
    bool noMailProgram = false;  // no mail link opens
    QStringList started;         // "program|arguments|working directory"
    QStringList messages;
    QStringList errors;
    QStringList closeOffers;          // error boxes that offered to close without saving
    bool closeWithoutSaving = false;  // the answer to them
    int showDesktop = 0;
    int endProgram = 0;
    QString configHome;  // where the follower's autostart entry goes
};

// Keeps a reference to the log, not a copy, so the test reads the calls after the window has taken
// ownership of the services. The log must outlive this object.
class RecordingDesktop : public DesktopSteps {
public:
    explicit RecordingDesktop(ServiceLog& log) : log_(log) {}
    void writeDesktopValues(int index) override { log_.desktopValues.append(index); }
    // The per-monitor pictures are dropped; tests compare the path alone.
    void setWallpaper(const QString& path, MonitorPictures) override
    {
        log_.wallpapers.append(path);
    }

private:
    ServiceLog& log_;
};

class RecordingServices : public WindowServices {
public:
    explicit RecordingServices(ServiceLog& log) : log_(log), desktop_(log) {}
    DesktopSteps& desktop() override { return desktop_; }
    void showDesktop(QWidget*) override { ++log_.showDesktop; }
    // The link is logged whether or not it opens. With noMailProgram set, `failed` runs before
    // this call returns, so a test sees its effect at once.
    void openMailLink(const QString& link, std::function<void()> failed) override
    {
        log_.mailLinks.append(link);
        if (log_.noMailProgram) failed();
    }
    // Starting "/x/app" with "--follow" and no directory logs "/x/app|--follow|", the last bar
    // staying for the empty directory.
    void startProgram(const QString& program, const QStringList& arguments,
                      const QString& dir) override
    {
        log_.started.append(program + QLatin1Char('|') + arguments.join(QLatin1Char(' ')) +
                            QLatin1Char('|') + dir);
    }
    void showMessage(QWidget*, const QString& text) override { log_.messages.append(text); }
    void showError(QWidget*, const QString& text) override { log_.errors.append(text); }
    bool askCloseWithoutSaving(QWidget*, const QString& text) override
    {
        log_.closeOffers.append(text);
        return log_.closeWithoutSaving;
    }
    void endProgram() override { ++log_.endProgram; }
    // The real class rather than a recorder: entries become files under configHome, where tests
    // look for them.
    FollowerAutostart followerAutostart() override { return FollowerAutostart(log_.configHome); }

private:
    ServiceLog& log_;
    RecordingDesktop desktop_;
};

// Answers like a user would: a file name, or cancel when `answer` is empty.
class ScriptedPictureDialog : public PictureDialog {
public:
    // No value means cancel and leaves fileName_ alone; an empty string is still a confirmed
    // answer.
    std::optional<QString> answer;
    int runs = 0;
    bool execute(QWidget*) override
    {
        ++runs;
        if (!answer) return false;
        fileName_ = *answer;
        return true;
    }
};

class ScriptedFontDialog : public FontDialog {
public:
    std::optional<NoteFont> answer;
    NoteFont presetSeen;
    int runs = 0;
    bool execute(QWidget*) override
    {
        ++runs;
        // Copied before the answer overwrites font_, so a test can check what the window had
        // preset.
        presetSeen = font_;
        if (!answer) return false;
        font_ = *answer;
        return true;
    }
};

// A window living in a scratch program directory, with recording seams.
class WindowTest : public ::testing::Test {
protected:
    // Pins the default locale before a window exists, so text formatted with it does not vary with
    // the machine's settings.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    QString appPath() const { return dir.path() + QLatin1Char('/'); }
    QString programFile() const { return dir.file(QStringLiteral("quillet")); }
    QString iniPath() const { return dir.file(QStringLiteral("quillet.INI")); }
    QString notePath() const { return dir.file(QStringLiteral("project.txt")); }
    QString outputPath() const { return dir.file(QStringLiteral("OutTest.BMP")); }

    // Makes the window; `show` runs the start-up sequence.
    TForm1& MakeWindow(QStringList arguments = {}, bool show = true)
    {
        WindowSetup setup;
        setup.programFile = programFile();
        setup.appPath = appPath();
        setup.arguments = std::move(arguments);
        // Filled in just when empty, so a test may set its own; after `log = {}` the next window
        // gets the scratch folder again.
        if (log.configHome.isEmpty()) log.configHome = dir.file(QStringLiteral("config"));
        setup.services = std::make_unique<RecordingServices>(log);
        auto pictures = std::make_unique<ScriptedPictureDialog>();
        // Ownership moves into the window, so this plain pointer is good until the next MakeWindow
        // replaces that window.
        pictureDialog = pictures.get();
        setup.pictureDialog = std::move(pictures);
        auto fonts = std::make_unique<ScriptedFontDialog>();
        fontDialog = fonts.get();
        setup.fontDialog = std::move(fonts);
        // The new window is built before the old one is destroyed, and references returned by
        // earlier calls dangle from here on.
        window = std::make_unique<TForm1>(std::move(setup));
        if (show) window->show();
        return *window;
    }

    // Takes lines ending in "\n" and stores them with "\r\n"; text that already has "\r\n" would
    // end up with a doubled "\r".
    void WriteSettings(const QString& lines)
    {
        QString text = lines;
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        WriteAll(iniPath(), text.toUtf8());
    }

    // Members are destroyed in reverse order, so the window goes first, while the log its services
    // refer to and the directory still exist. Keep `window` last.
    ScratchDir dir;
    ServiceLog log;
    ScriptedPictureDialog* pictureDialog = nullptr;
    ScriptedFontDialog* fontDialog = nullptr;
    std::unique_ptr<TForm1> window;
};
