#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build needs from Debian's packages (through sudo when not root),
# then configures and builds into the given folder.
#   tools/setup.sh BUILD_DIR [cmake options...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

# Build and test tools (unzip opens the workbooks the tests write, locales has the sources the
# tests make a ru_RU.UTF-8 locale from with localedef), then what the program
# runs with: the XLSX writer (and zlib, which its pkg-config file links), the SQLite and ODBC routes' Qt plugins with unixODBC, fonts
# with Cyrillic glyphs, the checks of the installed files and what `cpack -G DEB` needs to
# compute the package's dependencies, and Debian's checker of packages (lintian).
packages=(build-essential cmake ninja-build pkg-config
          qt6-base-dev libsqlite3-dev libgl-dev libxlsxwriter-dev zlib1g-dev
          libqt6sql6-sqlite libqt6sql6-odbc unixodbc odbcinst libsqliteodbc
          fonts-liberation2 fonts-dejavu-core qt6-translations-l10n
          poppler-utils unzip appstream desktop-file-utils groff-base file locales lintian
          clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
