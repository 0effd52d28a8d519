#!/usr/bin/env bash
# Publishing 200 changed pages in the real application (WebKitGTK under Xvfb, through
# the end-to-end harness): from the click on "Publish" to the success toast, against
# the same `git add`, `git commit` and `git push` run by hand, both to a local bare cloud.
#
#   bench/publish.sh [BUILD_DIR]      (default: build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
E2E_FILES="$here/publish.mjs" exec "$root/tests/e2e/run.sh" "${1:-$root/build}"
