// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// What the folder automation asks of the window it runs in.
struct FolderAutomationSteps {
    std::function<QString()> wallFolder;     // the folder field's text
    std::function<void()> chooseWallFolder;  // the folder choice through the picture dialog
    // From here on nobody is at the window: the run writes the settings only.
    std::function<void()> beginUnattended;
    // A picture of the folder picked at random (FolderAutomationPicture),
    // then "Save & Close" with it.
    std::function<void(const QString& folder)> changeWallRandom;
    std::function<void()> saveSettings;
    std::function<void()> endProgram;
};

// The unattended run of a start with "change": without a folder it asks for
// one, and without one still it leaves the window to an interactive run.
// Otherwise the wallpaper changes to a random picture of the folder, then
// the settings are written and the program ends. An error stops the run
// where it happened: the settings are not written and the program goes on.
void RunFolderAutomation(const FolderAutomationSteps& steps);

// The picture a run with the folder text `folder` takes, seeded by
// `seconds`; none when the folder does not exist. Throws "No picture found
// in %s" for a folder without pictures.
std::optional<QString> FolderAutomationPicture(const QString& folder, std::uint32_t seconds);
