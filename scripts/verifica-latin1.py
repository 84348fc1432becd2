#!/usr/bin/env python3
"""Finds text read as Latin-1 that is not Latin-1: a string or character literal with a character
outside ASCII inside QLatin1String, QLatin1StringView, QLatin1Char, QLatin1Literal or
QString::fromLatin1, or with the _L1 suffix. The sources are UTF-8, so such a literal holds the
UTF-8 bytes of "ç" and is read back as "Ã§": a comparison with it never matches. Use
QStringLiteral (or u"…") for text outside ASCII.

    verifica-latin1.py [PASTA...]     default: the whole repository

Prints "arquivo:linha: ..." for each one found and exits 1; exits 0 when there is none.
"""
import os
import re
import sys

EXTENSOES = (".cpp", ".cc", ".cxx", ".c", ".h", ".hpp", ".hh", ".hxx", ".inl", ".mm")
PULAR = {".git", "third_party", "node_modules", "run"}
ENVOLTORIOS = {"QLatin1String", "QLatin1StringView", "QLatin1Char", "QLatin1Literal", "fromLatin1"}

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
NUMERO = re.compile(r"[0-9][0-9A-Za-z_.']*")
PREFIXOS = {"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"}


def literal(texto, i, bruto):
    """Reads the literal whose quote is at i; returns (contents, position after it)."""
    n = len(texto)
    aspa = texto[i]
    if bruto:  # R"delim( ... )delim"
        abre = texto.find("(", i)
        delim = texto[i + 1:abre]
        fecha = texto.find(")" + delim + '"', abre)
        fecha = n if fecha < 0 else fecha
        return texto[abre + 1:fecha], fecha + len(delim) + 2
    k = i + 1
    while k < n and texto[k] != aspa and texto[k] != "\n":
        k += 2 if texto[k] == "\\" else 1
    return texto[i + 1:k], k + 1


def tokens(texto):
    """(tipo, valor, linha) of the C++ text: 'id', 'lit' (contents of a string or character
    literal), 'p' (one punctuation character). Comments, numbers and blanks are skipped."""
    i, n, linha = 0, len(texto), 1
    while i < n:
        c = texto[i]
        if c.isspace():
            linha += c == "\n"
            i += 1
        elif texto.startswith("//", i):
            while i < n and texto[i] != "\n":
                i += 1
        elif texto.startswith("/*", i):
            fim = texto.find("*/", i + 2)
            fim = n if fim < 0 else fim + 2
            linha += texto.count("\n", i, fim)
            i = fim
        elif c in "\"'":
            conteudo, j = literal(texto, i, False)
            yield ("lit", conteudo, linha)
            linha += texto.count("\n", i, j)
            i = j
        elif NUMERO.match(texto, i):
            i = NUMERO.match(texto, i).end()
        elif IDENT.match(texto, i):
            m = IDENT.match(texto, i)
            if m.group(0) in PREFIXOS and m.end() < n and texto[m.end()] in "\"'":
                conteudo, j = literal(texto, m.end(), m.group(0).endswith("R"))
                yield ("lit", conteudo, linha)
                linha += texto.count("\n", i, j)
                i = j
            else:
                yield ("id", m.group(0), linha)
                i = m.end()
        else:
            yield ("p", c, linha)
            i += 1


def nao_ascii(s):
    return any(ord(ch) > 127 for ch in s)


def verifica(caminho):
    try:
        texto = open(caminho, encoding="utf-8").read()
    except (UnicodeDecodeError, OSError):
        return []
    achados = []
    t = list(tokens(texto))
    for k, (tipo, valor, linha) in enumerate(t):
        if tipo == "lit" and nao_ascii(valor) and k + 1 < len(t) and t[k + 1][:2] == ("id", "_L1"):
            achados.append((linha, f'"{valor}"_L1'))
        if tipo != "id" or valor not in ENVOLTORIOS:
            continue
        if k + 1 >= len(t) or t[k + 1][1] not in ("(", "{"):
            continue
        fundo = 0
        for tipo2, valor2, linha2 in t[k + 1:]:
            if tipo2 == "p" and valor2 in "({[":
                fundo += 1
            elif tipo2 == "p" and valor2 in ")}]":
                fundo -= 1
                if fundo == 0:
                    break
            elif tipo2 == "lit" and fundo == 1 and nao_ascii(valor2):
                achados.append((linha2, f'{valor}("{valor2}")'))
    return achados


def main():
    raiz = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    pastas = sys.argv[1:] or [raiz]
    erros = 0
    for pasta in pastas:
        for dirpath, dirnames, arquivos in os.walk(pasta):
            dirnames[:] = sorted(d for d in dirnames if d not in PULAR and not d.startswith("build"))
            for a in sorted(arquivos):
                if not a.endswith(EXTENSOES):
                    continue
                caminho = os.path.join(dirpath, a)
                for linha, trecho in verifica(caminho):
                    print(f"{os.path.relpath(caminho, raiz)}:{linha}: texto fora do ASCII lido como "
                          f"Latin-1: {trecho} (use QStringLiteral ou u\"...\")")
                    erros += 1
    if erros:
        print(f"verifica-latin1: {erros} literal(is) não ASCII em QLatin1String/QLatin1Char/fromLatin1/_L1",
              file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
