#!/usr/bin/env bash
# Sets up the machine, builds the app and opens it with the demo settings. The app keeps its
# vendas.db in the working folder: run/ in the repository unless VENDAS_WORKDIR says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
bash scripts/build.sh --target vendas vendas-db
export VENDAS_SETTINGS="${VENDAS_SETTINGS:-$root/config/vendas-demo.ini}"
work="${VENDAS_WORKDIR:-$root/run}"
mkdir -p "$work"
cd "$work"
exec "$root/build/Client/vendas" "$@"
