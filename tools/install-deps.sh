#!/usr/bin/env bash
# Installs the Debian packages that zr5 builds and tests with, only the ones that are missing. The build
# needs Debian 12 "bookworm" (GCC 12, CMake 3.25, and the library versions it was written against).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config make
  libluajit-5.1-dev lua-cjson-dev lua-lpeg-dev lua-socket-dev
  libzstd-dev zstd zlib1g-dev libcurl4-openssl-dev libssl-dev openssl curl libboost-dev
  nlohmann-json3-dev libfmt-dev libstb-dev libcpp-httplib-dev
  # The readers of bundle content made for untrusted input: Ogg Vorbis clips (vorbisfile), fonts
  # (FreeType), textures (libpng, libjpeg-turbo).
  libvorbis-dev libogg-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The protocol-buffer codecs scripts use (pb, protobuf.c); the compiler makes the tests' fixtures.
  libprotobuf-dev protobuf-compiler
  # RE2: the chat and inline-sprite tag patterns, linear in time on any text.
  libre2-dev
  # The sample's main font (sample/CMakeLists.txt).
  fonts-dejavu-core
  # The system's certificate store: HTTPS checks peers against it (--no-install-recommends skips it).
  ca-certificates
  # The tests' and checks' own scripts, the formatting check (tools/check-format.sh) and the static
  # analysis (tools/tidy.sh).
  python3 clang-format clang-tidy
  # clang and its fuzzing runtime: the fuzz targets (tools/fuzz.sh) and the clang build.
  clang-14 libclang-rt-14-dev
)

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps: this is not a Debian system; install the equivalents of: ${packages[*]}" >&2
  exit 1
fi

if [ -r /etc/os-release ]; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ "$codename" != "bookworm" ]; then
    echo "install-deps: warning: the build is made for Debian 12 \"bookworm\", this is \"${codename:-unknown}\"" >&2
  fi
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    cat >&2 <<MESSAGE
install-deps: these Debian packages are missing: ${missing[*]}
They are installed with apt-get, which needs root, and sudo is not installed. As root, run:

  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}

then run the make command again.
MESSAGE
    exit 1
  fi
  sudo=(sudo)
fi

echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
