#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Quillet's Debian package (in build/deb/) with Debian's hardening
# flags and checks it with lintian; prints the package's path at the end.
#   scripts/build-deb.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

missing=()
for tool in dpkg-buildflags:dpkg-dev dpkg-shlibdeps:dpkg-dev lintian:lintian; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "Building the package needs: sudo apt-get install -y $(printf '%s\n' "${missing[@]}" | sort -u | xargs)" >&2
    exit 1
fi

# Every hardening Debian offers, bindnow included. CMake reads CXXFLAGS and
# LDFLAGS but not CPPFLAGS (_FORTIFY_SOURCE).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/deb -DCMAKE_BUILD_TYPE=Release -DQUILLET_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build build/deb -j"$(nproc 2>/dev/null || echo 2)"
rm -f build/deb/quillet_*.deb
(cd build/deb && cpack -G DEB >/dev/null)
deb=$(ls build/deb/quillet_*.deb)

echo "lintian $deb:"
lintian --info --display-info "$deb"
echo "$deb"
