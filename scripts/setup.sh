#!/usr/bin/env bash
# Installs the Debian packages that kelpin needs, and only those that are
# missing, so a second run costs nothing.
#
#   setup.sh            building and every test (`make test`, .ci/run)
#   setup.sh --run      building and running kelpin only (`make run`)
#   setup.sh --package  building and packaging (`make package`)
#   setup.sh --bench    what `make bench` compares kelpin with (ripgrep, bsdtar) as well
set -euo pipefail

# Compiler, build tools and the libraries kelpin links.
run_packages=(build-essential cmake ninja-build pkg-config libncurses-dev libxxhash-dev libarchive-dev)
# cpack's Debian generator reads the binary with file(1) to work out Depends
# (dpkg-shlibdeps comes with build-essential).
package_packages=(file)
test_packages=(
  libgtest-dev libgmock-dev
  # The terminal emulator of the end-to-end tests; clang and its libFuzzer
  # runtime for the fuzz targets; the formatting check.
  libvterm-dev clang libclang-rt-14-dev clang-format
  # The package check: manual page rendering, Debian's tools and lintian.
  man-db dpkg-dev lintian
  # The print journey's private spooler: cupsd, the real lp and lpadmin, and
  # CUPS's filter for plain text (texttotext).
  cups-daemon cups-client cups-filters
  # localedef's sources, for the tests that build a Latin-1 locale.
  locales
  # Discs made by the tests: ISO images, ZIP and LHA archives, compressed lists.
  genisoimage xorriso zip jlha-utils bzip2 xz-utils
)

case "${1:-}" in
  --run) packages=("${run_packages[@]}") ;;
  --package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  --bench) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}" ripgrep libarchive-tools) ;;
  *)
    echo "Usage: setup.sh [--run | --package | --bench]" >&2
    exit 2
    ;;
esac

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
