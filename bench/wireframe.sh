#!/usr/bin/env bash
# Wireframe drawing figures: parse, layout and draw of a generated 500-element
# screen in Node (ms per step), then the same screen redrawn in the real
# application (WebKitGTK under Xvfb, through the end-to-end harness), the size
# of the drawing and layout-engine chunks, and whether they load only with a
# wireframe.
#
#   bench/wireframe.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
npm --prefix "$root/ui" run -s bench:wireframe
page="$(mktemp)"
trap 'rm -f "$page"' EXIT
node "$root/ui/node_modules/.cache/bench-vimora/wireframe.mjs" --print-page >"$page"
WIREFRAME_PAGE="$page" E2E_FILES="$here/wireframe.mjs" "$root/tests/e2e/run.sh" "${1:-$root/build}"
