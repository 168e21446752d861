#!/usr/bin/env bash
# Configures and builds for Windows x64 into build/ (or $1): everything, or
# only the targets named after the folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift $(($# > 0 ? 1 : 0))
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=()
(($#)) && targets=(--target "$@")
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
