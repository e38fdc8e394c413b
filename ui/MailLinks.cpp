// SPDX-License-Identifier: MIT
#include "ui/MailLinks.h"

#include <QPointer>
#include <QWidget>

#include "ui/WindowServices.h"

// Builds the mailto: links and the matching failure texts from the two configured addresses, and
// passes a link to the window services to be opened. Each failure text names the address its link
// carries, so the user can still act by hand when the link does not open.
QString FeedbackAddress() { return QStringLiteral(QUILLET_FEEDBACK_ADDRESS); }

QString DownloadAddress() { return QStringLiteral(QUILLET_DOWNLOAD_ADDRESS); }

QString FeedbackLink()
{
    return QStringLiteral("mailto:") + FeedbackAddress() +
           QStringLiteral("?subject=Feedback for Quillet");
}

QString RecommendationLink()
{
    // Nothing stands between "mailto:" and "?", so the user fills in the friend's address.
    return QStringLiteral("mailto:?subject=Recommend to you a free reminder software") +
           QStringLiteral("&body=Hello, %0D%0A%0D%0A") +
           QStringLiteral("Recommend to you a free reminder software named Quillet. %0D%0A") +
           QStringLiteral("You will not be able again to forget any matter. %0D%0A") +
           QStringLiteral("Note is embedded in the wallpaper, ") +
           QStringLiteral(
               "Software usually do not have to run, unless updated Memorandum.%0D%0A%0D%0A") +
           QStringLiteral("Download address: ") + DownloadAddress() + QStringLiteral(" %0D%0A");
}

QString FeedbackFailure()
{
    return QStringLiteral(
               "No mail program could open the feedback mail.\n\n"
               "Write your suggestion or feedback to %1 from the mail program you use.")
        .arg(FeedbackAddress());
}

QString RecommendationFailure()
{
    return QStringLiteral(
               "No mail program could open the recommendation mail.\n\n"
               "To recommend Quillet, send your friend its download address: %1")
        .arg(DownloadAddress());
}

void SendMail(WindowServices& services, QWidget* window, const QString& link,
              const QString& failure)
{
    // The callback copies the failure text and holds the window in a QPointer, which turns null
    // when the window is destroyed. It holds services by reference, so that object must outlive
    // it.
    services.openMailLink(link, [&services, shown = QPointer<QWidget>(window), failure] {
        if (shown) services.showError(shown, failure);
    });
}
