#!/usr/bin/env bash
# scripts/run.sh stops the whole stack however the app ends: after a crash of the app (SIGSEGV)
# and after Ctrl-C (SIGINT to the foreground process group), no process of the stack is left.
# Arguments: source folder, build folder, stack folder.
set -uo pipefail
src=$1 build=$2 pilha=$3
export VENDAS_STACK=$pilha VENDAS_BUILD=$build VENDAS_SEM_CONSTRUIR=1 QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"; bash "$src/scripts/servers.sh" stop >/dev/null 2>&1' EXIT
falhas=0

# Waits until run.sh's app runs with the stack up; prints the app's pid.
espera_app() {
  local run=$1
  for _ in $(seq 1 600); do
    local app
    app=$(pgrep -P "$run" -x vendas || true)
    if [ -n "$app" ] && [ -f "$pilha/estado.env" ]; then echo "$app"; return 0; fi
    sleep 0.2
  done
  return 1
}

pids_pilha() { cat "$pilha"/*.pid 2>/dev/null; }

confere() { # confere CASO PIDS...: none of the stack's processes may be alive
  local caso=$1; shift
  for p in "$@"; do
    if kill -0 "$p" 2>/dev/null; then echo "FALHA ($caso): processo $p da pilha continua vivo"; falhas=1; fi
  done
  [ -f "$pilha/estado.env" ] && { echo "FALHA ($caso): estado.env ficou"; falhas=1; }
}

bash "$src/scripts/servers.sh" stop >/dev/null 2>&1

for caso in queda interrupcao; do
  # A session of its own, with SIGINT at its default action, as in a terminal.
  setsid env --default-signal=INT bash -c "cd '$work' && VENDAS_WORKDIR='$work' exec bash '$src/scripts/run.sh'" \
    >"$work/$caso.log" 2>&1 &
  run=$!
  if ! app=$(espera_app "$run"); then
    echo "FALHA ($caso): o app não abriu"; cat "$work/$caso.log"; kill -TERM -- -"$run" 2>/dev/null; exit 1
  fi
  mapfile -t pids < <(pids_pilha)
  [ "${#pids[@]}" -ge 2 ] || { echo "FALHA ($caso): pilha incompleta"; falhas=1; }
  if [ "$caso" = queda ]; then kill -SEGV "$app"; else kill -INT -- -"$run"; fi
  for _ in $(seq 1 300); do kill -0 "$run" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$run" 2>/dev/null && { echo "FALHA ($caso): run.sh não terminou"; falhas=1; kill -KILL -- -"$run"; }
  confere "$caso" "${pids[@]}"
done

if [ "$falhas" = 0 ]; then echo "run.sh parou a pilha após queda e interrupção"; echo "2 passed, 0 failed"; fi
exit "$falhas"
