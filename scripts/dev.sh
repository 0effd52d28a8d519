#!/usr/bin/env bash
# For working on the UI: starts its development server (Vite, hot reload, on
# http://127.0.0.1:5173) and the development build of the application, which loads
# its windows from that server instead of the UI it carries. Edits under ui/src show
# in the open windows at once; the backend still needs a rebuild (scripts/build.sh).
#   scripts/dev.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
app="${TOLVARINE_BUILD_DIR:-$root/build}/tolvarine-docs"

npm --prefix "$root/ui" run --silent dev &
vite=$!
trap 'kill "$vite" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  (exec 3<>/dev/tcp/127.0.0.1/5173) 2>/dev/null && break
  kill -0 "$vite" 2>/dev/null || { echo "dev: the UI's development server did not start" >&2; exit 1; }
  sleep 0.2
done
TOLVARINE_UI_DEV_SERVER=1 "$app" "$@"
