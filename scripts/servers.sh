#!/usr/bin/env bash
# The demo stack on loopback: a private MariaDB with the central directory, the demo back offices
# (Firebird files opened embedded by the middleware; with --instancias, served to the instances by
# a Firebird server of the stack over TCP), the middleware, the vendor-site stand-in (HTTP,
# and HTTPS on a certificate made for the stack), the shop's print-server stand-in and a mail server
# (SMTP with STARTTLS and authentication; every message kept as a file).
#
#   scripts/servers.sh start [--grande] [--instancias N]
#                                         build what is missing, start everything, write the state;
#                                         with --instancias, N middleware instances behind HAProxy,
#                                         reaching the back offices through a Firebird server.
#                                         On a stack that runs already, restarts only the pieces
#                                         that died (a killed instance rejoins the balancer)
#   scripts/servers.sh stop               stop every process the stack started
#   scripts/servers.sh status             each piece, running or dead (exit 0 all run, 1 none, 3 some)
#   scripts/servers.sh env                print the state (ports, paths) as shell assignments
#   scripts/servers.sh balcao PRODUTO COR TAMANHO QUANT
#                                         a counter sale in the 'N' back office (takes stock away,
#                                         as another salesperson would), for the reservation demo
#
# Everything lives in $VENDAS_STACK (default run/stack): databases, photos, logs, pid files and
# the state file estado.env. Built data is reused by later starts; it is rebuilt when the
# back-office scripts change. Nothing needs root; every server listens on 127.0.0.1 only; HAProxy
# runs as a process of the stack with its own configuration (never Debian's haproxy service).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
STACK="${VENDAS_STACK:-$root/run/stack}"
BUILD="${VENDAS_BUILD:-$root/build}"
mkdir -p "$STACK"
STACK=$(cd "$STACK" && pwd)

cmd="${1:-status}"
shift || true
grande=0
instancias=0 # 0: one middleware, reached directly; N >= 1: N instances behind HAProxy
pediu_grande=0 pediu_instancias=0
resto=()
while [ $# -gt 0 ]; do
  case "$1" in
    --grande) grande=1; pediu_grande=1 ;;
    --instancias)
      instancias=${2:-}; pediu_instancias=1; shift
      if ! [[ "$instancias" =~ ^[0-9]+$ ]] || [ "$instancias" -lt 1 ] || [ "$instancias" -gt 16 ]; then
        echo "servers: --instancias pede um número de 1 a 16" >&2; exit 2
      fi ;;
    *) resto+=("$1") ;;
  esac
  shift
done

log() { echo "servers: $*"; }

# --- Firebird embedded: a private root (scripts/firebird-raiz.sh: SuperClassic, so that the
# middleware, the tools and the tests can open the same files at once; database files only under
# the stack's folder; no external tables, UDF or UDR; no network from inside the engine) and a
# private lock folder. -----------------------------------------------------------------------------
fb_root() {
  bash "$root/scripts/firebird-raiz.sh" "$STACK/fbroot" "$STACK"
  mkdir -p "$STACK/fblock"
  export FIREBIRD="$STACK/fbroot" FIREBIRD_LOCK="$STACK/fblock" FIREBIRD_TMP="$STACK/fblock"
}

# --- Firebird server (the stack with instances behind HAProxy): a company's back office is a
# Firebird server its middleware instances reach over TCP. Were each instance to open the files
# embedded, the instances would be engines sharing one lock table, and an instance killed while its
# statements ran would leave its page and record locks to the others until the lock manager found
# it dead (DeadlockTimeout, 10 s): every statement of every other instance stalled meanwhile.
# Through a server a killed instance only drops its connections, whose transactions the server
# rolls back at once. The server has a root of its own (the same restrictions, plus its port on
# loopback and its accounts' database) and shares the stack's lock folder, so the tools and the
# tests may still open the same files embedded. --------------------------------------------------
FB_SERVIDOR="$root/third_party/firebird-servidor/firebird"

sobe_firebird() {
  local s="$STACK/fbservidor" q
  bash "$root/scripts/firebird-raiz.sh" "$s/raiz" "$STACK"
  {
    echo "RemoteServicePort = $PORTA_FIREBIRD"
    echo "SecurityDatabase = $s/security3.fdb"
  } >> "$s/raiz/firebird.conf"
  if [ ! -f "$s/security3.fdb" ]; then
    # The server's accounts: SYSDBA and the app's own (VENDAS_APP), with the back-office password
    # of the demo settings, which the devices send.
    q=$(python3 scripts/ini-demo.py ler "$root/config/vendas-demo.ini" backoffice senha | sed "s/'/''/g")
    (export FIREBIRD="$s/raiz"
     echo "create database '$s/security3.fdb' user 'SYSDBA';" | isql-fb -q
     { printf "create user %s password '%s' using plugin Srp;\n" SYSDBA "$q" VENDAS_APP "$q"
       echo "commit;"; } | isql-fb -q -user SYSDBA "$s/security3.fdb") >"$s/contas.log" 2>&1 \
      || { log "não foi possível criar as contas do servidor Firebird (veja $s/contas.log)"; rm -f "$s/security3.fdb"; return 1; }
  fi
  FIREBIRD="$s/raiz" setsid "$FB_SERVIDOR" </dev/null >>"$STACK/firebird.log" 2>&1 &
  echo $! > "$STACK/firebird.pid"
  espera 20 python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$PORTA_FIREBIRD" \
    || { log "servidor Firebird não respondeu (veja $STACK/firebird.log e $s/raiz/firebird.log)"; return 1; }
}

# portas_livres K: K distinct free loopback ports, one per line (all held open while they are
# chosen, so that no two pieces get the same one).
portas_livres() {
  python3 - "$1" <<'PY'
import socket, sys
socks = []
for _ in range(int(sys.argv[1])):
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    socks.append(s)
for s in socks:
    print(s.getsockname()[1])
PY
}

# The program each pid file stands for: a pid left by a crash may belong to another process by now,
# which must never be signalled.
programa_de() {
  case "$(basename "$1")" in
    mariadb.pid) echo mariadbd ;;
    site.pid) echo vendas-site ;;
    impressao.pid) echo vendas-impressao ;;
    middleware.pid | middleware-*.pid) echo vendas-middleware ;;
    haproxy.pid) echo haproxy ;;
    smtp.pid) echo servidor_smtp ;;
    firebird.pid) echo firebird-servidor/firebird ;;
  esac
}

# vivo PIDFILE: the process of the pid file runs, and is the stack's program.
vivo() {
  local f=$1 pid prog
  [ -f "$f" ] || return 1
  pid=$(cat "$f")
  prog=$(programa_de "$f")
  kill -0 "$pid" 2>/dev/null || return 1
  [ -z "$prog" ] || tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q -- "$prog"
}

espera() { # espera SEGUNDOS COMANDO...: repeats the command until it succeeds
  local limite=$(($(date +%s) + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$(date +%s)" -ge "$limite" ] && return 1
    sleep 0.2
  done
}

http_ok() {
  python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=2).read()' "$1"
}

# --- data ---------------------------------------------------------------------------------------
dados_dir() { if [ "$grande" = 1 ]; then echo "$STACK/grande"; else echo "$STACK/pequeno"; fi; }

assinatura_fontes() {
  cat BackOffice/firebird/*.sql BackOffice/gerador/*.py BackOffice/diretorio/* | sha256sum | cut -c1-16
}

modelos() {
  local m="$STACK/modelos"
  [ -f "$m/.pronto" ] && return 0
  local cores
  cores=$(cd BackOffice/gerador && python3 -c 'import nomes; print(",".join(c[3] for c in nomes.CORES))')
  log "desenhando as fotos de demonstração"
  rm -rf "$m"
  "$BUILD/Server/site/vendas-site" --gera-modelos "$m" --cores "$cores" 2>/dev/null
  touch "$m/.pronto"
}

constroi_dados() {
  local d; d=$(dados_dir)
  local sig; sig="$(assinatura_fontes)-$(date +%Y-%m)"
  if [ -f "$d/empresas.json" ] && [ "$(cat "$d/.assinatura" 2>/dev/null)" = "$sig" ]; then
    return 0
  fi
  modelos
  log "construindo os back offices de demonstração em $d (uma vez)"
  rm -rf "$d"
  local extra=()
  [ "$grande" = 1 ] && extra+=(--grande)
  python3 BackOffice/gerador/constroi.py --destino "$d" --modelos "$STACK/modelos" "${extra[@]}"
  echo "$sig" > "$d/.assinatura"
}

# The vendor site's HTTPS certificate for 127.0.0.1, made once per stack folder; the app trusts it
# through site/arquivo_ca of the demo settings the stack writes.
certificado() {
  local t="$STACK/tls"
  [ -f "$t/certificado.pem" ] && [ -f "$t/chave.pem" ] \
    && openssl x509 -checkend 86400 -noout -in "$t/certificado.pem" >/dev/null 2>&1 && return 0
  mkdir -p "$t"
  openssl req -x509 -newkey rsa:2048 -nodes -days 365 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$t/chave.pem" -out "$t/certificado.pem" >/dev/null 2>&1
  chmod 600 "$t/chave.pem"
}

# --- MariaDB ------------------------------------------------------------------------------------
mariadb_start() {
  local m="$STACK/mariadb" porta=$1
  mkdir -p "$m"
  if [ ! -d "$m/data/mysql" ]; then
    log "criando o MariaDB privado em $m"
    rm -rf "$m/data"
    mariadb-install-db --no-defaults --datadir="$m/data" --auth-root-authentication-method=socket \
      --skip-test-db --user="$(id -un)" >"$m/install.log" 2>&1
  fi
  setsid mariadbd --no-defaults --datadir="$m/data" --socket="$m/mysql.sock" --port="$porta" \
    --bind-address=127.0.0.1 --pid-file="$m/mariadbd.pid" --log-error="$m/erro.log" \
    --user="$(id -un)" --skip-name-resolve --innodb-buffer-pool-size=32M --max-connections=60 \
    </dev/null >/dev/null 2>&1 &
  echo $! > "$STACK/mariadb.pid"
  espera 60 mariadb --no-defaults --socket="$m/mysql.sock" -u root -e 'select 1' \
    || { log "MariaDB não respondeu (veja $m/erro.log)"; return 1; }
}

mariadb_carrega() {
  local m="$STACK/mariadb" d; d=$(dados_dir)
  mariadb --no-defaults --socket="$m/mysql.sock" -u root < BackOffice/diretorio/esquema.sql
  FB_HOST=$FB_HOST FB_PORTA=$PORTA_FIREBIRD python3 BackOffice/diretorio/linhas.py "$d/empresas.json" "http://127.0.0.1:$PORTA_SITE/fotos" \
    "$SENHA_DIRETORIO" "$SENHA_ALVOS" | mariadb --no-defaults --socket="$m/mysql.sock" -u root
}

# --- mail server ---------------------------------------------------------------------------------
# Debian's own Python, where python3-aiosmtpd is installed (a python3 of another origin may come
# first in PATH).
PYTHON_SISTEMA=/usr/bin/python3

smtp_start() { # smtp_start PORTA INI [mantem]: "mantem" keeps the messages received so far
  local m="$STACK/smtp" porta=$1 ini=$2 mantem=${3:-}
  mkdir -p "$m"
  # The server's certificate, made once: the app checks the server against it.
  if [ ! -f "$m/smtp.crt" ] || [ ! -f "$m/smtp.key" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$m/smtp.key" -out "$m/smtp.crt" -days 3650 \
      -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" >/dev/null 2>&1
    chmod 600 "$m/smtp.key"
  fi
  # The accounts of the demo settings, in a file only this user reads.
  (umask 077
   printf '%s %s\n%s %s\n' \
     "$(python3 scripts/ini-demo.py ler "$ini" email usuario_pedidos)" \
     "$(python3 scripts/ini-demo.py ler "$ini" email senha_pedidos)" \
     "$(python3 scripts/ini-demo.py ler "$ini" email usuario_suporte)" \
     "$(python3 scripts/ini-demo.py ler "$ini" email senha_suporte)" > "$m/contas")
  [ "$mantem" = mantem ] || rm -rf "$m/mensagens"
  mkdir -p "$m/mensagens"
  setsid "$PYTHON_SISTEMA" "$root/Server/smtp/servidor_smtp.py" --porta "$porta" --pasta "$m/mensagens" \
    --certificado "$m/smtp.crt" --chave "$m/smtp.key" --contas "$m/contas" \
    </dev/null >>"$STACK/smtp.log" 2>&1 &
  echo $! > "$STACK/smtp.pid"
  espera 20 python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' "$porta" \
    || { log "servidor de email não respondeu (veja $STACK/smtp.log)"; return 1; }
}

# --- processes ----------------------------------------------------------------------------------
para_pid() { # para_pid FILE NAME: TERM, wait up to 20 s, then KILL
  local f=$1 nome=$2 pid
  [ -f "$f" ] || return 0
  pid=$(cat "$f")
  if vivo "$f"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$pid" 2>/dev/null; then
      log "$nome não parou; encerrando à força"
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  rm -f "$f"
}

# Instance K of the middleware: the first keeps the stack's usual names (middleware.pid, .ini,
# .log), the others are middleware-K.
nome_instancia() { if [ "$1" = 1 ]; then echo middleware; else echo "middleware-$1"; fi; }

stop() {
  para_pid "$STACK/haproxy.pid" haproxy
  para_pid "$STACK/smtp.pid" servidor_smtp
  para_pid "$STACK/impressao.pid" vendas-impressao
  local f
  for f in "$STACK"/middleware.pid "$STACK"/middleware-*.pid; do
    [ -e "$f" ] && para_pid "$f" "$(basename "$f" .pid)"
  done
  para_pid "$STACK/firebird.pid" firebird
  para_pid "$STACK/site.pid" vendas-site
  para_pid "$STACK/mariadb.pid" mariadb
  rm -f "$STACK/estado.env"
}

# The running stack's state (estado.env) into shell variables; false when there is none.
le_estado() {
  [ -f "$STACK/estado.env" ] || return 1
  local k v
  while IFS='=' read -r k v; do
    [[ "$k" =~ ^[A-Z_]+$ ]] && printf -v "$k" '%s' "$v"
  done < "$STACK/estado.env"
  return 0
}

# The pieces of the stack as started (from its state), or of whatever pid files are left.
pecas() {
  if le_estado; then
    echo mariadb site impressao smtp
    [ "${SERVIDOR_FIREBIRD:-nao}" = sim ] && echo firebird
    if [ "${MIDDLEWARE:-nao}" = sim ]; then
      local k
      for k in $(seq 1 "${INSTANCIAS:-1}"); do nome_instancia "$k"; done
    fi
    [ "${BALANCEADOR:-nao}" = sim ] && echo haproxy
  else
    local f
    for f in "$STACK"/*.pid; do [ -e "$f" ] && basename "$f" .pid; done
  fi
  return 0
}

# 0 every piece runs, 1 none, 3 some died (each one named).
status() {
  local vivas=0 mortas=0 p
  for p in $(pecas); do
    if vivo "$STACK/$p.pid"; then echo "$p: rodando (pid $(cat "$STACK/$p.pid"))"; vivas=$((vivas + 1))
    else echo "$p: parado"; mortas=$((mortas + 1)); fi
  done
  if [ "$vivas" = 0 ]; then
    echo "a pilha está parada"
    return 1
  fi
  [ -f "$STACK/estado.env" ] && cat "$STACK/estado.env"
  if [ "$mortas" -gt 0 ]; then
    echo "servers: $mortas peça(s) parada(s); 'servers.sh start' reinicia só o que parou"
    return 3
  fi
  return 0
}

middleware_bin() { echo "$BUILD/Server/vendas-middleware"; }

# --- starting each piece (ports and paths from the stack's state variables) --------------------
sobe_site() {
  local d=$1
  mkdir -p "$STACK/restore"
  setsid "$BUILD/Server/site/vendas-site" --porta "$PORTA_SITE" --fotos "$d/fotos" \
    --porta-tls "$PORTA_SITE_TLS" --certificado "$STACK/tls/certificado.pem" --chave "$STACK/tls/chave.pem" \
    --restore "$STACK/restore" --pdf-config "$root/config/vendas-demo.ini" --editor-pedidos "$d/empresas.json" \
    </dev/null >>"$STACK/site.log" 2>&1 &
  echo $! > "$STACK/site.pid"
  espera 15 http_ok "http://127.0.0.1:$PORTA_SITE/saude" || { log "vendas-site não respondeu"; return 1; }
}

# The shop's print server: receipts kept in $STACK/impressao/spool (and printed on a CUPS queue
# when config/impressao-demo.ini names one).
sobe_impressao() {
  mkdir -p "$STACK/impressao/spool"
  [ -f "$STACK/impressao.ini" ] || python3 scripts/ini-demo.py escrever "$root/config/impressao-demo.ini" \
    "$STACK/impressao.ini" "impressao/pasta_spool=$STACK/impressao/spool"
  setsid "$BUILD/Server/impressao/vendas-impressao" --config "$STACK/impressao.ini" --porta "$PORTA_IMPRESSAO" \
    </dev/null >>"$STACK/impressao.log" 2>&1 &
  echo $! > "$STACK/impressao.pid"
  espera 15 http_ok "http://127.0.0.1:$PORTA_IMPRESSAO/saude" || { log "vendas-impressao não respondeu"; return 1; }
}

# Instance K on its own port (the K-th of PORTAS_INSTANCIAS); its settings file is written at the
# stack's first start and kept for restarts.
sobe_middleware() {
  local k=$1 nome porta
  nome=$(nome_instancia "$k")
  porta=$(echo "$PORTAS_INSTANCIAS" | cut -d' ' -f"$k")
  if [ ! -f "$STACK/$nome.ini" ]; then
    # The middleware's demo settings, pointed at this stack (port, lock folder, the directory
    # over TCP on loopback), readable by this user only (ini-demo.py writes mode 0600).
    python3 scripts/ini-demo.py escrever "$root/config/middleware-demo.ini" "$STACK/$nome.ini" "http/porta=$porta" \
      "firebird/pasta_travas=$FIREBIRD_LOCK" "diretorio/host=127.0.0.1" "diretorio/porta=$PORTA_MARIADB" \
      "log/arquivo=$STACK/$nome.log"
  fi
  setsid "$(middleware_bin)" --config "$STACK/$nome.ini" </dev/null >>"$STACK/$nome.saida" 2>&1 &
  echo $! > "$STACK/$nome.pid"
  espera 20 http_ok "http://127.0.0.1:$porta/saude" || { log "$nome não respondeu (veja $STACK/$nome.log)"; return 1; }
}

# HAProxy in front of the instances: its configuration is written at the stack's first start from
# scripts/haproxy-demo.cfg (the configuration docs/deploy.md explains), with this stack's ports.
sobe_haproxy() {
  if [ ! -f "$STACK/haproxy.cfg" ]; then
    cat "$STACK/tls/certificado.pem" "$STACK/tls/chave.pem" > "$STACK/tls/haproxy.pem"
    chmod 600 "$STACK/tls/haproxy.pem"
    local prefixo servidores="" k porta
    prefixo=$(python3 scripts/ini-demo.py ler "$root/config/middleware-demo.ini" http prefixo)
    for k in $(seq 1 "$INSTANCIAS"); do
      porta=$(echo "$PORTAS_INSTANCIAS" | cut -d' ' -f"$k")
      servidores+="    server m$k 127.0.0.1:$porta check inter 1s fastinter 250ms fall 2 rise 2 maxconn 16 observe layer4 error-limit 1 on-error mark-down"$'\n'
    done
    (umask 077
     PORTA="$PORTA_MIDDLEWARE" PORTA_TLS="$PORTA_BALANCEADOR_TLS" PEM="$STACK/tls/haproxy.pem" \
       SOCKET="$STACK/haproxy.sock" PREFIXO="$prefixo" SERVIDORES="$servidores" \
       python3 -c 'import os, string, sys; sys.stdout.write(string.Template(open(sys.argv[1]).read()).substitute(os.environ))' \
       scripts/haproxy-demo.cfg > "$STACK/haproxy.cfg")
  fi
  haproxy -c -q -f "$STACK/haproxy.cfg" >>"$STACK/haproxy.log" 2>&1 \
    || { log "configuração do HAProxy recusada (veja $STACK/haproxy.log)"; return 1; }
  # -db: in the foreground of its own session, as every piece of the stack; Debian's haproxy
  # service, its configuration and its socket are never used.
  setsid haproxy -db -f "$STACK/haproxy.cfg" </dev/null >>"$STACK/haproxy.log" 2>&1 &
  echo $! > "$STACK/haproxy.pid"
  espera 20 http_ok "http://127.0.0.1:$PORTA_MIDDLEWARE/saude" \
    || { log "HAProxy não respondeu (veja $STACK/haproxy.log)"; return 1; }
}

# Restarts the pieces of a running stack that died, on their own ports; the data, the accounts
# and the state stay as they are.
reinicia_paradas() {
  # Options given to this start must match the running stack; none means "as it runs".
  local diferente=0
  [ "$pediu_grande" = 1 ] && [ "$DADOS" != "$STACK/grande" ] && diferente=1
  [ "$pediu_instancias" = 1 ] && [ "$instancias" != "${INSTANCIAS_BALANCEADAS:-0}" ] && diferente=1
  if [ "$diferente" = 1 ]; then
    log "a pilha já está rodando com outra configuração (dados $(basename "$DADOS"), ${INSTANCIAS:-1} instância(s)$([ "${BALANCEADOR:-nao}" = sim ] && echo ' atrás do HAProxy')); use stop antes"
    return 1
  fi
  fb_root
  local p reiniciadas=()
  for p in $(pecas); do
    vivo "$STACK/$p.pid" && continue
    log "reiniciando $p"
    case "$p" in
      mariadb) mariadb_start "$PORTA_MARIADB" ;;
      site) sobe_site "$DADOS" ;;
      impressao) sobe_impressao ;;
      smtp) smtp_start "$PORTA_SMTP" "$root/config/vendas-demo.ini" mantem ;;
      firebird) sobe_firebird ;;
      middleware) sobe_middleware 1 ;;
      middleware-*) sobe_middleware "${p#middleware-}" ;;
      haproxy) sobe_haproxy ;;
    esac || { log "$p não voltou"; return 1; }
    reiniciadas+=("$p")
  done
  if ((${#reiniciadas[@]})); then log "reiniciado: ${reiniciadas[*]}"; else log "a pilha já está rodando; nada parado"; fi
}

start() {
  local algum=0 p
  for p in "$STACK"/*.pid; do [ -e "$p" ] && vivo "$p" && algum=1; done
  if [ "$algum" = 1 ]; then
    if ! le_estado; then
      log "a pilha está subindo ou parando (sem estado.env); use stop antes"
      return 1
    fi
    reinicia_paradas
    return
  fi
  stop
  rm -f "$STACK/middleware"*.ini "$STACK/haproxy.cfg" "$STACK/impressao.ini"
  : > "$STACK/site.log"; : > "$STACK/impressao.log"; : > "$STACK/smtp.log"; : > "$STACK/haproxy.log"
  fb_root
  if [ ! -x "$BUILD/Server/site/vendas-site" ] || [ ! -x "$(middleware_bin)" ] \
    || [ ! -x "$BUILD/Server/impressao/vendas-impressao" ] || [ ! -x "$BUILD/Tools/vendas-db" ]; then
    bash scripts/build.sh --target vendas-site vendas-middleware vendas-impressao vendas-db
  fi
  if [ "$instancias" -gt 0 ] && ! command -v haproxy >/dev/null 2>&1; then
    log "haproxy não está instalado (bash scripts/setup.sh)"
    return 1
  fi
  if [ "$instancias" -gt 0 ] && [ ! -x "$FB_SERVIDOR" ]; then
    log "o servidor Firebird não está em $FB_SERVIDOR (bash scripts/setup.sh)"
    return 1
  fi
  constroi_dados
  local d; d=$(dados_dir)

  # Accounts and secrets: the demo values of config/vendas-demo.ini, shared by the app, the
  # middleware and the directory. The app's directory account is created from
  # config/diretorio-demo.ini; the app keeps it enciphered in its own settings.
  local ini="$root/config/vendas-demo.ini"
  local ini_mw="$root/config/middleware-demo.ini"
  local ini_dir="$root/config/diretorio-demo.ini"
  SENHA_DIRETORIO=$(python3 scripts/ini-demo.py ler "$ini_dir" app senha)
  SENHA_ALVOS=$(python3 scripts/ini-demo.py ler "$ini_mw" diretorio alvos_senha)

  # The ports: the app reaches PORTA_MIDDLEWARE, which is HAProxy's when there are instances
  # behind it (PORTA_BALANCEADOR_TLS is its HTTPS side), else the one instance's own.
  INSTANCIAS=$((instancias > 0 ? instancias : 1))
  local portas
  mapfile -t portas < <(portas_livres $((8 + INSTANCIAS)))
  # The back offices' address in the directory: the embedded engine's host name, or the stack's
  # Firebird server when the instances are balanced.
  if [ "$instancias" -gt 0 ]; then
    SERVIDOR_FIREBIRD=sim FB_HOST=127.0.0.1 PORTA_FIREBIRD=${portas[7]}
  else
    SERVIDOR_FIREBIRD=nao FB_HOST=demo-embutido PORTA_FIREBIRD=3050
  fi
  PORTA_SITE=${portas[0]} PORTA_SITE_TLS=${portas[1]} PORTA_MARIADB=${portas[2]}
  PORTA_IMPRESSAO=${portas[3]} PORTA_SMTP=${portas[4]}
  PORTAS_INSTANCIAS="${portas[*]:8}"
  if [ "$instancias" -gt 0 ]; then
    BALANCEADOR=sim PORTA_MIDDLEWARE=${portas[5]} PORTA_BALANCEADOR_TLS=${portas[6]}
  else
    BALANCEADOR=nao PORTA_MIDDLEWARE=${portas[8]} PORTA_BALANCEADOR_TLS=
  fi
  certificado

  mariadb_start "$PORTA_MARIADB" || { stop; return 1; }
  mariadb_carrega
  if [ "$SERVIDOR_FIREBIRD" = sim ]; then sobe_firebird || { stop; return 1; }; fi
  sobe_site "$d" || { stop; return 1; }
  sobe_impressao || { stop; return 1; }
  smtp_start "$PORTA_SMTP" "$ini" || { stop; return 1; }

  MIDDLEWARE=nao
  if [ -x "$(middleware_bin)" ]; then
    MIDDLEWARE=sim
    local k
    for k in $(seq 1 "$INSTANCIAS"); do sobe_middleware "$k" || { stop; return 1; }; done
    if [ "$BALANCEADOR" = sim ]; then sobe_haproxy || { stop; return 1; }; fi
  else
    log "middleware ainda não construído ($(middleware_bin)): a pilha sobe sem ele"
  fi

  {
    echo "VENDAS_STACK=$STACK"
    echo "DADOS=$d"
    echo "FIREBIRD=$FIREBIRD"
    echo "FIREBIRD_LOCK=$FIREBIRD_LOCK"
    echo "SERVIDOR_FIREBIRD=$SERVIDOR_FIREBIRD"
    echo "FB_HOST=$FB_HOST"
    echo "PORTA_FIREBIRD=$PORTA_FIREBIRD"
    echo "PORTA_SITE=$PORTA_SITE"
    echo "PORTA_SITE_TLS=$PORTA_SITE_TLS"
    echo "CERTIFICADO_SITE=$STACK/tls/certificado.pem"
    echo "PASTA_RESTAURACAO=$STACK/restore"
    echo "PORTA_IMPRESSAO=$PORTA_IMPRESSAO"
    echo "SPOOL_IMPRESSAO=$STACK/impressao/spool"
    echo "PORTA_MARIADB=$PORTA_MARIADB"
    echo "SOCKET_MARIADB=$STACK/mariadb/mysql.sock"
    echo "PORTA_MIDDLEWARE=$PORTA_MIDDLEWARE"
    echo "MIDDLEWARE=$MIDDLEWARE"
    echo "INSTANCIAS=$INSTANCIAS"
    echo "PORTAS_INSTANCIAS=$PORTAS_INSTANCIAS"
    echo "BALANCEADOR=$BALANCEADOR"
    echo "INSTANCIAS_BALANCEADAS=$instancias"
    echo "PORTA_BALANCEADOR_TLS=$PORTA_BALANCEADOR_TLS"
    echo "SOCKET_HAPROXY=$([ "$BALANCEADOR" = sim ] && echo "$STACK/haproxy.sock")"
    echo "PORTA_SMTP=$PORTA_SMTP"
    echo "PASTA_EMAILS=$STACK/smtp/mensagens"
    echo "CONFIG_APP=$STACK/vendas-demo.ini"
  } > "$STACK/estado.env"
  # The app's demo settings, pointed at this stack's ports; the directory's five values go
  # enciphered (through the environment, never on a command line).
  DIR_HOST=127.0.0.1 DIR_PORTA=$PORTA_MARIADB \
    DIR_BASE=$(python3 scripts/ini-demo.py ler "$ini_dir" app base) \
    DIR_USUARIO=$(python3 scripts/ini-demo.py ler "$ini_dir" app usuario) DIR_SENHA=$SENHA_DIRETORIO \
    python3 scripts/ini-demo.py escrever "$ini" "$STACK/vendas-demo.ini" --vendas-db "$BUILD/Tools/vendas-db" \
    "servidor/url_base_site=http://127.0.0.1:$PORTA_SITE" "servidor/porta_middleware=$PORTA_MIDDLEWARE" \
    "site/host_web=127.0.0.1:$PORTA_SITE_TLS" "site/arquivo_ca=$STACK/tls/certificado.pem" \
    "diretorio/host:=DIR_HOST" "diretorio/porta:=DIR_PORTA" "diretorio/base:=DIR_BASE" \
    "diretorio/usuario:=DIR_USUARIO" "diretorio/senha:=DIR_SENHA" \
    "email/host=127.0.0.1" "email/porta=$PORTA_SMTP" "email/arquivo_ca=$STACK/smtp/smtp.crt" \
    "cnpj/host=127.0.0.1" "cnpj/porta=$PORTA_SITE" \
    || { log "não foi possível gravar $STACK/vendas-demo.ini"; stop; return 1; }
  local u; u=$(python3 scripts/ini-demo.py ler "$STACK/impressao.ini" impressao usuario)
  log "impressão: servidor 127.0.0.1 porta $PORTA_IMPRESSAO, usuário $u (senha em config/impressao-demo.ini); recibos em $STACK/impressao/spool"
  log "restauração: copie uma base para $STACK/restore/<identificador do aparelho>/vendas.db"
  if [ "$BALANCEADOR" = sim ]; then
    log "middleware: $INSTANCIAS instância(s) (portas $PORTAS_INSTANCIAS) atrás do HAProxy em http://127.0.0.1:$PORTA_MIDDLEWARE e https://127.0.0.1:$PORTA_BALANCEADOR_TLS"
  fi
  log "pronto: site http://127.0.0.1:$PORTA_SITE, diretório 127.0.0.1:$PORTA_MARIADB$([ "$MIDDLEWARE" = sim ] && echo ", middleware http://127.0.0.1:$PORTA_MIDDLEWARE"), email 127.0.0.1:$PORTA_SMTP (mensagens em $STACK/smtp/mensagens)"
  log "consulta de CNPJ (cadastro de clientes): 55.666.777/0001-81 e 66.777.888/0001-81 respondem; outro CNPJ válido dá HTTP 500"
  log "demonstração: empresa CNPJ 11.222.333/0001-81; usuário DEMO, senha DEMO123; representante 123.456.789-09, senha rep123"
}

balcao() {
  [ $# -eq 4 ] || { echo "uso: servers.sh balcao PRODUTO COR TAMANHO QUANT" >&2; return 2; }
  fb_root
  local d; d=$(dados_dir)
  # The running stack's data (started with or without --grande) when there is one.
  if [ -f "$STACK/estado.env" ]; then d=$(sed -n 's/^DADOS=//p' "$STACK/estado.env"); fi
  python3 - "$d/n.fdb" "$@" <<'EOF'
import sys
sys.path.insert(0, "BackOffice/gerador")
import firebird
base, prod, cor, tam, quant = sys.argv[1:]
q = lambda t: "'" + t.replace("'", "''") + "'"
firebird.isql(f"UPDATE ESTOQUE_DETALHADO SET QUANT = QUANT - CAST({q(quant)} AS NUMERIC(15,4)) "
              f"WHERE COD_PROD = {q(prod)} AND COR = CAST({q(cor)} AS INTEGER) AND TAMANHO = {q(tam)};", base=base)
print(f"balcão: {quant} de {prod} cor {cor} tamanho {tam} vendidos no back office")
EOF
}

case "$cmd" in
  start) start ;;
  stop) stop; log "parado" ;;
  status) status ;;
  env) [ -f "$STACK/estado.env" ] && cat "$STACK/estado.env" ;;
  balcao) balcao "${resto[@]}" ;;
  *) echo "uso: servers.sh start|stop|status|env|balcao [--grande] [--instancias N]" >&2; exit 2 ;;
esac
