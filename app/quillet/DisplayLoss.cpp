// SPDX-License-Identifier: MIT
#include "app/quillet/DisplayLoss.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

std::mutex saveMutex;
std::function<void()> lastSave;
QtMessageHandler handlerBefore = nullptr;

// Qt says so, then ends the program: with exit() on X11, where exit handlers
// would still run, with _exit() on Wayland, where only this warning is left.
bool SaysConnectionBroke(const QString& text)
{
    return text.startsWith(QLatin1String("The X11 connection broke")) ||
           text.startsWith(QLatin1String("The Wayland connection broke"));
}

void SaveNow()
{
    std::function<void()> save;
    {
        const std::lock_guard<std::mutex> lock(saveMutex);
        save = std::exchange(lastSave, nullptr);
    }
    if (save) save();
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (handlerBefore != nullptr)
        handlerBefore(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    if (type == QtWarningMsg && SaysConnectionBroke(text)) SaveNow();
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> save)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(SaveNow); });
    {
        const std::lock_guard<std::mutex> lock(saveMutex);
        lastSave = std::move(save);
    }
    handlerBefore = qInstallMessageHandler(OnMessage);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(handlerBefore);
    const std::lock_guard<std::mutex> lock(saveMutex);
    lastSave = nullptr;
}
