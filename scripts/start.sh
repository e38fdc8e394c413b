#!/usr/bin/env bash
# Starts the freshly built Quillet from the given build directory.
set -euo pipefail
build="$1"; shift
if [ -x "$build/quillet" ]; then
    exec "$build/quillet" "$@"
fi
# Until the window is there: compose a wallpaper from a demo picture and note.
demo="$build/demo"
mkdir -p "$demo"
"$build/quillet-render" --demo "$demo"
