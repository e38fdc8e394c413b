// SPDX-License-Identifier: MIT
#include "ui/WindowServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include "desktop/SessionDesktop.h"
#include "desktop/ShowDesktop.h"

namespace {

// Carries out what the window asks of the desktop and the user: message boxes, mail links,
// starting programs and ending this one. MakeSystemServices hands the implementation out as a
// WindowServices, so callers depend on the interface alone. The box methods run modally and return
// once the user has answered. openMailLink and startProgram do not wait for the other program; a
// failed mail link is reported later through its callback.
const QString BoxTitle = QStringLiteral("Quillet");

// A message's words can be copied: an address to write to, a file's name.
void Selectable(QMessageBox& box)
{
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

class SystemServices : public WindowServices {
public:
    DesktopSteps& desktop() override { return desktop_; }

    void showDesktop(QWidget* window) override
    {
        // Minimizing this one window is the fallback when the request to show the desktop returns
        // false.
        if (!RequestShowDesktop()) window->showMinimized();
    }

    // The opener Qt would start, run here so its end is seen: it starts the
    // mail program and ends well, or finds none and ends with an error that
    // would otherwise only reach standard error.
    void openMailLink(const QString& link, std::function<void()> failed) override
    {
        // It has no parent and must outlive this call, so it deletes itself in one of the two
        // handlers below.
        auto* opener = new QProcess;
        opener->setProgram(QStringLiteral("xdg-open"));
        // Passed as one encoded argument, with no shell in between; a space in the link goes out
        // as %20.
        opener->setArguments({QUrl(link, QUrl::TolerantMode).toString(QUrl::FullyEncoded)});
        opener->setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(opener, &QProcess::finished, opener,
                         [opener, failed](int code, QProcess::ExitStatus status) {
                             if (code != 0 || status != QProcess::NormalExit) failed();
                             opener->deleteLater();
                         });
        QObject::connect(opener, &QProcess::errorOccurred, opener,
                         [opener, failed](QProcess::ProcessError error) {
                             // A program that never started sends no finished(), so that case is
                             // handled here. Other errors, such as a crash, are followed by
                             // finished(); handling them here as well would report the failure
                             // twice.
                             if (error != QProcess::FailedToStart) return;
                             failed();
                             opener->deleteLater();
                         });
        opener->start();
    }

    void startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override
    {
        QProcess::startDetached(program, arguments, workingDirectory);
    }

    void showMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, BoxTitle, text, QMessageBox::Ok, parent);
        Selectable(box);
        box.exec();
    }

    void showError(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, BoxTitle, text, QMessageBox::Ok, parent);
        Selectable(box);
        box.exec();
    }

    bool askCloseWithoutSaving(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, BoxTitle, text, QMessageBox::Ok, parent);
        QPushButton* closeAnyway =
            box.addButton(QStringLiteral("Close &without saving"), QMessageBox::DestructiveRole);
        // Enter, Escape and closing the box all count as OK, which keeps the window open. The note
        // is given up only by pressing the other button.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == closeAnyway;
    }

    // quit() has no effect before the event loop runs, so this must be called from within it.
    void endProgram() override { QCoreApplication::quit(); }

    FollowerAutostart followerAutostart() override { return FollowerAutostart(); }

private:
    SessionDesktop desktop_;
};

}  // namespace

std::unique_ptr<WindowServices> MakeSystemServices() { return std::make_unique<SystemServices>(); }
