#!/usr/bin/env bash
# Sets up the machine, builds, and launches the application.
#   scripts/run.sh            open the project picker
#   scripts/run.sh FOLDER     open FOLDER as a project
#   scripts/run.sh --demo     create a throw-away demo project and open it
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
app="${TOLVARINE_BUILD_DIR:-$root/build}/tolvarine-docs"
if [ "${1:-}" = "--demo" ]; then
  shift
  project="$("$root/scripts/demo-project.sh")"
  echo "demo project: $project"
  exec "$app" "$@" "$project"
fi
exec "$app" "$@"
