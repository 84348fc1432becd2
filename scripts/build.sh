#!/usr/bin/env bash
# Configures and builds into build/ (incremental). Extra arguments go to the build step,
# e.g. scripts/build.sh --target vendas
# scripts/build.sh --pacote builds the middleware and its Debian package,
# build/pacotes/vendas-middleware_<versão>_<arquitetura>.deb (docs/deploy.md).
set -euo pipefail
cd "$(dirname "$0")/.."
extra=()
[ "${CI:-}" = "true" ] && extra+=(-DVENDAS_WERROR=ON)
# ccache, when installed, lets several checkouts of the project share compiled objects.
if command -v ccache >/dev/null 2>&1; then
  extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$(pwd)")}" CCACHE_NOHASHDIR=1
fi
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
fi
if [ "${1:-}" = "--pacote" ]; then
  cmake --build build -j2 --target vendas-middleware
  cpack --config build/CPackConfig.cmake -B build/pacotes >/dev/null
  ls build/pacotes/vendas-middleware_*.deb
  exit 0
fi
cmake --build build -j2 "$@"
