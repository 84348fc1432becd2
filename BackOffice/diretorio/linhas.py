#!/usr/bin/env python3
"""Writes the directory's rows and its SELECT-only account for the demo stack.

    linhas.py EMPRESAS_JSON URL_FOTOS_BASE SENHA_LEITURA > linhas.sql

Rows: one company per demo back office (edition from its `fiscal`), plus the cases the tests
need: a CNPJ found in two rows (company 5, branches 1 and 2) and a branch with two address rows
(company 6). The back-office address is the host the middleware opens embedded, "127.0.0.1".
"""
import json
import sys

FB_HOST = "127.0.0.1"
FB_PORTA = "3050"


def q(v):
    if v is None:
        return "NULL"
    if isinstance(v, int):
        return str(v)
    return "'" + str(v).replace("\\", "\\\\").replace("'", "''") + "'"


def main():
    empresas = json.load(open(sys.argv[1], encoding="utf-8"))
    base_fotos = sys.argv[2].rstrip("/")
    senha = sys.argv[3]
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
    out = ["USE diretorio;", "DELETE FROM ips_filiais;", "DELETE FROM export_produtos_notas_filiais;",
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
    out.append("CREATE USER IF NOT EXISTS 'vendas_leitura'@'localhost' IDENTIFIED BY " + q(senha) + ";")
    out.append("CREATE USER IF NOT EXISTS 'vendas_leitura'@'127.0.0.1' IDENTIFIED BY " + q(senha) + ";")
    out.append("ALTER USER 'vendas_leitura'@'localhost' IDENTIFIED BY " + q(senha) + ";")
    out.append("ALTER USER 'vendas_leitura'@'127.0.0.1' IDENTIFIED BY " + q(senha) + ";")
    out.append("GRANT SELECT ON diretorio.* TO 'vendas_leitura'@'localhost';")
    out.append("GRANT SELECT ON diretorio.* TO 'vendas_leitura'@'127.0.0.1';")
    out.append("FLUSH PRIVILEGES;")
    print("\n".join(out))


if __name__ == "__main__":
    main()
