#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need,
# only when something is missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ libsqlite3-dev qt6-base-dev libqt6sql6-sqlite
          qt6-translations-l10n fonts-dejavu-core fonts-liberation)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
