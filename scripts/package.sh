#!/usr/bin/env bash
# Builds the Debian package in its own build folder (release build, installed under /usr)
# and prints the path of the .deb.
#
#   scripts/package.sh [BUILD_DIR]      (default: build-package/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-package}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTOLVARINE_BUILD_TESTS=OFF >&2
fi
ninja -C "$build" -j"$(nproc)" tolvarine-docs packaging_docs >&2
(cd "$build" && cpack -G DEB >&2)
ls -t "$build"/tolvarine-docs_*.deb | head -n1
