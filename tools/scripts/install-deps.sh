#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test Quillon AI.
# Idempotent: packages already present are skipped, so a second run costs one dpkg query.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-svg-dev qt6-httpserver-dev
  libqt6svg6 qt6-qpa-plugins libgl-dev
  qcoro-qt6-dev nlohmann-json3-dev libargon2-dev libssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libmd4c-dev libcmark-dev
  zlib1g-dev python3-docx python3-openpyxl poppler-utils qpdf
  clang libclang-rt-14-dev
  xvfb xauth x11-utils libxcb1-dev dbus-daemon
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 pulseaudio pulseaudio-utils
  fonts-dejavu-core
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
