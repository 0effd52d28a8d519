#!/usr/bin/env bash
# Configures (once) and builds everything into build/: core, invoke tool, UI bundle, application, tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVARINE_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
ninja -C "$build" -j"$(nproc)"
