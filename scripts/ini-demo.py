#!/usr/bin/env python3
"""Reads and rewrites the demo settings file (INI, values taken exactly as written).

    ini-demo.py ler ARQUIVO SECAO CHAVE            prints the value
    ini-demo.py escrever ORIGEM DESTINO [--vendas-db BIN] SECAO/CHAVE=VALOR... SECAO/CHAVE:=VARIAVEL...
                                                   copies ORIGEM to DESTINO with those values
                                                   replaced (or added at the end of their section);
                                                   DESTINO is written mode 0600 (it holds secrets)

SECAO/CHAVE:=VARIAVEL writes the value of the environment variable VARIAVEL enciphered with the
credential cipher (`vendas-db --settings ORIGEM cifra`, the value on its standard input), for the
settings the app keeps enciphered; the plain value never appears on a command line.
"""
import os
import subprocess
import sys


def ler(arquivo, secao, chave):
    atual = None
    for linha in open(arquivo, encoding="utf-8"):
        t = linha.strip()
        if not t or t[0] in ";#":
            continue
        if t.startswith("[") and t.endswith("]"):
            atual = t[1:-1]
        elif "=" in t and atual == secao and t.split("=", 1)[0].strip() == chave:
            v = t.split("=", 1)[1].strip()
            return v[1:-1] if len(v) >= 2 and v[0] == v[-1] == '"' else v
    return None


def escrever(origem, destino, trocas):
    pendentes = dict(trocas)
    saida, atual = [], None

    def fecha_secao():
        for k in [k for k in pendentes if k.split("/", 1)[0] == atual]:
            saida.append(f"{k.split('/', 1)[1]}={pendentes.pop(k)}")

    for linha in open(origem, encoding="utf-8").read().splitlines():
        t = linha.strip()
        if t.startswith("[") and t.endswith("]"):
            fecha_secao()
            atual = t[1:-1]
        elif "=" in t and t[0] not in ";#":
            k = f"{atual}/{t.split('=', 1)[0].strip()}"
            if k in pendentes:
                linha = f"{t.split('=', 1)[0].strip()}={pendentes.pop(k)}"
        saida.append(linha)
    fecha_secao()
    for k, v in pendentes.items():
        saida.append(f"[{k.split('/', 1)[0]}]\n{k.split('/', 1)[1]}={v}")
    # Settings files hold passwords and keys: readable by this user only, also when the file
    # was there before with wider rights.
    fd = os.open(destino, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        f.write("\n".join(saida) + "\n")


def cifrar(vendas_db, origem, variavel):
    valor = os.environ.get(variavel)
    if valor is None:
        sys.exit(f"ini-demo: a variável {variavel} não está definida")
    r = subprocess.run([vendas_db, "--settings", origem, "cifra"], input=valor.encode("utf-8"),
                       capture_output=True, check=False)
    if r.returncode != 0:
        sys.exit(f"ini-demo: vendas-db cifra falhou: {r.stderr.decode('utf-8', 'replace').strip()}")
    return r.stdout.decode("ascii").strip()


if __name__ == "__main__":
    if sys.argv[1] == "ler":
        v = ler(*sys.argv[2:5])
        if v is None:
            sys.exit(f"ini-demo: {sys.argv[3]}/{sys.argv[4]} ausente em {sys.argv[2]}")
        print(v)
    else:
        origem, destino, resto = sys.argv[2], sys.argv[3], sys.argv[4:]
        vendas_db = None
        if resto[:1] == ["--vendas-db"]:
            vendas_db, resto = resto[1], resto[2:]
        trocas = []
        for a in resto:
            chave, valor = a.split("=", 1)
            if chave.endswith(":"):
                if not vendas_db:
                    sys.exit("ini-demo: valores cifrados pedem --vendas-db")
                chave, valor = chave[:-1], cifrar(vendas_db, origem, valor)
            trocas.append((chave, valor))
        escrever(origem, destino, trocas)
