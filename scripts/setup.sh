#!/usr/bin/env bash
# Installs the Debian packages that building and testing kelpin need, and only
# those that are missing, so a second run costs nothing. With --bench, also
# what `make bench` compares kelpin with (ripgrep); the tests never need it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libncurses-dev libxxhash-dev libgtest-dev libgmock-dev
  libvterm-dev clang libclang-rt-14-dev
  man-db dpkg-dev file
  lintian
  # The print journey's private spooler: cupsd, the real lp and lpadmin, and
  # CUPS's filter for plain text (texttotext).
  cups-daemon cups-client cups-filters
)
if [ "${1:-}" = "--bench" ]; then
  packages+=(ripgrep)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "kelpin setup: missing packages: ${missing[*]}; run as root or install them." >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
