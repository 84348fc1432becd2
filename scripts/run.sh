#!/usr/bin/env bash
# Sets up the machine, builds the app and the demo stack, starts the stack on loopback
# (scripts/servers.sh), opens the app with demo settings that point at it, and stops the stack
# when the app closes, crashes or the script is interrupted. The app keeps its vendas.db in the
# working folder: run/ in the repository unless VENDAS_WORKDIR says otherwise.
# A stack that was already running (scripts/servers.sh start) is used and left running.
# VENDAS_SEM_CONSTRUIR=1 skips the setup and the build (the stack tests use it on a built tree).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ "${VENDAS_SEM_CONSTRUIR:-}" != 1 ]; then
  bash scripts/setup.sh
  bash scripts/build.sh --target vendas vendas-db vendas-site vendas-middleware
fi

export VENDAS_STACK="${VENDAS_STACK:-$root/run/stack}"
config="$root/config/vendas-demo.ini"
parar=0
situacao=0
bash scripts/servers.sh status >/dev/null 2>&1 || situacao=$?
if [ "$situacao" = 0 ]; then
  echo "run: usando a pilha que já está rodando"
elif [ "$situacao" = 3 ]; then
  # Some piece of a running stack died: it is restarted, and the stack is left running as found.
  echo "run: reiniciando o que parou na pilha que já está rodando"
  bash scripts/servers.sh start || echo "run: a pilha não se recompôs; o app abre assim mesmo" >&2
else
  parar=1
  trap 'bash "$root/scripts/servers.sh" stop >/dev/null 2>&1 || true' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  if ! bash scripts/servers.sh start; then
    echo "run: a pilha de demonstração não subiu; o app abre sem servidores (modo offline)" >&2
  fi
fi
[ -f "$VENDAS_STACK/vendas-demo.ini" ] && [ -f "$VENDAS_STACK/estado.env" ] && config="$VENDAS_STACK/vendas-demo.ini"
export VENDAS_SETTINGS="${VENDAS_SETTINGS:-$config}"

work="${VENDAS_WORKDIR:-$root/run}"
mkdir -p "$work"
cd "$work"
# Not exec: the stack must be stopped after the app ends, whatever way it ends.
status=0
"${VENDAS_BUILD:-$root/build}/Client/vendas" "$@" || status=$?
[ "$parar" = 1 ] && echo "run: parando a pilha"
exit "$status"
