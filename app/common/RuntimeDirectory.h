// SPDX-License-Identifier: MIT
#pragma once

// Qt keeps a runtime directory for its programs, and where the session gives
// none it warns on standard error as it starts (a text console, cron, ssh,
// the set-up script's demo). Where XDG_RUNTIME_DIR is unset or is no
// directory of this user's that only they can enter (su and sudo keep
// another user's), Quillet names its own, OwnRuntimeDirectory(), made with
// mode 0700. The programs it starts inherit it. Call before the application
// object is made; where no directory can be made, Qt's own warning stays.
void ProvideRuntimeDirectory();
