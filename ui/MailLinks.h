// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;
class WindowServices;

// The addresses the build was configured with.
QString FeedbackAddress();
QString DownloadAddress();

// "mailto:" links for the feedback mail and for recommending the program to
// a friend; the "%0D%0A" pieces are line breaks already URL-encoded.
QString FeedbackLink();
QString RecommendationLink();

// What the user is told when no mail program opened a link: the address to
// write to, or to pass on, ready to copy from the box.
QString FeedbackFailure();
QString RecommendationFailure();

// Hands `link` to the mail program; when none opens it, `window` tells the
// user `failure` in an error box (nothing once the window is gone).
void SendMail(WindowServices& services, QWidget* window, const QString& link,
              const QString& failure);
