#!/usr/bin/env bash
# The read view in the real application (WebKitGTK under Xvfb, through the
# end-to-end harness): a 0.5 MB page with 200 code blocks and 5 Mermaid diagrams
# against an ordinary page, from the click on a page link to the text shown, the
# code highlighted and the diagrams drawn; and the compressed JavaScript the
# picker and an ordinary page load.
#
#   bench/read_view.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
E2E_FILES="$here/read_view.mjs" exec "$root/tests/e2e/run.sh" "${1:-$root/build}"
