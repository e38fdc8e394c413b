// SPDX-License-Identifier: MIT
// The window position the settings keep: where the user last saw the window.

#include <QTest>

#include "WindowFixture.h"

namespace {

// "Left,Top" as the settings file keeps them.
std::string SavedPosition(const QByteArray& ini)
{
    const auto value = [&](const char* key) {
        const QByteArray prefix = QByteArray(key) + '=';
        for (const QByteArray& line : ini.split('\n'))
            if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().toInt();
        return -1;
    };
    return std::to_string(value("Left")) + ',' + std::to_string(value("Top"));
}

}  // namespace

TEST_F(WindowTest, SavedPositionIsTheLastOneSeenOnAScreen)
{
    struct Case {
        const char* what;
        QString settings;
        QPoint seen;  // where the user leaves the window
        bool hideFirst;
        QPoint last;  // where it stands when the close reads it
        QPoint saved;
    };
    const Case cases[] = {
        // The window manager takes the window down and reports it at 0,0.
        {"unmapped at 0,0", {}, {150, 120}, true, {0, 0}, {150, 120}},
        // Moved off every screen: the last reachable place is kept.
        {"moved off screen", {}, {150, 120}, false, {-4000, -4000}, {150, 120}},
        {"dragged to a new place", {}, {150, 120}, false, {210, 90}, {210, 90}},
        // Settings from a screen that is gone, and nothing pulled it back:
        // the design default, not the unreachable place.
        {"started off screen",
         QStringLiteral("[Form]\nTop=-4000\nLeft=-4000\n"),
         {},
         false,
         {-4000, -4000},
         {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.settings.isEmpty()) WriteSettings(c.settings);
        TForm1& form = MakeWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        if (!c.seen.isNull()) form.move(c.seen);
        if (c.hideFirst) form.hide();
        form.move(c.last);
        form.SaveIni();
        EXPECT_EQ(SavedPosition(ReadAll(iniPath())),
                  std::to_string(c.saved.x()) + ',' + std::to_string(c.saved.y()));
        window.reset();
        QFile::remove(iniPath());
    }
}
