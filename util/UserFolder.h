// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The user's own folder for Quillet's files, ending with "/":
// $XDG_CONFIG_HOME/quillet/, by default ~/.config/quillet/. It is not created.
QString UserFolder();
