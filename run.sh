#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up, makes the demo database when it is missing, and opens the window.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/tools/setup.sh" "$here/build"
db="$here/build/ats-demo.db"
if [ ! -f "$db" ]; then
  echo "Making the demo database $db"
  "$here/build/data/demo/ats-demo-db" --output "$db"
fi
exec "$here/build/ats-report" "$@"
