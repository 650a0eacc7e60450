#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing,
# and fetches the source package whose files the build reads (once).
# Runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config ccache lld
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  clang libclang-rt-14-dev
  rapidjson-dev
  libsdl2-dev libgl1-mesa-dev libgl1-mesa-dri libpng-dev zlib1g-dev libssl-dev
  libimgui-dev libstb-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  xdotool x11-apps
  espeak-ng
  # glslang-dev's CMake files name the validator of glslang-tools (not a
  # dependency of the package), so both are installed.
  glslang-dev glslang-tools
  verbiste hunspell-fr-comprehensive
  wfrench
  dpkg-dev debian-archive-keyring
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The anti-aliasing pass's reference shader and look-up tables come from
# Debian's source package vkbasalt 0.3.2.8-1 (bookworm): src/shader/smaa.h,
# src/AreaTex.h and src/SearchTex.h, MIT (Jimenez et al.). The package is
# fetched once into a cache outside the source tree, with a source list and
# package lists of its own (the machine's apt sources stay as they are); the
# build reads the three files from there after checking them against
# cmake/vkbasalt.sha256. A cache whose files match is left alone.
cache=${BREVANTA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/brevanta}
unpacked=$cache/vkbasalt-0.3.2.8-1
sums=$(cd "$(dirname "$0")/.." && pwd)/cmake/vkbasalt.sha256
if ! (cd "$unpacked" 2>/dev/null && sha256sum --quiet -c "$sums" >/dev/null 2>&1); then
  echo "Fetching the source package vkbasalt 0.3.2.8-1 into $cache"
  work=$cache/apt
  rm -rf "$work" "$unpacked"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/source"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$work/sources.list"
  apt_own=(-q -o "Dir::Etc::sourcelist=$work/sources.list" -o Dir::Etc::sourceparts=- -o "Dir::State::Lists=$work/lists"
           -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=$(id -un)")
  apt-get "${apt_own[@]}" update
  (cd "$work/source" && apt-get "${apt_own[@]}" source vkbasalt=0.3.2.8-1)
  mv "$work/source/vkbasalt-0.3.2.8" "$unpacked"
  rm -rf "$work"
  (cd "$unpacked" && sha256sum --quiet -c "$sums")
fi
