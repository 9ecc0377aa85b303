#!/usr/bin/env bash
# Installs what is missing, builds tspot and kinview (optimised), and starts tspot: the window
# when a display is available, otherwise the console report of the roots given as arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSPOT_TESTS=OFF >/dev/null
cmake --build build -j"${JOBS:-2}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/app/tspot "$@"
fi
echo "No display found (\$DISPLAY and \$WAYLAND_DISPLAY are unset): running the console report." >&2
if [ $# -eq 0 ]; then
  echo "Give the folders to search, for example: scripts/run.sh ~/Pictures" >&2
  exit 2
fi
exec build/app/tspot --list "$@"
