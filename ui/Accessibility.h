// SPDX-License-Identifier: MIT
#pragma once

// What a screen reader is told about the window beyond what Qt tells it: the
// window is a frame named by its title that lists only the controls that can
// be shown, the style list is named by what it is rather than by its value,
// and the spin buttons beside the number fields are spin boxes with a value.
// Installed once; later calls do nothing.
void InstallWindowAccessibility();
