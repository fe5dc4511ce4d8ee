#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
# Needs root (or sudo).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
          libsqlite3-dev libicu-dev libsodium-dev libssl-dev libical-dev googletest libgtest-dev libbenchmark-dev
          xvfb xauth poppler-utils fonts-dejavu-core ccache
          breeze-icon-theme libqrencode-dev zbar-tools libzip-dev zlib1g-dev dpkg-dev
          libpq-dev postgresql util-linux)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
