#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What ./setup.sh says to a user without root when packages are missing
# (with sudo and without it), and the build jobs JOBS=N asks for. The
# commands it calls are stand-ins on a PATH of their own: nothing is
# installed or built.
#
#   setup_guidance_test.sh SOURCE-DIR
set -euo pipefail
source="$1"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A PATH holding only what setup.sh needs before it builds, so that whether
# sudo exists is the test's choice.
bin="$scratch/bin"
mkdir -p "$bin"
for tool in dirname grep nproc cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
bash=$(command -v bash)
stub() { printf '#!%s\n%s\n' "$bash" "$2" >"$bin/$1" && chmod +x "$bin/$1"; }
stub id 'echo 1000'
stub dpkg-query 'exit 1'
# The build stops at its first step after recording how it was asked.
stub cmake 'echo "$*" >>"'"$scratch"'/cmake.txt"; case "$*" in *--build*) exit 3 ;; esac'

setup() { env -i HOME="$scratch" PATH="$bin" "$@" "$bash" "$source/setup.sh" "${verb:-run}"; }

for verb in run test; do
    for sudo in with without; do
        rm -f "$bin/sudo"
        [ $sudo = without ] || stub sudo 'exit 1'
        status=0
        setup >"$scratch/out.txt" 2>&1 || status=$?
        out=$(cat "$scratch/out.txt")
        [ $status -eq 1 ] || fail "$verb $sudo sudo: exit status $status"
        case "$out" in *"Then run ./setup.sh $verb again."*) ;;
        *) fail "$verb $sudo sudo: does not say to run ./setup.sh $verb again:
$out" ;;
        esac
        case "$sudo:$out" in
        with:*"sudo apt-get install -y "*"ask your administrator"*) ;;
        without:*"no sudo"*"administrator"*"  apt-get update && apt-get install -y "*) ;;
        *) fail "$verb $sudo sudo: no way to install:
$out" ;;
        esac
        [ ! -e "$scratch/cmake.txt" ] || fail "$verb $sudo sudo: built without the packages"
    done
done

# Everything installed: the jobs the build is asked for.
stub dpkg-query 'echo "install ok installed"'
cores=$(nproc)
for verb in run test; do
    for case in "3:-j3" "1:-j1" ":-j$((cores + 1))"; do
        jobs=${case%%:*} expected=${case#*:}
        rm -f "$scratch/cmake.txt"
        if [ -n "$jobs" ]; then setup JOBS="$jobs" >/dev/null 2>&1 || true; else setup >/dev/null 2>&1 || true; fi
        grep -q -e "--build .* $expected\$" "$scratch/cmake.txt" 2>/dev/null ||
            fail "$verb with JOBS=$jobs: the build was not asked for $expected: $(cat "$scratch/cmake.txt" 2>/dev/null)"
    done
    for jobs in 0 two -1 04; do
        rm -f "$scratch/cmake.txt"
        status=0
        setup JOBS="$jobs" >"$scratch/out.txt" 2>&1 || status=$?
        { [ $status -eq 2 ] && grep -q "JOBS must be" "$scratch/out.txt"; } ||
            fail "$verb with JOBS=$jobs: status $status, $(cat "$scratch/out.txt")"
        [ ! -e "$scratch/cmake.txt" ] || fail "$verb with JOBS=$jobs: built anyway"
    done
done

[ $failures -eq 0 ] || exit 1
echo "setup.sh guides a user without root and builds with the jobs asked for"
