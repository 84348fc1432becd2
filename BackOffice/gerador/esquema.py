"""Assembles the Firebird scripts of one sample database (edition and procedure level).

Lines between "--@se MARKS" and "--@fim" are kept only when one of the space-separated MARKS
matches the database; a mark is one or more of N, S, F, v2020, v2022 joined by "+", all of
which must hold (for example "N+v2022 S": edition N at level v2022, or edition S).
"""
from pathlib import Path

PASTA = Path(__file__).resolve().parent.parent / "firebird"

# The sample databases: edition, procedure level.
BASES = {
    "n": ("N", "v2022"),
    "n2020": ("N", "v2020"),
    "s": ("S", "v2022"),
    "f": ("F", "v2022"),
}


def _vale(marcas, edicao, nivel):
    fatos = {edicao, nivel}
    return any(all(p in fatos for p in marca.split("+")) for marca in marcas.split())


def monta(texto, edicao, nivel):
    saida, pilha = [], []
    for n, linha in enumerate(texto.splitlines(), 1):
        t = linha.strip()
        if t.startswith("--@se "):
            pilha.append(_vale(t[6:], edicao, nivel))
            continue
        if t == "--@fim":
            if not pilha:
                raise ValueError(f"--@fim sem --@se na linha {n}")
            pilha.pop()
            continue
        if all(pilha):
            saida.append(linha)
    if pilha:
        raise ValueError("--@se sem --@fim")
    return "\n".join(saida) + "\n"


def script(nome, edicao, nivel):
    return monta((PASTA / nome).read_text(encoding="utf-8"), edicao, nivel)
