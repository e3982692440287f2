#!/usr/bin/env bash
# Configures (once) and builds Kuvo in build/ with every core.
# Usage: scripts/build.sh [extra cmake -D options for the first configure]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KUVO_BUILD_DIR:-$top/build}"

"$top/scripts/install-deps.sh"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DKUVO_WERROR=ON "$@"
fi
cmake --build "$build" --parallel "$(nproc)"
