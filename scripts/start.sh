#!/usr/bin/env bash
# Starts the freshly built Quillet from the given build directory.
set -euo pipefail
build="$1"; shift
if [ -x "$build/quillet" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$build/quillet" "$@"
fi
# Without the window (not built, or no display to show it on): compose a
# wallpaper from the demo picture and note with the headless render command.
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")/../docs" && pwd)"
demo="$(cd "$build" && pwd)/demo"
mkdir -p "$demo"
output=$("$build/quillet-render" --settings "$docs/demo-settings.INI" --note "$docs/demo-note.txt" \
    --picture "$docs/demo-picture.jpg" --output "$demo/OutTest.BMP")
echo "Quillet composed a demo wallpaper: $output"
echo "Compose your own with: $build/quillet-render --picture YOUR-PICTURE.jpg --output wallpaper.bmp"
