#!/usr/bin/env bash
# End-to-end tests: the real application under Xvfb and a private D-Bus session,
# driven through WebKitWebDriver by the Node test runner.
#
#   tests/e2e/run.sh [BUILD_DIR]     (default: build/ at the repository root)
#   E2E_FILES=./picker.test.mjs tests/e2e/run.sh build    runs one file
#
# Screenshots land in BUILD_DIR/screenshots, logs in BUILD_DIR/e2e-logs.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

if [ -z "${TOLVARINE_E2E_INNER:-}" ]; then
  build="$(cd "${1:-$root/build}" 2>/dev/null && pwd)" || { echo "e2e: no build folder ${1:-$root/build}" >&2; exit 1; }
  if [ ! -x "$build/tolvarine-docs" ]; then
    echo "e2e: $build/tolvarine-docs is missing; build the application first" >&2
    exit 1
  fi
  for tool in node npm WebKitWebDriver xvfb-run dbus-run-session git xdotool; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed (run scripts/setup.sh)" >&2; exit 1; }
  done

  # npm ci only when the lock file changed since the last install; no install
  # scripts, so no package tries to fetch a browser driver of its own.
  stamp="$here/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$here/package-lock.json" -nt "$stamp" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error) || exit 1
  fi

  # A throw-away home so the user's recent list, window state and caches stay untouched.
  scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvarine-e2e.XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" TOLVARINE_E2E_SCRATCH="$scratch"
# The folder dialog's answer under --automation; tests point this link at the folder they "choose".
export TOLVARINE_TEST_FOLDER_DIALOG="$scratch/folder-dialog"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
  export TOLVARINE_E2E_INNER=1
  logs="$build/e2e-logs"
  mkdir -p "$logs"
  # The bus and the X server chatter on the session's streams: that goes to a log,
  # while the tests themselves write to this script's streams (fds 7 and 8).
  dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$0" "$build" \
    7>&1 8>&2 >"$logs/session.log" 2>&1
  exit $?
fi

# Inside the D-Bus session and the X display.
exec 1>&7 2>&8 7>&- 8>&-
build="$1"
logs="$build/e2e-logs"
mkdir -p "$build/screenshots"

port="$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')"
# Its own process group, so the application it launches goes down with it.
setsid WebKitWebDriver --port="$port" --host=local >"$logs/webdriver.log" 2>&1 &
driver=$!
cleanup() {
  kill -TERM -- "-$driver" 2>/dev/null
  for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$driver" 2>/dev/null || break; sleep 0.2; done
  kill -KILL -- "-$driver" 2>/dev/null
}
trap cleanup EXIT

for _ in $(seq 1 50); do
  if node -e 'fetch(`http://127.0.0.1:${process.argv[1]}/status`).then(r=>process.exit(r.ok?0:1),()=>process.exit(1))' "$port"; then
    ready=1; break
  fi
  kill -0 "$driver" 2>/dev/null || break
  sleep 0.2
done
if [ -z "${ready:-}" ]; then
  echo "e2e: WebKitWebDriver did not start; see $logs/webdriver.log" >&2
  cat "$logs/webdriver.log" >&2
  exit 1
fi

export TOLVARINE_E2E_BUILD="$build" TOLVARINE_E2E_PORT="$port" TOLVARINE_E2E_ROOT="$root"
cd "$here"
node --test --test-concurrency=1 --test-reporter=spec --test-timeout=120000 ${E2E_FILES:-./*.test.mjs}
rc=$?
[ $rc -ne 0 ] && echo "e2e: failed; driver and application output: $logs/webdriver.log" >&2
exit $rc
