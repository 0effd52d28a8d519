#!/bin/sh
# The program's command line without a display: help and version print and succeed,
# mistakes get one line on standard error and status 2, and no window is attempted.
#   tests/shell/command_line.sh PROGRAM VERSION
set -u
program="$1"
version="$2"
failures=0
out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

check() {  # expected-status expected-stdout-start expected-stderr args...
  want_status="$1" want_out="$2" want_err="$3"
  shift 3
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" "$@" >"$out" 2>"$err"
  status=$?
  got_out="$(cat "$out")" got_err="$(cat "$err")"
  case "$got_out" in "$want_out"*) ;; *) want_status=fail ;; esac
  if [ "$status" != "$want_status" ] || [ "$got_err" != "$want_err" ]; then
    echo "FAIL: $program $*: status $status, stdout '$got_out', stderr '$got_err'"
    failures=$((failures + 1))
  fi
}

check 0 "tolvarine-docs $version" "" --version
check 0 "Usage: tolvarine-docs" "" --help
check 2 "" "tolvarine-docs: unknown option '--bogus' (try 'tolvarine-docs --help')" --bogus
check 2 "" "tolvarine-docs: no such folder: '/nonexistent/project' (try 'tolvarine-docs --help')" /nonexistent/project
[ "$failures" -eq 0 ] && echo "command line: all cases pass"
exit "$failures"
