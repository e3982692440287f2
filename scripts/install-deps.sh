#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kuvo needs.
# Does nothing when all of them are already present, so it is cheap to call
# before each build.
set -euo pipefail

packages=(
  # build tools
  build-essential cmake ninja-build pkg-config git
  # Qt 6 (Widgets, PrintSupport, Svg) and its tools
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libgl-dev
  # Qt's own dialog texts in Finnish (qtbase_fi.qm)
  qt6-translations-l10n
  # storage, crypto, archives, mail, translations, barcodes
  libsqlite3-dev sqlite3 libpq-dev libssl-dev libsodium-dev libzip-dev zlib1g-dev zip unzip p7zip-full
  libcurl4-openssl-dev libgettextpo-dev gettext libzint-dev
  # fonts the built-in templates use
  fonts-dejavu-core fonts-dejavu-extra
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-aiosmtpd openssl xvfb xauth x11-utils poppler-utils zbar-tools imagemagick
  # the throwaway PostgreSQL server the tests start (initdb, pg_ctl)
  postgresql
  # the locales the tests run kuvo-cli under (Finnish and English formats)
  locales
  # the Debian package (scripts/package.sh) and the tests that check it
  dpkg-dev lintian desktop-file-utils appstream man-db
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Generates the locales the tests need once the locales package is there.
generate_locales() {
  local wanted=()
  for loc in fi_FI.UTF-8 en_US.UTF-8; do
    if ! locale -a 2>/dev/null | grep -qix "${loc%%.*}.utf8"; then
      wanted+=("$loc")
    fi
  done
  if [ ${#wanted[@]} -gt 0 ] && command -v locale-gen >/dev/null; then
    for loc in "${wanted[@]}"; do
      if ! grep -q "^${loc} UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "${loc} UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
      fi
    done
    $SUDO locale-gen >/dev/null
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales
