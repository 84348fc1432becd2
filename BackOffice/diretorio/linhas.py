#!/usr/bin/env python3
"""Writes the directory's rows and its SELECT-only account for the demo stack.

    linhas.py EMPRESAS_JSON URL_FOTOS_BASE SENHA_APP SENHA_MIDDLEWARE > linhas.sql

Rows: one company per demo back office (edition from its `fiscal`), plus the cases the tests
need: a CNPJ found in two rows (company 5, branches 1 and 2), a branch with two address rows
(company 6) and a branch whose `fiscal` is NULL (company 7, read as edition 'N'). The back-office
address is the host name the middleware opens embedded, or the stack's Firebird server
(environment FB_HOST and FB_PORTA).
Two SELECT-only accounts, for 127.0.0.1 only (the middleware reaches the directory over TCP on
loopback): vendas_leitura, the one the app names in its directory calls (SELECT on ips_filiais,
export_produtos_notas_filiais and aluguel), and middleware, the one the middleware reads its list
of allowed back offices with (SELECT on ips_filiais alone).
"""
import json
import os
import sys

FB_HOST = os.environ.get("FB_HOST") or "demo-embutido"
FB_PORTA = os.environ.get("FB_PORTA") or "3050"


def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, int):
        return str(v)
    return "'" + str(v).replace("\\", "\\\\").replace("'", "''") + "'"


def main():
    empresas = json.load(open(sys.argv[1], encoding="utf-8"))
    base_fotos = sys.argv[2].rstrip("/")
    senha, senha_middleware = sys.argv[3], sys.argv[4]
    ips, exp, alu = [], [], []
    for nome, e in empresas.items():
        if nome.startswith("_"):
            continue
        num = e["empresa"]
        ips.append((num, 1, "MATRIZ", FB_HOST, e["arquivo"], FB_PORTA, e["edicao"], FB_HOST))
        exp.append((num, 1, e["nome"][:50], e["cnpj"]))
        alu.append((num, f"{base_fotos}/{nome}/", f"{base_fotos}/{nome}/", f"pedidos@empresa{num}-demo.com.br"))
    n = empresas.get("n")
    if n:
        # A CNPJ with two rows: provisioning must refuse it.
        for filial in (1, 2):
            ips.append((5, filial, f"LOJA{filial}", FB_HOST, n["arquivo"], FB_PORTA, "N", FB_HOST))
            exp.append((5, filial, "EMPRESA DUPLICADA DEMO", "55.666.777/0001-81"))
        alu.append((5, f"{base_fotos}/n/", f"{base_fotos}/n/", None))
        # A branch with two address rows: provisioning stores no name and no description.
        for desc in ("SITE1", "SITE2"):
            ips.append((6, 1, desc, FB_HOST, n["arquivo"], FB_PORTA, "N", FB_HOST))
        exp.append((6, 1, "EMPRESA DOIS ENDEREÇOS DEMO", "66.777.888/0001-81"))
        alu.append((6, f"{base_fotos}/n/", f"{base_fotos}/n/", None))
        # A branch without an edition (fiscal NULL): the app takes edition 'N'.
        ips.append((7, 1, "SEMFISC", FB_HOST, n["arquivo"], FB_PORTA, None, FB_HOST))
        exp.append((7, 1, "EMPRESA SEM EDIÇÃO DEMO", "77.888.999/0001-95"))
        alu.append((7, f"{base_fotos}/n/", f"{base_fotos}/n/", None))
    out = ["USE central;", "DELETE FROM ips_filiais;", "DELETE FROM export_produtos_notas_filiais;",
           "DELETE FROM aluguel;"]
    for r in ips:
        out.append("INSERT INTO ips_filiais (empresa, filial, descricao, ip, arquivo, porta, fiscal, ip_local) "
                   f"VALUES ({', '.join(q(v) for v in r)});")
    for r in exp:
        out.append(f"INSERT INTO export_produtos_notas_filiais (empresa, filial, nome, cnpj) "
                   f"VALUES ({', '.join(q(v) for v in r)});")
    for r in alu:
        out.append(f"INSERT INTO aluguel (codigo, path_fotos, path_fotos_local, email) "
                   f"VALUES ({', '.join(q(v) for v in r)});")
    # The middleware reaches the directory over TCP on loopback only, so both accounts exist for
    # 127.0.0.1 alone (an account for 'localhost' would be one reached through the socket; those
    # of earlier versions of this script are dropped). Each holds only what it reads: the app's
    # account the three tables of the directory reads, the middleware's own ips_filiais alone.
    # Rights are taken away first, so that a data folder made by an earlier version keeps none of
    # its wider grants.
    leituras = (("vendas_leitura", senha, ("ips_filiais", "export_produtos_notas_filiais", "aluguel")),
                ("middleware", senha_middleware, ("ips_filiais",)))
    for usuario, pw, tabelas in leituras:
        out.append(f"DROP USER IF EXISTS '{usuario}'@'localhost';")
        conta = f"'{usuario}'@'127.0.0.1'"
        out.append(f"CREATE USER IF NOT EXISTS {conta} IDENTIFIED BY {q(pw)};")
        out.append(f"ALTER USER {conta} IDENTIFIED BY {q(pw)};")
        out.append(f"REVOKE ALL PRIVILEGES, GRANT OPTION FROM {conta};")
        for t in tabelas:
            out.append(f"GRANT SELECT ON central.{t} TO {conta};")
    out.append("FLUSH PRIVILEGES;")
    print("\n".join(out))


if __name__ == "__main__":
    main()
