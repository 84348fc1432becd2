#!/usr/bin/env bash
# A private Firebird root for the embedded engine (the demo stack and the server tests):
#
#   scripts/firebird-raiz.sh RAIZ PASTA_DOS_BANCOS...
#
# RAIZ gets links to the system's engine plugins and messages, a copy of the character-set module
# (the engine does not follow a link to it), and its own firebird.conf and plugins.conf. Point
# FIREBIRD at RAIZ (and FIREBIRD_LOCK at a private folder) in every process that opens the same
# files. Settings, and why:
#   ServerMode = SuperClassic   the middleware, isql-fb and the tests may open the same files at
#                               once (Debian's Super opens a file exclusively)
#   DatabaseAccess = Restrict   the engine opens database files only under the folders given
#   ExternalFileAccess = None   no external tables (files read or written as tables)
#   UdfAccess = None            no UDF libraries
#   plugins.conf without UDR    no external routines (UDR libraries)
#   Providers = Engine12        the embedded engine opens local files only: a statement can
#                               reach no network port through it (the middleware names the
#                               Remote provider itself for the back offices it reaches by TCP)
#   RemoteBindAddress           loopback, should a server ever be started on this root
set -euo pipefail
[ $# -ge 2 ] || { echo "uso: firebird-raiz.sh RAIZ PASTA_DOS_BANCOS..." >&2; exit 2; }
r=$1; shift
src=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$src" ] || src=$(dirname "$(readlink -f "$(ldconfig -p | awk '/libfbclient.so.2 /{print $NF; exit}')")")/firebird/3.0
mkdir -p "$r"
for f in plugins firebird.msg; do
  [ -e "$src/$f" ] && ln -sfn "$src/$f" "$r/$f"
done
rm -f "$r/UDF" # no UDF folder: UdfAccess is None
if [ ! -f "$r/intl/fbintl.conf" ]; then
  rm -rf "$r/intl"; mkdir -p "$r/intl"
  cp "$src/intl/libfbintl.so" "$r/intl/"
  cp "$(readlink -f "$src/intl/fbintl.conf")" "$r/intl/fbintl.conf"
fi
arvores=()
for p in "$@"; do
  mkdir -p "$p"
  arvores+=("$(cd "$p" && pwd)")
done
# An earlier root had plugins.conf as a link to the system's (with the UDR engine): replace it.
rm -f "$r/plugins.conf"
printf '# No external engine (UDR): statements cannot load libraries.\n' > "$r/plugins.conf"
{
  echo "ServerMode = SuperClassic"
  echo "DatabaseAccess = Restrict $(IFS=';'; echo "${arvores[*]}")"
  echo "ExternalFileAccess = None"
  echo "UdfAccess = None"
  echo "Providers = Engine12"
  echo "RemoteBindAddress = 127.0.0.1"
} > "$r/firebird.conf"
