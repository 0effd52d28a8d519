#!/usr/bin/env bash
# What a status bar refresh costs on a long history: each git command the bar calls,
# run headlessly through the invoke tool (a process start, the whole command table and
# git), against the same git command lines run by hand, in one run.
#
#   bench/status_bar.sh [-n RUNS] [BUILD_DIR]      (default: 21 runs, build/)
#
# The repository (20,000 commits, 5,000 pages under .project/docs, a bare clone as its
# upstream, three local commits not pushed and a few pages edited) is built once with
# git fast-import and kept in ${TMPDIR:-/tmp}/tolvarine-bench-status-bar; delete that
# folder to build it again. Figures are the median and the 95th percentile in ms.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"

runs=21
while getopts "n:h" opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    *) sed -n '2,11p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
build="$(cd "${1:-$root/build}" 2>/dev/null && pwd)" || { echo "bench: no build folder ${1:-$root/build}" >&2; exit 1; }
invoke="$build/tolvarine-docs-invoke"
[ -x "$invoke" ] || { echo "bench: build $invoke first" >&2; exit 1; }

# The user's git configuration must not change the figures.
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 LC_ALL=C.UTF-8

pages=5000 commits=20000
cache="${TMPDIR:-/tmp}/tolvarine-bench-status-bar"
repo="$cache/project"
old_page="section-00/page-0000.md"   # only in the first commit: its log walks the whole history
recent_page="section-01/page-0050.md"  # changed by the last commits

build_repo() {
  rm -rf "$cache"
  mkdir -p "$cache"
  git init -q -b main "$repo"
  echo "bench: building $commits commits with $pages pages in $cache" >&2
  # Commit 1 adds every page; then three commits in four change one page (never
  # page 0), the fourth a file outside the docs.
  awk -v pages="$pages" -v commits="$commits" '
    function data(s) { printf "data %d\n%s\n", length(s), s }
    function header(n, msg) {
      printf "commit refs/heads/main\ncommitter Bench <bench@example.com> %d +0000\n", 1600000000 + n * 60
      data(msg)
    }
    function page(i) { return sprintf(".project/docs/section-%02d/page-%04d.md", int(i / 50), i) }
    BEGIN {
      header(1, "Add the pages")
      for (i = 0; i < pages; i++) { printf "M 100644 inline %s\n", page(i); data(sprintf("# Page %d\n\nFirst text.\n", i)) }
      for (n = 2; n <= commits; n++) {
        if (n % 4 == 0) {
          header(n, "Code " n)
          printf "M 100644 inline src/app.txt\n"; data("revision " n "\n")
        } else {
          p = n > commits - 3 ? 50 : 1 + (n * 7919) % (pages - 1)
          header(n, "Edit page " p)
          printf "M 100644 inline %s\n", page(p); data(sprintf("# Page %d\n\nRevision %d.\n", p, n))
        }
      }
    }' | git -C "$repo" fast-import --quiet
  git -C "$repo" reset -q --hard
  git clone -q --bare "$repo" "$cache/cloud.git"
  git -C "$cache/cloud.git" update-ref refs/heads/main main~3
  git -C "$repo" remote add origin "$cache/cloud.git"
  git -C "$repo" fetch -q origin
  git -C "$repo" branch -q -u origin/main
  for i in 10 20 30; do
    echo "Edited." >>"$repo/.project/docs/section-00/page-00$i.md"
  done
  echo "# New" >"$repo/.project/docs/new page.md"
  touch "$cache/ready"
}
[ -f "$cache/ready" ] || build_repo

# ms of one run of "$@".
ms() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }'
}
# "ms-of-A ms-of-B" for each of `runs` runs of the commands A and B, taken in turns so
# that other work on the machine and git's own caches weigh on both alike; two untimed
# runs of each first.
timed() {
  local i a b
  for i in 1 2; do "$1" >/dev/null; "$2" >/dev/null; done
  for ((i = 0; i < runs; i++)); do
    a="$(ms "$1")" && b="$(ms "$2")" || exit 1
    echo "$a $b"
  done
}
# "median p95" of column $1 of the numbers on standard input (p95 by nearest rank).
stats() {
  awk -v c="$1" '{ print $c }' | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    r = int(0.95 * NR); if (r < 0.95 * NR) r++
    print m, v[r] }'
}

# The command through the invoke tool; a failure stops the bench.
via() { "$invoke" "$1" "$2" || { echo "bench: $1 $2 failed" >&2; exit 1; }; }
project="{\"projectRoot\":\"$repo\""
via_status() { via git_status "$project}"; }
via_recent_page() { via git_last_commit "$project,\"relPath\":\"$recent_page\"}"; }
via_old_page() { via git_last_commit "$project,\"relPath\":\"$old_page\"}"; }
via_project() { via git_last_commit "$project}"; }
via_sync() { via git_sync_status "$project,\"fetch\":false}"; }
# The git command lines each command runs, as it runs them.
g() { git -C "$repo" -c core.quotePath=false "$@"; }
log_format="--pretty=format:%H%x09%h%x09%an%x09%aI%x09%s"
hand_status() { g status --porcelain=v1 -uall -- .project/docs; }
hand_recent_page() { g log -n1 "$log_format" -- ".project/docs/$recent_page"; }
hand_old_page() { g log -n1 "$log_format" -- ".project/docs/$old_page"; }
hand_project() { g log -n1 "$log_format"; }
hand_sync() {
  g rev-parse --abbrev-ref HEAD
  g rev-parse --abbrev-ref --symbolic-full-name "@{upstream}"
  g rev-list --count origin/main..HEAD -- .project/docs
  g rev-list --count HEAD..origin/main -- .project/docs
}
startup() { "$invoke" no_such_command '{}' || true; }

rows=(
  "git_status|status"
  "git_last_commit, a page changed last|recent_page"
  "git_last_commit, a page never changed|old_page"
  "git_last_commit, the project|project"
  "git_sync_status, no fetch|sync"
)

sync="$(via_sync)"
changed="$(via_status | grep -o rel_path | wc -l)"
echo "Status bar refresh on $commits commits and $pages pages ($changed changed; sync: $sync)"
echo "$runs runs each after 2 warm-ups; ms"
printf '%-38s %17s %17s %8s\n' "" "invoke tool" "git by hand" "ratio"
printf '%-38s %8s %8s %8s %8s %8s\n' "" median p95 median p95 median
read -r s_med s_p95 < <(timed startup true | stats 1)
printf '%-38s %8.1f %8.1f\n' "invoke tool start-up (unknown command)" "$s_med" "$s_p95"
for row in "${rows[@]}"; do
  IFS='|' read -r name call <<<"$row"
  timed "via_$call" "hand_$call" >"$cache/times"
  read -r v_med v_p95 < <(stats 1 <"$cache/times")
  read -r h_med h_p95 < <(stats 2 <"$cache/times")
  printf '%-38s %8.1f %8.1f %8.1f %8.1f %7.2fx\n' "$name" "$v_med" "$v_p95" "$h_med" "$h_p95" \
    "$(awk -v a="$v_med" -v b="$h_med" 'BEGIN { print a / b }')"
done
