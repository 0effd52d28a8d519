#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine lacks to build, run and test the
# application. Safe to run again: apt and npm only act on what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  libbrotli-dev nlohmann-json3-dev libarchive-dev libsodium-dev libxml2-dev
  libgtest-dev googletest
  xvfb xauth dbus dbus-x11 webkit2gtk-driver imagemagick xdotool
  fonts-dejavu-core libgl1-mesa-dri xdg-utils desktop-file-utils
  dpkg-dev lintian appstream man-db
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# UI dependencies: reinstall only when the lock file changed since the last install.
cd "$here/ui"
stamp="node_modules/.package-lock.json"
if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
  npm ci --no-audit --no-fund
fi
