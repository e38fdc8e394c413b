// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Whether only this user can change what is at `path` (a link is followed):
// it belongs to them and neither its group nor others may write to it.
bool OnlyUserCanChange(const QString& path);

// Whether the program at `path` is safe to run as this user: the file, the
// folder it is found in and the folder it really lies in (after links) each
// belong to this user or to root, and neither group nor others may write to
// them; every folder above those two is the user's or root's too, and open to
// others only where it is sticky (as /tmp). Anything less, and someone else
// could have put it there.
bool IsTrustedProgram(const QString& path);
