#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts Quillet from the folder holding its programs.
#   scripts/start.sh PROGRAM-FOLDER DEMO-FOLDER [ARGUMENTS...]
set -euo pipefail
bin="$1" demo="$2"; shift 2
if [ -x "$bin/quillet" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$bin/quillet" "$@"
fi
# Without the window (not built, or no display to show it on): compose a
# wallpaper from the demo picture and note with the headless render command.
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../docs" && pwd)"
mkdir -p "$demo"
demo="$(cd "$demo" && pwd)"
output=$("$bin/quillet-render" --settings "$docs/demo-settings.INI" --note "$docs/demo-note.txt" \
    --picture "$docs/demo-picture.jpg" --output "$demo/OutTest.BMP")
echo "Quillet composed a demo wallpaper: $output"
echo "Compose your own with: $bin/quillet-render --picture YOUR-PICTURE.jpg --output wallpaper.bmp"
