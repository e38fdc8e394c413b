// SPDX-License-Identifier: MIT
#pragma once

#include "app/render/RenderOptions.h"

// quillet-render --follow: stays in the session and keeps the wallpaper what
// Save & Close would make now, by running `quillet-render --apply` (with the
// same --settings, --note, --picture and --output) whenever the Follower
// decides. It returns when the session's display goes or the autostart
// entry it was started by is removed; at once, with 0, when another follower
// of the user's already runs. Throws QuilletError when it cannot start.
int RunFollower(int& argc, char** argv, const RenderOptions& options);
