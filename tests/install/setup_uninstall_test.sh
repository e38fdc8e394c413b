#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./setup.sh uninstall in a scratch home: after an install into ~/.local as
# "./setup.sh run" makes it (cmake --install, the manifest kept with the
# install), it removes the installed files and nothing else: not the
# user's note and settings, not other programs in ~/.local, and no path
# outside ~/.local that a damaged manifest names.
#
#   setup_uninstall_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1" source="$2"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home="$scratch/home"
prefix="$home/.local"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$home/.config/quillet" "$prefix/bin" "$scratch/outside"
echo "Water the plants" >"$home/.config/quillet/project.txt"
echo "[Option]" >"$home/.config/quillet/quillet.INI"
echo "another program" >"$prefix/bin/other"
echo "not ours" >"$scratch/outside/file"
# Keep Date Current turned on for the installed follower.
mkdir -p "$home/.config/autostart"
printf '[Desktop Entry]\nExec="%s" --follow\nTryExec=%s\n' \
    "$prefix/bin/quillet-render" "$prefix/bin/quillet-render" >"$home/.config/autostart/quillet-follow.desktop"
# Another program's entry stays.
echo "[Desktop Entry]" >"$home/.config/autostart/other.desktop"

cmake --install "$build" --prefix "$prefix" >/dev/null
manifest="$prefix/share/quillet/install_manifest.txt"
# A manifest edited or damaged since: a line naming a file outside ~/.local.
# CMake ends the manifest's last line without a line break: kept so.
{ echo "$scratch/outside/file"; cat "$build/install_manifest.txt"; } >"$manifest"
installed=$(($(wc -l <"$manifest")))
[ "$installed" -gt 10 ] || fail "only $installed files installed"

HOME="$home" XDG_CONFIG_HOME="" "$source/setup.sh" uninstall >"$scratch/out.txt" 2>&1 ||
    { fail "uninstall failed"; cat "$scratch/out.txt"; }

left=$(cd "$home" && find . -type f ! -name mimeinfo.cache -printf '%P\n' | sort)
expected=$(printf '%s\n' .config/autostart/other.desktop .config/quillet/project.txt \
    .config/quillet/quillet.INI .local/bin/other | sort)
[ "$left" = "$expected" ] || fail "files left in the home folder:
$left"
[ -f "$scratch/outside/file" ] || fail "removed a file outside ~/.local"
[ "$(cat "$home/.config/quillet/project.txt")" = "Water the plants" ] || fail "the note changed"
[ ! -d "$prefix/share/quillet" ] || fail "share/quillet is left"

# Nothing installed any more: says so and fails.
if HOME="$home" "$source/setup.sh" uninstall >/dev/null 2>&1; then fail "a second uninstall succeeded"; fi

[ "$failures" -eq 0 ] || exit 1
echo "setup.sh uninstall removed $installed installed files and nothing else"
