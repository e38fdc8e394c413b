// SPDX-License-Identifier: MIT
#include "ui/KeepDateCurrent.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProcessEnvironment>
#include <utility>

#include "persist/FollowerLog.h"
#include "ui/WindowServices.h"

namespace {

// Along the bottom of the picture frame, clear of every control.
constexpr QRect FailureLinePlace(88, 412, 361, 16);

}  // namespace

KeepDateCurrent::KeepDateCurrent(QWidget* window, QMenu* menu, QAction* item,
                                 WindowServices& services, QString followerProgram)
    : QObject(window),
      window_(window),
      item_(item),
      services_(services),
      program_(std::move(followerProgram)),
      failureLine_(new QLabel(window))
{
    item_->setCheckable(true);
    // A disabled item tells why in its tooltip.
    menu->setToolTipsVisible(true);
    // The entry may come or go outside the window (the desktop's own
    // autostart settings); the menu shows it as it is when it opens.
    connect(menu, &QMenu::aboutToShow, this, &KeepDateCurrent::showState);
    showState();

    failureLine_->setObjectName(QStringLiteral("FollowerFailure"));
    failureLine_->setGeometry(FailureLinePlace);
    QPalette p = failureLine_->palette();
    p.setColor(QPalette::WindowText, QColor(150, 0, 0));
    failureLine_->setPalette(p);
    const QString failure = FollowerLog().lastFailure();
    failureLine_->setText(failure);
    // Cut to the line; the whole of it on hovering.
    failureLine_->setToolTip(failure);
    failureLine_->setAccessibleName(QStringLiteral("Keep Date Current"));
    failureLine_->setVisible(!failure.isEmpty());
    failureLine_->raise();
}

void KeepDateCurrent::showState()
{
    const QString distrust = FollowerDistrust(program_);
    item_->setEnabled(distrust.isEmpty());
    item_->setToolTip(distrust.isEmpty() ? item_->text() : distrust);
    item_->setChecked(distrust.isEmpty() && services_.followerAutostart().on());
}

void KeepDateCurrent::clicked()
{
    if (item_->isChecked())
        turnOn();
    else
        services_.followerAutostart().turnOff();
}

void KeepDateCurrent::saved()
{
    if (services_.followerAutostart().refused() || !FollowerDistrust(program_).isEmpty()) return;
    turnOn();
}

void KeepDateCurrent::turnOn()
{
    RequireTrustedFollower(program_);
    const bool wasOn = services_.followerAutostart().on();
    services_.followerAutostart().turnOn(program_);
    services_.startProgram(program_, {QStringLiteral("--follow")}, QString());
    if (wasOn) return;
    const QString hint = FollowerAutostartHint(QProcessEnvironment::systemEnvironment(), program_);
    if (!hint.isEmpty()) services_.showMessage(window_, hint);
}
