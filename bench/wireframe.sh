#!/usr/bin/env bash
# Wireframe drawing and editing figures. In Node: parse, layout and draw of a
# generated 500-element screen (ms per step), the editor's drag step, and the
# memory of the editor's history full of snapshots of that screen (100: their
# text at 2 bytes a character and the heap's growth, MiB). Then in the real
# application (WebKitGTK under Xvfb, through the end-to-end harness): the same
# screen redrawn, one of its elements dragged in the visual editor of the rich
# editor (ms per pointer move to the repainted canvas and to the end of its
# frame, median and 95th percentile), the size of the drawing and layout-engine
# chunks, and whether they load only with a wireframe.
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
