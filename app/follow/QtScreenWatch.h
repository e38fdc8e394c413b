// SPDX-License-Identifier: MIT
#pragma once

#include "app/follow/MonitorWatch.h"

class QScreen;

// Qt's screens on the session's own platform: added, removed, moved,
// resized or given another scale. Qt ends the program itself when the
// compositor goes.
class QtScreenWatch : public MonitorWatch {
    Q_OBJECT
public:
    QtScreenWatch();

private:
    void watch(QScreen* screen);
};
