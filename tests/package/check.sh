#!/usr/bin/env bash
# The Debian package: built, its contents and metadata checked by Debian's own tools,
# then unpacked into a temporary root and the installed program started under Xvfb.
#
#   tests/package/check.sh BUILD_DIR      (BUILD_DIR: the test build, for the comparison run)
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
failures=0
fail() { echo "package: $*" >&2; failures=$((failures + 1)); }

deb="$("$root/scripts/package.sh")" || { echo "package: the build failed" >&2; exit 1; }
echo "package: $deb ($(du -k "$deb" | cut -f1) kB compressed)"

fields="$(dpkg-deb --field "$deb" Package Version Architecture Depends)"
echo "$fields"
grep -q '^Depends: .*libwebkit2gtk-4.1-0' <<<"$fields" || fail "Depends lacks the libraries the program links"
grep -q '^Depends: .*\bgit\b' <<<"$fields" || fail "Depends lacks git"

staged="$(mktemp -d "${TMPDIR:-/tmp}/tolvarine-package.XXXXXX")"
trap 'rm -rf "$staged"' EXIT
dpkg-deb -x "$deb" "$staged"
for f in usr/bin/tolvarine-docs usr/share/applications/tolvarine-docs.desktop \
  usr/share/metainfo/cloud.tolvarine.docs.metainfo.xml usr/share/man/man1/tolvarine-docs.1.gz \
  usr/share/icons/hicolor/{32x32,128x128,256x256}/apps/tolvarine-docs.png \
  usr/share/doc/tolvarine-docs/copyright usr/share/doc/tolvarine-docs/changelog.gz; do
  [ -e "$staged/$f" ] || fail "missing /$f"
done
echo "package: installed size $(du -sk "$staged/usr" | cut -f1) kB"
grep -q '^MimeType=.*x-scheme-handler/tolvarine;' "$staged/usr/share/applications/tolvarine-docs.desktop" ||
  fail "the desktop entry does not claim tolvarine: links"

desktop-file-validate "$staged/usr/share/applications/tolvarine-docs.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$staged/usr/share/metainfo/cloud.tolvarine.docs.metainfo.xml" ||
  fail "appstreamcli validate"
# Errors fail the check; warnings are printed for whoever reads the log.
lint="$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges')"
[ -n "$lint" ] && echo "$lint"
grep -q '^E: ' <<<"$lint" && fail "lintian reports errors"
man -l "$staged/usr/share/man/man1/tolvarine-docs.1.gz" >/dev/null 2>&1 || fail "the manual page does not render"

# The installed program: its command line, then its window from the unpacked layout.
"$staged/usr/bin/tolvarine-docs" --version | grep -q '^tolvarine-docs ' || fail "--version of the installed program"
TOLVARINE_INSTALLED_ROOT="$staged" E2E_FILES="$here/installed.mjs" "$root/tests/e2e/run.sh" "$build" ||
  fail "the installed program did not show its picker"

[ "$failures" -eq 0 ] && echo "package: all checks pass"
exit "$failures"
