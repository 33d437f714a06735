#!/usr/bin/env bash
# Installs the Debian packages that zr5 builds with (clang for the fuzz targets), only the missing ones.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libzstd-dev zstd libcurl4-openssl-dev libssl-dev openssl curl libboost-dev
  nlohmann-json3-dev libfmt-dev libstb-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
