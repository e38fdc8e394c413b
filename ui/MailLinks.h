// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The addresses the build was configured with.
QString FeedbackAddress();
QString DownloadAddress();

// "mailto:" links for the feedback mail and for recommending the program to
// a friend; the "%0D%0A" pieces are line breaks already URL-encoded.
QString FeedbackLink();
QString RecommendationLink();
