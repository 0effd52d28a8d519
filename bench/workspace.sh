#!/usr/bin/env bash
# The page tree in the real application (WebKitGTK under Xvfb, through the
# end-to-end harness) on a 10,000-page project: from a change on disk to the
# tree showing it, split into the burst wait and the reload itself.
#
#   bench/workspace.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
E2E_FILES="$here/workspace.mjs" exec "$root/tests/e2e/run.sh" "${1:-$root/build}"
