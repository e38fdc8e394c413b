#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Quillet's set-up commands:
#   ./setup.sh run        install what is missing, build (Release), install
#                         Quillet for you in ~/.local and start it
#   ./setup.sh test       install what is missing, build and run every test
#   ./setup.sh uninstall  remove what "run" installed in ~/.local; your note
#                         and settings stay
# JOBS=N before run or test sets how many jobs build (and test) at once.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

packages_from() { grep -h -v -e '^#' -e '^[[:space:]]*$' "$@"; }

# install_missing VERB LIST...: VERB is the command to run again once an
# administrator has installed what is missing.
install_missing() {
    local verb="$1" wanted missing=()
    shift
    wanted=$(packages_from "$@")
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Quillet needs these packages, and only root can install them:" >&2
        echo "  ${missing[*]}" >&2
        if command -v sudo >/dev/null; then
            echo "Install them with:" >&2
            echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
            echo "If sudo says you may not, ask your administrator to install them." >&2
        else
            echo "There is no sudo here: ask your administrator to run, as root:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        fi
        echo "Then run ./setup.sh $verb again." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# JOBS=N sets how many compiles (and tests) run at once. By default one
# compile more than there are cores: a link, which mostly waits on the disk,
# then no longer leaves a core idle.
cores=$(nproc 2>/dev/null || echo 2)
case "${JOBS:-}" in
"") jobs=$cores build_jobs=$((cores + 1)) ;;
*[!0-9]* | 0*)
    echo "JOBS must be a whole number of jobs, 1 or more (it is \"$JOBS\")" >&2
    exit 2
    ;;
*) jobs=$JOBS build_jobs=$JOBS ;;
esac
prefix="$HOME/.local"
manifest="$prefix/share/quillet/install_manifest.txt"

# Where an installed Quillet keeps the note and settings (as the program
# decides it: a relative XDG_CONFIG_HOME does not count).
config_dir() {
    case "${XDG_CONFIG_HOME:-}" in
    /*) echo "$XDG_CONFIG_HOME/quillet" ;;
    *) echo "$HOME/.config/quillet" ;;
    esac
}

# A Quillet run from build/release/ before it was installed kept its note
# and settings there: the installed one starts from copies of them, unless
# it has its own already. The originals stay where they are.
keep_earlier_files() {
    local config file
    config=$(config_dir)
    for file in project.txt quillet.INI; do
        if [ -f "build/release/$file" ] && [ ! -e "$config/$file" ]; then
            mkdir -p "$config"
            cp -p "build/release/$file" "$config/$file"
            echo "Your $file from build/release/ is now in $config/"
        fi
    done
}

refresh_menus() {
    if command -v update-desktop-database >/dev/null; then
        update-desktop-database "$prefix/share/applications" 2>/dev/null || true
    fi
}

case "${1:-}" in
run)
    install_missing run scripts/packages-run.txt
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF \
        -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build build/release -j"$build_jobs"
    keep_earlier_files
    cmake --install build/release --prefix "$prefix" >/dev/null
    # Kept with the install, so that uninstall works after the clone is gone.
    cp build/release/install_manifest.txt "$manifest"
    refresh_menus
    echo "Quillet is installed in $prefix (remove it with: ./setup.sh uninstall)"
    shift
    exec scripts/start.sh "$prefix/bin" build/release/demo "$@"
    ;;
uninstall)
    if [ ! -f "$manifest" ]; then
        echo "Quillet is not installed in $prefix ($manifest is missing)" >&2
        exit 1
    fi
    # Keep Date Current's autostart entry would name a program that is gone;
    # a running follower ends when its entry goes.
    entry="$(dirname "$(config_dir)")/autostart/quillet-follow.desktop"
    if [ -f "$entry" ] && grep -qxF "TryExec=$prefix/bin/quillet-render" "$entry"; then
        rm -f -- "$entry"
    fi
    # Exactly the files the install wrote, and only inside the prefix: a
    # line is taken as written, its ".." resolved by name (a link on the way
    # is not followed there), and the folder it names must really lie in the
    # prefix, so neither "..", a linked folder nor the note and settings
    # folder lets a damaged manifest reach the user's files.
    home_prefix=$(realpath -m -s -- "$prefix")
    real_prefix=$(realpath -m -- "$prefix")
    config=$(realpath -m -s -- "$(config_dir)")
    while IFS= read -r file || [ -n "$file" ]; do
        [ -n "$file" ] || continue
        named=$(realpath -m -s -- "$file")
        folder=$(realpath -m -- "$(dirname -- "$named")")
        case "$named" in
        "$config" | "$config"/*)
            echo "Left alone (your note and settings): $file" >&2
            continue
            ;;
        "$home_prefix"/*) ;;
        *) echo "Left alone (outside $prefix): $file" >&2; continue ;;
        esac
        case "$folder/" in
        "$real_prefix"/*) ;;
        *) echo "Left alone (outside $prefix): $file" >&2; continue ;;
        esac
        if [ -f "$named" ] || [ -L "$named" ]; then rm -f -- "$named"; fi
    done <"$manifest"
    rm -f -- "$manifest"
    for dir in share/quillet share/doc/quillet; do
        rmdir -- "$prefix/$dir" 2>/dev/null || true
    done
    refresh_menus
    echo "Quillet is removed from $prefix; your note and settings stay in $(config_dir)/"
    ;;
test)
    install_missing test scripts/packages-run.txt scripts/packages-test.txt
    # Line tables only (-g1): a failure's backtrace still names the lines, and
    # the build takes a fifth less time.
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" ${QUILLET_CMAKE_ARGS:-} >/dev/null
    cmake --build build/test -j"$build_jobs"
    cd build/test
    ctest --output-on-failure -j"$jobs" -LE real-desktop
    # The real desktops are other people's programs starting on a loaded
    # machine: one that has not drawn yet gets a second chance, and the
    # report says so.
    ctest --output-on-failure -j"$jobs" -L real-desktop --repeat until-pass:2
    ;;
*)
    echo "usage: $0 run | test | uninstall" >&2
    exit 2
    ;;
esac
