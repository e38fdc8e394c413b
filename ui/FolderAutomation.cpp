// SPDX-License-Identifier: MIT
#include "ui/FolderAutomation.h"

#include <QFileInfo>

#include "compose/picture/PictureFile.h"
#include "util/FolderPictures.h"

// Runs the steps strictly in order. The folder is read a second time because the choice returns
// nothing itself, and an exception from one step skips the rest.
void RunFolderAutomation(const FolderAutomationSteps& steps)
{
    if (steps.wallFolder().isEmpty()) steps.chooseWallFolder();
    const QString folder = steps.wallFolder();
    if (folder.isEmpty()) return;
    steps.beginUnattended();
    steps.changeWallRandom(folder);
    steps.saveSettings();
    steps.endProgram();
}

std::optional<QString> FolderAutomationPicture(const QString& folder, std::uint32_t seconds)
{
    // A path that names a plain file gives none too.
    if (!QFileInfo(folder).isDir()) return std::nullopt;
    const QStringList candidates = FolderPictures(folder, PictureNameMasks());
    return JoinFolder(folder, PickFolderPicture(candidates, seconds, folder));
}
