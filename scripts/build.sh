#!/usr/bin/env bash
# Configures and builds into build/ (incremental). Extra arguments go to the build step,
# e.g. scripts/build.sh --target vendas
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DVENDAS_WERROR=ON)
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
fi
cmake --build build -j2 "$@"
