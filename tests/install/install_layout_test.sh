#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a scratch DESTDIR under a prefix chosen only now
# and checks what a desktop and a user get from it: the exact file list, the
# desktop entry, metainfo and man pages through their validators, the units'
# paths, and the installed programs themselves.
#
#   install_layout_test.sh BUILD-DIR SOURCE-DIR APP-ID VERSION
#
# Exits 77 (skipped) when a validator is not installed.
set -euo pipefail
build="$1" source="$2" app_id="$3" version="$4"

for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream man:man-db; do
    if ! command -v "${tool%%:*}" >/dev/null; then
        echo "SKIPPED: ${tool%%:*} is not installed (Debian package ${tool#*:})"
        exit 77
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dest="$scratch/dest"
prefix=/opt/quillet-test
root="$dest$prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"

# Exactly these files: a stray or a missing one is a packaging fault.
expected=(
    bin/quillet
    bin/quillet-render
    libexec/quillet/quillet-apply
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg"
    share/man/man1/quillet.1.gz
    share/man/man1/quillet-render.1.gz
    share/systemd/user/quillet-refresh.service
    share/systemd/user/quillet-refresh.timer
    share/quillet/installed
    share/doc/quillet/README.md
    share/doc/quillet/LICENSE
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort) \
    >"$scratch/layout.diff" || { fail "installed files differ (- expected, + installed):"; cat "$scratch/layout.diff"; }
for program in bin/quillet bin/quillet-render libexec/quillet/quillet-apply; do
    [ -x "$root/$program" ] || fail "$program is not executable"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    [ -f "$png" ] || continue
    # PNG header: width and height, big-endian, at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$width $height" = "$size $size" ] || fail "${size}x${size} icon is ${width}x${height}"
done

desktop="$root/share/applications/$app_id.desktop"
if ! output=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$output" ]; then
    fail "desktop-file-validate: $output"
fi
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's icon is not $app_id"
# Away from the system's prefix the entry names the installed program, so a
# menu starts it before ~/.local/bin is on PATH; a package's entry names it.
grep -qx "Exec=$prefix/bin/quillet" "$desktop" || fail "the desktop entry does not start $prefix/bin/quillet"
grep -qx "Exec=$prefix/bin/quillet change" "$desktop" || fail "no desktop action running 'quillet change'"
while IFS='|' read -r other exec; do
    other_dest="$scratch/dest-other"
    rm -rf "$other_dest"
    DESTDIR="$other_dest" cmake --install "$build" --prefix "$other" --component Unspecified >/dev/null
    entry="$other_dest$other/share/applications/$app_id.desktop"
    grep -qxF "Exec=$exec" "$entry" || fail "under $other the entry runs $(grep -m1 '^Exec=' "$entry")"
    grep -qxF "Exec=$exec change" "$entry" || fail "under $other the action is not '$exec change'"
    if ! output=$(desktop-file-validate "$entry" 2>&1) || [ -n "$output" ]; then
        fail "desktop-file-validate under $other: $output"
    fi
done <<'PREFIXES'
/usr|quillet
/usr/local|quillet
/home/sam/.local|/home/sam/.local/bin/quillet
/home/sam o'neil/$HOME "100%"|"/home/sam o'neil/\\$HOME \\"100%%\\"/bin/quillet"
PREFIXES

metainfo="$root/share/metainfo/$app_id.metainfo.xml"
output=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $output"
if grep -E '^[EWI]:' <<<"$output"; then fail "appstreamcli reports errors, warnings or infos"; fi
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"

for page in quillet quillet-render; do
    output=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1.gz" 2>&1 >"$scratch/$page.txt") ||
        fail "man $page: $output"
    [ -z "$output" ] || fail "man $page warns: $output"
    for section in NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" "$scratch/$page.txt" || fail "man $page has no $section section"
    done
done

# The unit runs the quillet-render of the prefix given at install time.
grep -qx "ExecStart=$prefix/bin/quillet-render --apply" "$root/share/systemd/user/quillet-refresh.service" ||
    fail "the service does not run $prefix/bin/quillet-render"

# The installed programs, with no display: --version and --help answer
# without a window.
run() { env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
        XDG_RUNTIME_DIR="$scratch/run" "$@"; }
mkdir -p "$scratch/home" "$scratch/config" "$scratch/run"
chmod 700 "$scratch/run"
[ "$(run "$root/bin/quillet" --version)" = "quillet $version" ] || fail "quillet --version"
[ "$(run "$root/bin/quillet-render" --version)" = "quillet-render $version" ] ||
    fail "quillet-render --version"
run "$root/bin/quillet" --help | grep -q '^usage: quillet' || fail "quillet --help"

# Every option a program's --help lists is described in its man page.
for program in quillet quillet-render; do
    for option in $(run "$root/bin/$program" --help | grep -oE -- '--[a-z]+' | sort -u); do
        grep -qE -- "^ +$option([ ,]|\$)" "$scratch/$program.txt" ||
            fail "man $program does not describe $option"
    done
done

# An installed quillet-render keeps its files per user although its folder
# is writable here, and finds its helper for --apply in the installed layout
# (GNOME's settings in a file stand in for a desktop).
if output=$(run XDG_CURRENT_DESKTOP=GNOME GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=offscreen \
        "$root/bin/quillet-render" --settings "$source/docs/demo-settings.INI" \
        --note "$source/docs/demo-note.txt" --picture "$source/docs/demo-picture.jpg" --apply 2>&1); then
    [ "$(tail -n1 <<<"$output")" = "$scratch/config/quillet/OutTest.BMP" ] ||
        fail "quillet-render wrote elsewhere: $output"
    ls "$scratch/config/quillet/" | grep -q '^OutTest-.*\.png$' || fail "no wallpaper copy was set"
else
    fail "installed quillet-render --apply: $output"
fi
[ -z "$(find "$root/bin" "$root/libexec" -type f -newer "$scratch/install.log" -print -quit)" ] ||
    fail "the run wrote among the programs"

[ "$failures" -eq 0 ] || exit 1
echo "install layout under $prefix: all checks passed"
