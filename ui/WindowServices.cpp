// SPDX-License-Identifier: MIT
#include "ui/WindowServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include "desktop/SessionDesktop.h"
#include "desktop/ShowDesktop.h"

namespace {

const QString BoxTitle = QStringLiteral("Quillet");

class SystemServices : public WindowServices {
public:
    DesktopSteps& desktop() override { return desktop_; }

    void showDesktop(QWidget* window) override
    {
        if (!RequestShowDesktop()) window->showMinimized();
    }

    void openMailLink(const QString& link) override
    {
        QDesktopServices::openUrl(QUrl(link, QUrl::TolerantMode));
    }

    void startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override
    {
        QProcess::startDetached(program, arguments, workingDirectory);
    }

    void showMessage(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, BoxTitle, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void showError(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, BoxTitle, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool askCloseWithoutSaving(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, BoxTitle, text, QMessageBox::Ok, parent);
        QPushButton* closeAnyway =
            box.addButton(QStringLiteral("Close &without saving"), QMessageBox::DestructiveRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == closeAnyway;
    }

    void endProgram() override { QCoreApplication::quit(); }

    FollowerAutostart followerAutostart() override { return FollowerAutostart(); }

private:
    SessionDesktop desktop_;
};

}  // namespace

std::unique_ptr<WindowServices> MakeSystemServices() { return std::make_unique<SystemServices>(); }
