#!/usr/bin/env bash
# Installs what is missing, builds the programs without tests and benchmarks
# in build-package/ (or KUVO_PACKAGE_BUILD_DIR), and makes the Debian package
# kuvo_<version>_amd64.deb there with CPack. Run again, it rebuilds only what
# changed. Install the package with: sudo apt install ./build-package/kuvo_<version>_amd64.deb
# Extra arguments go to cpack (for example -B FOLDER for another output folder).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KUVO_PACKAGE_BUILD_DIR:-$top/build-package}"

"$top/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DKUVO_WERROR=ON -DKUVO_BUILD_TESTS=OFF \
    -DKUVO_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
cpack -G DEB "$@"
