#!/usr/bin/env bash
# The middleware's Debian package, as a company's IT receives it: built by CPack from the build
# folder, never installed here. Its control data (name, dependencies, maintainer scripts,
# conffiles) and contents (program, units, settings file and its mode) are checked with dpkg-deb,
# it is unpacked into a scratch folder, the postinst's secret filling is run on a copy of the
# settings file, and the unpacked program is started with that file: it must answer its health
# path, as the service does after `apt install`.
# Argument: the build folder.
set -uo pipefail
build=$1
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
falhas=0
falha() { echo "FALHA: $*"; falhas=$((falhas + 1)); }

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/saida" >"$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"; echo "FALHA: cpack"; exit 1
fi
deb=$(ls "$tmp"/saida/vendas-middleware_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || { cat "$tmp/cpack.log"; echo "FALHA: nenhum vendas-middleware_*.deb"; exit 1; }
echo "pacote: $(basename "$deb")"

# --- control data ---------------------------------------------------------------------------------
info=$(dpkg-deb -I "$deb")
campo() { dpkg-deb -f "$deb" "$1"; }
[ "$(campo Package)" = vendas-middleware ] || falha "Package: $(campo Package)"
[ "$(campo Architecture)" = "$(dpkg --print-architecture)" ] || falha "Architecture: $(campo Architecture)"
depende=$(campo Depends)
for d in libqt6core6 libfbclient2 libmariadb3 libssl3 zlib1g libc6 adduser init-system-helpers; do
  echo "$depende" | grep -q "\b$d\b" || falha "Depends sem $d: $depende"
done
for s in postinst prerm postrm conffiles; do
  echo "$info" | grep -qE "^ +[0-9]+ bytes, +[0-9]+ lines +\*? *$s\b" || falha "sem o arquivo de controle $s"
done
dpkg-deb -e "$deb" "$tmp/controle"
grep -qx /etc/vendas/middleware.ini "$tmp/controle/conffiles" || falha "conffiles não lista /etc/vendas/middleware.ini"
for s in postinst prerm postrm; do
  [ -x "$tmp/controle/$s" ] || falha "$s não é executável"
  sh -n "$tmp/controle/$s" || falha "$s com erro de sintaxe"
done
# What the postinst does on configure: the account, the settings file's owner and mode, the
# secrets, the unit enabled and started.
p="$tmp/controle/postinst"
grep -q 'adduser --system --group .*vendas' "$p" || falha "postinst não cria a conta vendas"
grep -q 'chown vendas:vendas /etc/vendas/middleware.ini' "$p" || falha "postinst não entrega o arquivo à conta vendas"
grep -q 'chmod 0600 /etc/vendas/middleware.ini' "$p" || falha "postinst não fixa o modo 0600"
grep -q 'gera-segredos /etc/vendas/middleware.ini' "$p" || falha "postinst não gera os segredos"
grep -q 'deb-systemd-helper enable vendas-middleware.service' "$p" || falha "postinst não habilita o serviço"
grep -q 'deb-systemd-invoke $acao vendas-middleware.service' "$p" || falha "postinst não inicia o serviço"
grep -q 'deb-systemd-invoke stop vendas-middleware.service' "$tmp/controle/prerm" || falha "prerm não para o serviço"

# --- contents -------------------------------------------------------------------------------------
conteudo=$(dpkg-deb -c "$deb")
tem() { # tem MODO CAMINHO
  echo "$conteudo" | grep -qE "^$1 root/root +[0-9]+ [0-9-]+ [0-9:]+ \./$2\$" || falha "conteúdo: $2 ($1 root/root) ausente"
}
tem '-rwxr-xr-x' usr/bin/vendas-middleware
tem '-rw-r--r--' lib/systemd/system/vendas-middleware.service
tem '-rw-r--r--' 'lib/systemd/system/vendas-middleware@.service'
tem '-rw-------' etc/vendas/middleware.ini
tem '-rwxr-xr-x' usr/lib/vendas-middleware/gera-segredos
tem '-rw-r--r--' usr/share/doc/vendas-middleware/deploy.md
echo "$conteudo" | grep -vE '\./(usr/bin/vendas-middleware|lib/systemd/system/vendas-middleware@?\.service|etc/vendas/middleware\.ini|usr/lib/vendas-middleware/gera-segredos|usr/share/doc/vendas-middleware/[a-z-]+\.(md|cfg))$' \
  | grep -vE '/$' | sed 's/^/  a mais: /' | grep . && falha "arquivos inesperados no pacote"

raiz="$tmp/raiz"
dpkg-deb -x "$deb" "$raiz"
unidade="$raiz/lib/systemd/system/vendas-middleware.service"
grep -qx 'ExecStart=/usr/bin/vendas-middleware --config /etc/vendas/middleware.ini' "$unidade" || falha "ExecStart da unidade"
grep -qx 'User=vendas' "$unidade" || falha "a unidade não roda como vendas"
grep -qx 'ReadWritePaths=/var/log/vendas' "$unidade" || falha "a unidade não libera /var/log/vendas"
file "$raiz/usr/bin/vendas-middleware" | grep -q stripped || falha "programa sem strip"
ldd "$raiz/usr/bin/vendas-middleware" | grep -q 'not found' && falha "bibliotecas não encontradas: $(ldd "$raiz/usr/bin/vendas-middleware" | grep 'not found')"

# --- the settings file as the postinst leaves it, and the program started with it ----------------
ini="$tmp/middleware.ini"
cp "$raiz/etc/vendas/middleware.ini" "$ini"
chmod 600 "$ini"
for chave in senha frase_senha_cifra segredo_token; do
  grep -qx "$chave=" "$ini" || falha "o arquivo do pacote traz $chave preenchido (segredo embutido)"
done
"$raiz/usr/lib/vendas-middleware/gera-segredos" "$ini" || falha "gera-segredos"
for chave in senha frase_senha_cifra segredo_token; do
  grep -qE "^$chave=[A-Za-z0-9]{30,}$" "$ini" || falha "gera-segredos não preencheu $chave"
done
[ "$(stat -c %a "$ini")" = 600 ] || falha "gera-segredos mudou o modo para $(stat -c %a "$ini")"
antes=$(sha256sum < "$ini")
"$raiz/usr/lib/vendas-middleware/gera-segredos" "$ini"
[ "$(sha256sum < "$ini")" = "$antes" ] || falha "gera-segredos trocou segredos já definidos"

porta=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/^porta=8443$/porta=$porta/; s|^arquivo=$|arquivo=$tmp/middleware.log|" "$ini"
"$raiz/usr/bin/vendas-middleware" --config "$ini" >"$tmp/saida.txt" 2>&1 &
pid=$!
resposta=
for _ in $(seq 1 50); do
  resposta=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=2).read().decode())' \
    "http://127.0.0.1:$porta/saude" 2>/dev/null) && break
  sleep 0.2
done
[ "$resposta" = ok ] || { falha "o programa do pacote não respondeu em /saude"; cat "$tmp/saida.txt"; }
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || falha "o programa não terminou limpo com SIGTERM (saída $rc)"

if [ "$falhas" = 0 ]; then echo "pacote conferido"; echo "1 passed, 0 failed"; fi
exit "$falhas"
