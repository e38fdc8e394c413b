// SPDX-License-Identifier: MIT
#include "support/Checks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include "util/QuilletError.h"

// Helpers that turn an outcome into a value a test can assert on. The error text comes from
// CaughtError, with an empty string standing for no error, so an error raised with empty text
// looks the same as none. The picture comparison reduces both images to one pixel format, stops at
// the first difference and writes a file only when it fails.
QString ErrorOf(const std::function<void()>& action)
{
    return CaughtError(action).value_or(QString());
}

bool WaitFor(const std::function<bool()>& ready, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so it runs at least once even with a limit of 0,
    // and once more after the last sleep.
    while (!ready()) {
        if (timer.elapsed() > milliseconds) return false;
        QThread::msleep(25);
    }
    return true;
}

namespace {

// ctest keeps its logs in Testing/Temporary of the build directory.
QString SavedPicturePath()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test != nullptr
                       ? QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                     QLatin1String(test->name()))
                       : QStringLiteral("picture");
    // Parameterised tests have slashes in their names, which would otherwise point into folders
    // that don't exist.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = QStringLiteral(QUILLET_BINARY_DIR "/Testing/Temporary");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral("-actual.png");
}

QString ColourText(QRgb c)
{
    // Six digits with leading zeros: 0xFF000A0B becomes #000a0b.
    return QStringLiteral("#%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

}  // namespace

::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected)
{
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    QString difference;
    if (a.size() != e.size()) {
        difference = QStringLiteral("size %1 x %2, expected %3 x %4")
                         .arg(a.width())
                         .arg(a.height())
                         .arg(e.width())
                         .arg(e.height());
    } else {
        for (int y = 0; y < a.height() && difference.isEmpty(); ++y) {
            const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                // The top byte of an RGB32 pixel carries no colour, so it is masked out.
                if ((ra[x] & 0xFFFFFF) == (re[x] & 0xFFFFFF)) continue;
                difference = QStringLiteral("first difference at (%1, %2): %3, expected %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(ColourText(ra[x]), ColourText(re[x]));
                break;
            }
        }
    }
    if (difference.isEmpty()) return ::testing::AssertionSuccess();
    const QString saved = SavedPicturePath();
    // The picture is saved as it was passed in, before conversion, so any transparency is still
    // there to inspect.
    actual.save(saved);
    return ::testing::AssertionFailure()
           << difference.toStdString() << "; the actual picture is " << saved.toStdString();
}
