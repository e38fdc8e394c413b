// SPDX-License-Identifier: MIT
#pragma once

// Keeps the picture layers of the last composition in the user's cache
// folder ($XDG_CACHE_HOME/quillet, by default ~/.cache/quillet), so that a
// save that changes only the note or the date need not decode the picture.
void KeepPictureLayersInUserCache();
