#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: C++ (CTest), UI (Vitest, type
# check and lint), end-to-end (the real application under Xvfb via WebDriver) and the
# Debian package (built, checked by Debian's tools, its program started).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TOLVARINE_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" || exit 1

# Each suite's output is kept, so what failed can be repeated last, where a reader of
# the run's tail sees it.
logs="$build/test-logs"
mkdir -p "$logs"
log_of() { printf '%s/%s.log' "$logs" "$(printf '%s' "$1" | tr -c 'a-z0-9' '-')"; }
failed=()
run() {
  local name="$1"; shift
  echo "=== $name"
  if ! "$@" 2>&1 | tee "$(log_of "$name")"; then failed+=("$name"); fi
}
run "core tests (ctest)" ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
run "ui type check" bash -c "cd '$root/ui' && npm run --silent typecheck"
run "ui lint (eslint)" bash -c "cd '$root/ui' && npm run --silent lint"
run "ui tests (vitest)" bash -c "cd '$root/ui' && npm test --silent"
run "end-to-end" "$root/tests/e2e/run.sh" "$build"
run "debian package" "$root/tests/package/check.sh" "$build"

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "=== the end of what failed: $name"
    tail -n 80 "$(log_of "$name")"
  done
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all test suites passed"
