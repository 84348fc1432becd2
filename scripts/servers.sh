#!/usr/bin/env bash
# The demo stack on loopback: a private MariaDB with the central directory, the demo back offices
# (Firebird files opened embedded by the middleware), the middleware, the vendor-site stand-in (HTTP,
# and HTTPS on a certificate made for the stack), the shop's print-server stand-in and a mail server
# (SMTP with STARTTLS and authentication; every message kept as a file).
#
#   scripts/servers.sh start [--grande]   build what is missing, start everything, write the state
#   scripts/servers.sh stop               stop every process the stack started
#   scripts/servers.sh status             what is running
#   scripts/servers.sh env                print the state (ports, paths) as shell assignments
#   scripts/servers.sh balcao PRODUTO COR TAMANHO QUANT
#                                         a counter sale in the 'N' back office (takes stock away,
#                                         as another salesperson would), for the reservation demo
#
# Everything lives in $VENDAS_STACK (default run/stack): databases, photos, logs, pid files and
# the state file estado.env. Built data is reused by later starts; it is rebuilt when the
# back-office scripts change. Nothing needs root; every server listens on 127.0.0.1 only.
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
resto=()
for a in "$@"; do
  if [ "$a" = "--grande" ]; then grande=1; else resto+=("$a"); fi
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

porta_livre() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# The program each pid file stands for: a pid left by a crash may belong to another process by now,
# which must never be signalled.
programa_de() {
  case "$(basename "$1")" in
    mariadb.pid) echo mariadbd ;;
    site.pid) echo vendas-site ;;
    impressao.pid) echo vendas-impressao ;;
    middleware.pid) echo vendas-middleware ;;
    smtp.pid) echo servidor_smtp ;;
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
  python3 BackOffice/diretorio/linhas.py "$d/empresas.json" "http://127.0.0.1:$PORTA_SITE/fotos" \
    "$SENHA_DIRETORIO" "$SENHA_ALVOS" | mariadb --no-defaults --socket="$m/mysql.sock" -u root
}

# --- mail server ---------------------------------------------------------------------------------
# Debian's own Python, where python3-aiosmtpd is installed (a python3 of another origin may come
# first in PATH).
PYTHON_SISTEMA=/usr/bin/python3

smtp_start() {
  local m="$STACK/smtp" porta=$1 ini=$2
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
  rm -rf "$m/mensagens"; mkdir -p "$m/mensagens"
  setsid "$PYTHON_SISTEMA" "$root/Server/smtp/servidor_smtp.py" --porta "$porta" --pasta "$m/mensagens" \
    --certificado "$m/smtp.crt" --chave "$m/smtp.key" --contas "$m/contas" \
    </dev/null >"$STACK/smtp.log" 2>&1 &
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

stop() {
  para_pid "$STACK/smtp.pid" servidor_smtp
  para_pid "$STACK/impressao.pid" vendas-impressao
  para_pid "$STACK/middleware.pid" middleware
  para_pid "$STACK/site.pid" vendas-site
  para_pid "$STACK/mariadb.pid" mariadb
  rm -f "$STACK/estado.env"
}

status() {
  local algum=1
  for s in mariadb site middleware impressao smtp; do
    if vivo "$STACK/$s.pid"; then echo "$s: rodando (pid $(cat "$STACK/$s.pid"))"; algum=0
    else echo "$s: parado"; fi
  done
  [ -f "$STACK/estado.env" ] && cat "$STACK/estado.env"
  return $algum
}

middleware_bin() { echo "$BUILD/Server/vendas-middleware"; }

start() {
  if vivo "$STACK/mariadb.pid" || vivo "$STACK/site.pid" || vivo "$STACK/middleware.pid" \
    || vivo "$STACK/impressao.pid" || vivo "$STACK/smtp.pid"; then
    log "a pilha já está rodando; use stop antes"
    return 1
  fi
  stop
  fb_root
  if [ ! -x "$BUILD/Server/site/vendas-site" ] || [ ! -x "$(middleware_bin)" ] \
    || [ ! -x "$BUILD/Server/impressao/vendas-impressao" ] || [ ! -x "$BUILD/Tools/vendas-db" ]; then
    bash scripts/build.sh --target vendas-site vendas-middleware vendas-impressao vendas-db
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

  PORTA_SITE=$(porta_livre)
  PORTA_SITE_TLS=$(porta_livre)
  PORTA_MARIADB=$(porta_livre)
  PORTA_MIDDLEWARE=$(porta_livre)
  PORTA_IMPRESSAO=$(porta_livre)
  PORTA_SMTP=$(porta_livre)
  certificado

  mariadb_start "$PORTA_MARIADB"
  mariadb_carrega

  mkdir -p "$STACK/restore"
  setsid "$BUILD/Server/site/vendas-site" --porta "$PORTA_SITE" --fotos "$d/fotos" \
    --porta-tls "$PORTA_SITE_TLS" --certificado "$STACK/tls/certificado.pem" --chave "$STACK/tls/chave.pem" \
    --restore "$STACK/restore" --pdf-config "$ini" --editor-pedidos "$d/empresas.json" </dev/null >"$STACK/site.log" 2>&1 &
  echo $! > "$STACK/site.pid"
  espera 15 http_ok "http://127.0.0.1:$PORTA_SITE/saude" || { log "vendas-site não respondeu"; stop; return 1; }

  # The shop's print server: receipts kept in $STACK/impressao/spool (and printed on a CUPS queue
  # when config/impressao-demo.ini names one).
  mkdir -p "$STACK/impressao/spool"
  python3 scripts/ini-demo.py escrever "$root/config/impressao-demo.ini" "$STACK/impressao.ini" \
    "impressao/pasta_spool=$STACK/impressao/spool"
  setsid "$BUILD/Server/impressao/vendas-impressao" --config "$STACK/impressao.ini" --porta "$PORTA_IMPRESSAO" \
    </dev/null >"$STACK/impressao.log" 2>&1 &
  echo $! > "$STACK/impressao.pid"
  espera 15 http_ok "http://127.0.0.1:$PORTA_IMPRESSAO/saude" || { log "vendas-impressao não respondeu"; stop; return 1; }

  smtp_start "$PORTA_SMTP" "$ini" || { stop; return 1; }

  local mw; mw=$(middleware_bin)
  if [ -x "$mw" ]; then
    # The middleware's demo settings, pointed at this stack (port, lock folder, the directory
    # over TCP on loopback), readable by this user only (ini-demo.py writes mode 0600).
    python3 scripts/ini-demo.py escrever "$ini_mw" "$STACK/middleware.ini" "http/porta=$PORTA_MIDDLEWARE" \
      "firebird/pasta_travas=$FIREBIRD_LOCK" "diretorio/host=127.0.0.1" "diretorio/porta=$PORTA_MARIADB" \
      "log/arquivo=$STACK/middleware.log"
    setsid "$mw" --config "$STACK/middleware.ini" </dev/null >>"$STACK/middleware.saida" 2>&1 &
    echo $! > "$STACK/middleware.pid"
    espera 20 http_ok "http://127.0.0.1:$PORTA_MIDDLEWARE/saude" \
      || { log "middleware não respondeu (veja $STACK/middleware.log)"; stop; return 1; }
  else
    log "middleware ainda não construído ($mw): a pilha sobe sem ele"
  fi

  {
    echo "VENDAS_STACK=$STACK"
    echo "DADOS=$d"
    echo "FIREBIRD=$FIREBIRD"
    echo "FIREBIRD_LOCK=$FIREBIRD_LOCK"
    echo "PORTA_SITE=$PORTA_SITE"
    echo "PORTA_SITE_TLS=$PORTA_SITE_TLS"
    echo "CERTIFICADO_SITE=$STACK/tls/certificado.pem"
    echo "PASTA_RESTAURACAO=$STACK/restore"
    echo "PORTA_IMPRESSAO=$PORTA_IMPRESSAO"
    echo "SPOOL_IMPRESSAO=$STACK/impressao/spool"
    echo "PORTA_MARIADB=$PORTA_MARIADB"
    echo "SOCKET_MARIADB=$STACK/mariadb/mysql.sock"
    echo "PORTA_MIDDLEWARE=$PORTA_MIDDLEWARE"
    echo "MIDDLEWARE=$([ -f "$STACK/middleware.pid" ] && echo sim || echo nao)"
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
  log "pronto: site http://127.0.0.1:$PORTA_SITE, diretório 127.0.0.1:$PORTA_MARIADB$([ -f "$STACK/middleware.pid" ] && echo ", middleware http://127.0.0.1:$PORTA_MIDDLEWARE"), email 127.0.0.1:$PORTA_SMTP (mensagens em $STACK/smtp/mensagens)"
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
  *) echo "uso: servers.sh start|stop|status|env|balcao [--grande]" >&2; exit 2 ;;
esac
