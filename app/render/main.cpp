// SPDX-License-Identifier: MIT
// quillet-render: composes Quillet's wallpaper without the window, for
// scripts, timers and benchmarks.

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "QuilletBuild.h"
#include "app/common/CommandLine.h"
#include "app/common/DisplayPlatform.h"
#include "app/common/PictureLayerFolder.h"
#include "app/follow/RunFollower.h"
#include "app/render/RenderCommand.h"
#include "app/render/RenderOptions.h"
#include "util/ConsoleLine.h"
#include "util/FileSizeLimit.h"
#include "util/QuilletError.h"

namespace {

// Once the output is written and synced, tearing down the application
// object, the fonts and the libraries would only delay the caller. A
// sanitizer build still ends normally, for its leak check at exit.
void EndWithoutTeardown()
{
#if !defined(__SANITIZE_ADDRESS__)
    std::fflush(stdout);
    std::_Exit(0);
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    ReportFileSizeLimitAsFailedWrite();

    QString error;
    const std::optional<RenderOptions> options =
        ParseRenderOptions(CommandLineArguments(argc, argv), error);
    if (!options) return RefuseCommandLine(QStringLiteral("quillet-render"), error, RenderUsage());
    if (options->help) {
        std::fputs(RenderUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options->version) {
        PrintLine(stdout, QStringLiteral("quillet-render %1").arg(QLatin1String(QuilletVersion)));
        return 0;
    }
    if (options->follow) {
        int code = 1;
        const auto failure = CaughtError([&] {
            RequireNamedFiles(*options);
            code = RunFollower(argc, argv, *options);
        });
        if (failure) PrintLine(stderr, QStringLiteral("quillet-render: %1").arg(*failure));
        return code;
    }
    const auto failure = CaughtError([&] {
        RequireNamedFiles(*options);
        // A settings file without a picture fails before any window system is asked.
        RenderJob job(*options);
        KeepPictureLayersInUserCache();
        const auto app =
            StartHeadlessApplication(argc, argv, argv, QStringLiteral("quillet-render"));
        PrintLine(stdout, job.finish());
        EndWithoutTeardown();
    });
    if (!failure) return 0;
    PrintLine(stderr, *failure);
    return 1;
}
