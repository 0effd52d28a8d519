#!/usr/bin/env bash
# What the application's shell costs over the smallest GTK 3 + WebKitGTK 4.1 program
# staged the same way (bench/shell/bare_page.c): start to visible window, memory of the
# process tree with the picker shown, and the command round trip from the page.
#
#   bench/shell_startup.sh [-n RUNS] [-r ROUND_TRIP_RUNS] [-P PAGES] [-p] [BUILD_DIR]
#
# RUNS (default 7) start-ups of each program, alternating; ROUND_TRIP_RUNS (default 3,
# 0 to skip) of each for the round trip. BUILD_DIR (default build/) must hold tolvarine-docs; the
# bare page and the probe are compiled into BUILD_DIR/bench-shell. Everything runs under
# Xvfb and a private D-Bus session with a throw-away home, as the end-to-end tests do.
# Logs, with the application's TOLVARINE_TRACE lines, stay in BUILD_DIR/bench-shell/logs.
# Other work on the machine skews the figures: each run waits (up to QUIET_WAIT_S,
# default 60 s) until the CPUs are at most 15 % busy, and the runs that started on a
# busy machine are counted in the output. -p (root only) runs everything in a session
# of its own at nice -15 (the scheduler's autogroup and each process) instead of waiting,
# so that other work disturbs the figures less. -P PAGES opens a project window on a demo
# project grown to PAGES pages instead of the picker (its window shows once the tree is
# listed and the first page is drawn); its goal is then 1.5x the bare page.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"

if [ -z "${TOLVARINE_BENCH_INNER:-}" ]; then
  runs=7 rt_runs=3 priority=() pages=0
  while getopts "n:r:P:ph" opt; do
    case "$opt" in
      n) runs="$OPTARG" ;;
      r) rt_runs="$OPTARG" ;;
      P) pages="$OPTARG" ;;
      p) priority=(setsid --wait sh -c 'echo "$0" >/proc/self/autogroup && exec nice -n "$0" "$@"' -15) ;;
      *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
  done
  shift $((OPTIND - 1))
  build="$(cd "${1:-$root/build}" 2>/dev/null && pwd)" || { echo "bench: no build folder ${1:-$root/build}" >&2; exit 1; }
  [ -x "$build/tolvarine-docs" ] || { echo "bench: build $build/tolvarine-docs first" >&2; exit 1; }
  for tool in cc pkg-config xvfb-run dbus-run-session WebKitWebDriver node; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is not installed" >&2; exit 1; }
  done

  out="$build/bench-shell"
  mkdir -p "$out"
  rm -rf "$out/logs"
  mkdir -p "$out/logs"
  cc -O2 -Wall -o "$out/bare_page" "$here/shell/bare_page.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
  cc -O2 -Wall -o "$out/start_probe" "$here/shell/start_probe.c" $(pkg-config --cflags --libs x11)

  scratch="$(mktemp -d "${TMPDIR:-/tmp}/tolvarine-bench.XXXXXX")"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/home" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME DBUS_SESSION_BUS_ADDRESS
  unset TOLVARINE_GPU TOLVARINE_DEVTOOLS TOLVARINE_CONSOLE
  # No update check may reach the network (it starts 5 s in, after the figures anyway).
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" TOLVARINE_UPDATE_FEED="http://127.0.0.1:9/feed"
  export TOLVARINE_BENCH_INNER=1 TOLVARINE_BENCH_PRIORITY="${priority[*]:+-15}" TOLVARINE_BENCH_PROJECT=""
  if [ "$pages" -gt 0 ]; then
    TOLVARINE_BENCH_PROJECT="$("$root/scripts/demo-project.sh" "$scratch")"
    bench_docs="$TOLVARINE_BENCH_PROJECT/.project/docs/90-bench"
    mkdir -p "$bench_docs"
    for i in $(seq 1 "$pages"); do printf '# Page %s\n\nText of page %s.\n' "$i" "$i" >"$bench_docs/$(printf %03d "$i")-page-$i.md"; done
  fi
  if [ ${#priority[@]} -gt 0 ]; then
    [ "$(id -u)" -eq 0 ] || { echo "bench: -p needs root" >&2; exit 1; }
    export QUIET_WAIT_S=0
  fi
  rc=0
  "${priority[@]}" dbus-run-session -- xvfb-run -a -s "-screen 0 1400x900x24 -nolisten tcp" "$0" "$build" "$runs" "$rt_runs" \
    7>&1 8>&2 >"$out/logs/session.log" 2>&1 || rc=$?
  exit $rc
fi

# Inside the D-Bus session and the X display; the bus and X chatter go to session.log.
exec 1>&7 2>&8 7>&- 8>&-
build="$1" runs="$2" rt_runs="$3"
out="$build/bench-shell"
logs="$out/logs"
settle_ms=1500
app=("$build/tolvarine-docs" ${TOLVARINE_BENCH_PROJECT:+"$TOLVARINE_BENCH_PROJECT"})
bare=("$out/bare_page")
visible_goal=1.25
[ -n "$TOLVARINE_BENCH_PROJECT" ] && visible_goal=1.5

# Share of all CPUs busy over half a second, in percent.
busy_share() {
  local a b
  a=$(awk '$1 == "cpu" {print $2 + $3 + $4 + $7 + $8, $5 + $6}' /proc/stat)
  sleep 0.5
  b=$(awk '$1 == "cpu" {print $2 + $3 + $4 + $7 + $8, $5 + $6}' /proc/stat)
  awk -v a="$a" -v b="$b" 'BEGIN { split(a, x, " "); split(b, y, " "); busy = y[1] - x[1]; all = busy + y[2] - x[2]; print (all > 0 ? int(100 * busy / all) : 0) }'
}
busy_runs=0
wait_quiet() {
  local end=$((SECONDS + ${QUIET_WAIT_S:-60}))
  while [ "$(busy_share)" -gt 15 ]; do
    if [ $SECONDS -ge $end ]; then busy_runs=$((busy_runs + 1)); return; fi
    sleep 1
  done
}

probe() {  # probe NAME INDEX PROGRAM...
  local name="$1" i="$2"
  shift 2
  wait_quiet
  if ! TOLVARINE_TRACE=1 "$out/start_probe" --settle-ms "$settle_ms" -- "$@" >"$logs/$name.$i.out" 2>"$logs/$name.$i.err"; then
    echo "bench: $name run $i failed; see $logs/$name.$i.err" >&2
    exit 1
  fi
}

# Warm-up (font caches in the fresh home, files into the page cache): not counted.
probe bare warm "${bare[@]}"
probe app warm "${app[@]}"
for i in $(seq 1 "$runs"); do
  probe bare "$i" "${bare[@]}"
  probe app "$i" "${app[@]}"
  printf '.' >&2
done
for i in $(seq 1 "$rt_runs"); do
  wait_quiet
  timeout 120 "${bare[@]}" --round-trips "$here/shell/round_trip.js" --settle-ms "$settle_ms" \
    >"$logs/bare.rt.$i.out" 2>"$logs/bare.rt.$i.err" || { echo "bench: bare round trips failed; see $logs/bare.rt.$i.err" >&2; exit 1; }
  wait_quiet
  timeout 180 node "$here/shell/app_round_trip.mjs" "${app[0]}" "$here/shell/round_trip.js" "$settle_ms" \
    >"$logs/app.rt.$i.out" 2>"$logs/app.rt.$i.err" || { echo "bench: app round trips failed; see $logs/app.rt.$i.err" >&2; exit 1; }
  printf '.' >&2
done
echo >&2

median() { sort -g | awk '{v[NR] = $1} END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { cat "$logs/$1".[0-9]*.out | awk -v k="$2" '$1 == k {print $2}'; }
# PSS of one kind of process per run, in KiB.
pss_of() { for f in "$logs/$1".[0-9]*.out; do awk -v p="$2" '$1 == "proc" && $3 ~ p {s += $4} END {print s + 0}' "$f"; done; }
round_trips() { cat "$logs/$1".rt.*.out 2>/dev/null | tr -d '[]' | tr ',' '\n' | grep -v '^$' || true; }

bare_visible=$(field bare visible_ms | median)
app_visible=$(field app visible_ms | median)
bare_cpu=$(field bare cpu_ms | median)
app_cpu=$(field app cpu_ms | median)
bare_pss=$(field bare pss_kib | median)
app_pss=$(field app pss_kib | median)
bare_uss=$(field bare uss_kib | median)
app_uss=$(field app uss_kib | median)
bare_rt=$(round_trips bare | median)
app_rt=$(round_trips app | median)

echo
echo "Shell start-up: $runs runs each (alternating), round trips: $rt_runs runs of 30 batches x 100 calls each"
[ -n "$TOLVARINE_BENCH_PROJECT" ] && echo "The application opens a project window on $(find "$TOLVARINE_BENCH_PROJECT/.project/docs" -name '*.md' | wc -l) pages."
[ -n "$TOLVARINE_BENCH_PRIORITY" ] && echo "All runs at nice $TOLVARINE_BENCH_PRIORITY."
[ "$busy_runs" -gt 0 ] && echo "WARNING: $busy_runs of $((2 * (runs + rt_runs) + 2)) runs started while other work kept the CPUs busy"
awk -v goal="$visible_goal" -v bv="$bare_visible" -v av="$app_visible" -v bc="$bare_cpu" -v ac="$app_cpu" -v bp="$bare_pss" -v ap="$app_pss" -v bu="$bare_uss" -v au="$app_uss" \
  -v br="$bare_rt" -v ar="$app_rt" '
function verdict(ok) { return ok ? "ok" : "OVER" }
BEGIN {
  printf "%-38s %12s %12s %8s %8s\n", "median", "bare page", "application", "ratio", "goal"
  printf "%-38s %12.0f %12.0f %7.2fx %8s %s\n", "start to visible window (ms)", bv, av, av / bv, "<=" goal "x", verdict(av / bv <= goal)
  printf "%-38s %12.0f %12.0f %7.2fx\n", "  CPU time of the tree by then (ms)", bc, ac, ac / bc
  printf "%-38s %12.1f %12.1f %7.2fx %8s %s\n", "PSS of the process tree (MiB)", bp / 1024, ap / 1024, ap / bp, "<=1.20x", verdict(ap / bp <= 1.2)
  printf "%-38s %12.1f %12.1f %7.2fx\n", "  of which private (MiB)", bu / 1024, au / 1024, au / bu
  if (br == "nan" || ar == "nan") printf "%-38s %12s %12s\n", "command round trip (us)", "-", "-"
  else printf "%-38s %12.0f %12.0f %7.2fx %8s %s\n", "command round trip (us)", br, ar, ar / br, "<=300us", verdict(ar <= 300)
}'

echo
echo "PSS by process, median MiB           bare page  application"
for kind in "^(bare_page|tolvarine-docs)$" "^WebKitWebProces" "^WebKitNetworkPr" "^(bwrap|xdg-dbus-proxy)$"; do
  b=$(pss_of bare "$kind" | median) a=$(pss_of app "$kind" | median)
  label=${kind//[\^\$()]/}
  awk -v l="${label//|/ + }" -v b="$b" -v a="$a" 'BEGIN { printf "  %-35s %9.1f %12.1f\n", l, b / 1024, a / 1024 }'
done
echo "(PSS splits each shared page among all processes on the machine that map it: other"
echo " WebKit programs running meanwhile lower it. The private part does not depend on them.)"

# Where the time goes: each TOLVARINE_TRACE point after the start, median ms, side by side.
stages() {  # stages NAME: lines "stage<TAB>ms" of every run
  local i start visible
  for i in $(seq 1 "$runs"); do
    start=$(awk '$1 == "start_ms" {print $2}' "$logs/$1.$i.out")
    visible=$(awk '$1 == "visible_ms" {print $2}' "$logs/$1.$i.out")
    awk -v s="$start" '$1 == "TRACE" { name = $3; for (k = 4; k <= NF; k++) name = name " " $k; if (!(name in seen)) { seen[name] = 1; print name "\t" $2 - s } }' "$logs/$1.$i.err"
    printf 'window mapped (X)\t%s\n' "$visible"
  done
}
stage_medians() {  # stage_medians NAME: lines "stage<TAB>median ms"
  stages "$1" | awk -F'\t' '{ v[$1] = v[$1] " " $2 } END { for (k in v) print k "\t" v[k] }' |
    while IFS=$'\t' read -r name values; do
      printf '%s\t%s\n' "$name" "$(echo "$values" | tr ' ' '\n' | grep -v '^$' | median)"
    done
}
echo
echo "Start-up stages (median ms after start)  bare page  application"
stage_medians bare >"$logs/stages.bare"
stage_medians app >"$logs/stages.app"
awk -F'\t' 'NR == FNR { bare[$1] = $2; next } { printf "%s\t%s\t%s\n", $2, $1, ($1 in bare) ? bare[$1] : "-" }' \
  "$logs/stages.bare" "$logs/stages.app" | sort -g |
  awk -F'\t' '{ printf "  %-38s %9s %12.0f\n", $2, ($3 == "-" ? "-" : sprintf("%.0f", $3)), $1 }'
