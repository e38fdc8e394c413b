#!/usr/bin/env bash
# Quillet's two set-up commands:
#   ./setup.sh run    install what is missing, build (Release) and start Quillet
#   ./setup.sh test   install what is missing, build and run every test
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"

packages_from() { grep -h -v -e '^#' -e '^[[:space:]]*$' "$@"; }

install_missing() {
    local wanted missing=()
    wanted=$(packages_from "$@")
    for pkg in $wanted; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Quillet needs these packages; please run:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
run)
    install_missing scripts/packages-run.txt
    cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF >/dev/null
    cmake --build build/release -j"$jobs"
    shift
    exec scripts/start.sh build/release "$@"
    ;;
test)
    install_missing scripts/packages-run.txt scripts/packages-test.txt
    cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=ON ${QUILLET_CMAKE_ARGS:-} >/dev/null
    cmake --build build/test -j"$jobs"
    cd build/test
    ctest --output-on-failure -j"$jobs"
    ;;
*)
    echo "usage: $0 run | test" >&2
    exit 2
    ;;
esac
