#!/usr/bin/env bash
# Installs every package the build and the tests need, from Debian.
# Cheap when all is present: it asks dpkg first and calls apt only for what is missing.
set -euo pipefail

packages=(
  build-essential
  cmake
  pkg-config
  ccache
  libxml2-dev
  libcli11-dev
  # The report for programs (tandrel --json), and the tests that check it
  # against its schema.
  nlohmann-json3-dev
  python3-jsonschema
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # The tandrel program's allocator, and xz to unpack the benchmark projects.
  libjemalloc-dev
  xz-utils
  # The fuzz target (make fuzz): clang with libFuzzer and the sanitizer
  # runtimes, which are only a recommendation of clang.
  clang
  libclang-rt-14-dev
  # Sync by sound: FFmpeg's libraries decode the media, FFTW correlates;
  # ffmpeg, sox and espeak-ng make the test media at test time.
  libavformat-dev
  libavcodec-dev
  libswresample-dev
  libavutil-dev
  libfftw3-dev
  ffmpeg
  sox
  espeak-ng
  # tandrel-app: Qt 6 widgets (with Qt Test), the platform plugins for a
  # desktop session, SVG icons, and a font for the offscreen test platform's
  # screenshots.
  qt6-base-dev
  qt6-qpa-plugins
  libqt6svg6
  fonts-dejavu-core
)

missing=()
for pkg in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
