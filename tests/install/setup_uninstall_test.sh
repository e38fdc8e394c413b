#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./setup.sh uninstall in a scratch home: after an install into ~/.local as
# "./setup.sh run" makes it (cmake --install, the manifest kept with the
# install), it removes the installed files and nothing else: not the
# user's note and settings, not other programs in ~/.local, and no path
# outside ~/.local that a damaged manifest names, however it names it.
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

mkdir -p "$home/.config/quillet" "$home/Documents" "$prefix/bin" "$prefix/share" "$scratch/outside"
echo "Water the plants" >"$home/.config/quillet/project.txt"
echo "[Option]" >"$home/.config/quillet/quillet.INI"
echo "precious" >"$home/Documents/precious.txt"
echo "another program" >"$prefix/bin/other"
echo "not ours" >"$scratch/outside/file"
# Keep Date Current turned on for the installed follower.
mkdir -p "$home/.config/autostart"
printf '[Desktop Entry]\nExec="%s" --follow\nTryExec=%s\n' \
    "$prefix/bin/quillet-render" "$prefix/bin/quillet-render" >"$home/.config/autostart/quillet-follow.desktop"
# Another program's entry stays.
echo "[Desktop Entry]" >"$home/.config/autostart/other.desktop"
ln -s "$scratch/outside" "$prefix/share/linked"

cmake --install "$build" --prefix "$prefix" >/dev/null
manifest="$prefix/share/quillet/install_manifest.txt"
# A manifest edited or damaged since: lines naming files outside ~/.local,
# plainly, through "..", and through a linked folder inside it.
# CMake ends the manifest's last line without a line break: kept so.
{
    echo "$scratch/outside/file"
    echo "$prefix/../Documents/precious.txt"
    echo "$prefix/share/quillet/../../../.config/quillet/project.txt"
    echo "$prefix/bin/../../.config/quillet/quillet.INI"
    echo "$prefix/share/linked/file"
    cat "$build/install_manifest.txt"
} >"$manifest"
installed=$(($(wc -l <"$manifest") - 4))
[ "$installed" -gt 10 ] || fail "only $installed files installed"

HOME="$home" XDG_CONFIG_HOME="" "$source/setup.sh" uninstall >"$scratch/out.txt" 2>&1 ||
    { fail "uninstall failed"; cat "$scratch/out.txt"; }

left=$(cd "$home" && find . -type f ! -name mimeinfo.cache -printf '%P\n' | sort)
expected=$(printf '%s\n' .config/autostart/other.desktop .config/quillet/project.txt \
    .config/quillet/quillet.INI .local/bin/other Documents/precious.txt | sort)
[ "$left" = "$expected" ] || fail "files left in the home folder:
$left"
[ -f "$scratch/outside/file" ] || fail "removed a file outside ~/.local"
[ "$(cat "$home/.config/quillet/project.txt")" = "Water the plants" ] || fail "the note changed"
[ ! -d "$prefix/share/quillet" ] || fail "share/quillet is left"

# Nothing installed any more: says so and fails.
if HOME="$home" "$source/setup.sh" uninstall >/dev/null 2>&1; then fail "a second uninstall succeeded"; fi

# Note and settings kept inside the prefix (XDG_CONFIG_HOME pointing there)
# are the user's, whatever the manifest says.
config="$prefix/config"
mkdir -p "$config/quillet"
echo "Water the plants" >"$config/quillet/project.txt"
cmake --install "$build" --prefix "$prefix" >/dev/null
{ echo "$config/quillet/project.txt"; cat "$build/install_manifest.txt"; } >"$manifest"
HOME="$home" XDG_CONFIG_HOME="$config" "$source/setup.sh" uninstall >"$scratch/out.txt" 2>&1 ||
    { fail "uninstall with the settings in the prefix failed"; cat "$scratch/out.txt"; }
[ -f "$config/quillet/project.txt" ] || fail "removed the note kept inside the prefix"
[ ! -d "$prefix/share/quillet" ] || fail "share/quillet is left after the second install"

# The note and settings folder reached through a linked ~/.config (dotfiles
# kept inside ~/.local): a manifest line spelling the folder's real place
# names the note all the same.
linked="$scratch/linked-home"
mkdir -p "$linked/.local/dotfiles/quillet"
ln -s .local/dotfiles "$linked/.config"
echo "Water the plants" >"$linked/.local/dotfiles/quillet/project.txt"
cmake --install "$build" --prefix "$linked/.local" >/dev/null
{
    echo "$linked/.local/dotfiles/quillet/project.txt"
    echo "$linked/.local/share/../dotfiles/quillet"
    cat "$build/install_manifest.txt"
} >"$linked/.local/share/quillet/install_manifest.txt"
HOME="$linked" XDG_CONFIG_HOME="" "$source/setup.sh" uninstall >"$scratch/out.txt" 2>&1 ||
    { fail "uninstall with a linked ~/.config failed"; cat "$scratch/out.txt"; }
[ -f "$linked/.local/dotfiles/quillet/project.txt" ] ||
    fail "removed the note behind a linked ~/.config"

[ "$failures" -eq 0 ] || exit 1
echo "setup.sh uninstall removed $installed installed files and nothing else"
