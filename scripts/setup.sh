#!/usr/bin/env bash
# Sets up a Debian 12 machine for s2draw and builds it into build/.
# Installs only the Debian packages that are missing (through sudo when not root).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev
          libvterm-dev libsixel-dev libchafa-dev libglib2.0-dev
          clang-14 libclang-rt-14-dev strace
          libpng-dev zlib1g-dev libspng-dev libdeflate-dev libcli11-dev nlohmann-json3-dev python3-numpy python3-pil
          chromium chromium-driver python3-selenium
          libcpp-httplib-dev)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
