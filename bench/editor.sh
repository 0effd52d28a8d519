#!/usr/bin/env bash
# The rich editor in the real application (WebKitGTK under Xvfb, through the
# end-to-end harness) on a 0.5 MB page: opening it in the editor, and from each
# real keystroke to the page's draft updated.
#
#   bench/editor.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
E2E_FILES="$here/editor.mjs" exec "$root/tests/e2e/run.sh" "${1:-$root/build}"
