#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Kuvo desktop program.
# The data lives in ~/Library/Kuvo/ (kuvo.db and settings.xml).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/build.sh"
exec "${KUVO_BUILD_DIR:-$top/build}/bin/kuvo" "$@"
