// SPDX-License-Identifier: MIT
#pragma once

// Quillet's save path in a desktop session, as a daily timer or a script
// runs it: `quillet-render --apply` with a settings file, a note and a
// picture, in the session's environment. The picture, the output and its
// desktop copies live in the session's "Pictures" folder.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "DesktopSession.h"
#include "ScreenChecks.h"

class RenderAndApply {
public:
    explicit RenderAndApply(const DesktopSession& session);

    // Composes block picture `variant` with a short note and sets it in
    // `style`.
    ProgramRun apply(int variant, ShownStyle style) const;
    // Composes block picture `variant` in Full Screen Display: a picture of
    // each monitor's own size, each set on its monitor.
    ProgramRun applyFullScreen(int variant) const;

    // Like apply(), watching the desktop copies while it runs: the copy the
    // desktop showed before may go only once `configured` (what the desktop
    // is set to show) names the new one. Adds a failure when it went sooner,
    // or not at all.
    ProgramRun switchTo(int variant, ShownStyle style,
                        const std::function<QString()>& configured) const;

    QString folder() const { return folder_; }
    QString outputPath() const;
    // The composed picture, as Quillet wrote it.
    QImage output() const;
    // The desktop copies of the output, full paths.
    QStringList copies() const;

    // The display style's index in Quillet's settings.
    static int StyleIndex(ShownStyle style);

private:
    QStringList prepare(int variant, int styleIndex) const;

    const DesktopSession& session_;
    QString folder_;
};

// Quillet's program files in the build tree.
QString QuilletProgram(const QString& name);
