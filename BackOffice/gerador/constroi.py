#!/usr/bin/env python3
"""Builds the demo back offices (embedded Firebird files) and their photo trees.

    constroi.py --destino DIR [--grande] [--modelos DIR_DE_MODELOS] [--bases n,s,f,n2020]

DIR/<base>.fdb are the databases, DIR/fotos/<base>/ the photo trees (links to the rendered
models in the models folder), DIR/empresas.json what the directory and the README need.
FIREBIRD_LOCK must be set to a private folder.
"""
import argparse
import datetime
import hashlib
import json
import os
import shutil
import sys
import time
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import dados  # noqa: E402
import esquema  # noqa: E402
import firebird  # noqa: E402

SEMENTE = 14

# Demo companies: base, company number, name, CNPJ (first 8 digits; branch 0001).
EMPRESAS = {
    "n": (1, "TALVORA CONFECÇÕES DEMO LTDA", "11222333"),
    "s": (2, "MALHARIA SERRANA DEMO LTDA", "22333444"),
    "f": (3, "FÁBRICA DE MEIAS FIO DE OURO DEMO", "33444555"),
    "n2020": (4, "ATACADO MODA ANTIGA DEMO LTDA", "44555666"),
}


def cnpj_empresa(base8):
    return dados.fmt_cnpj(dados.dv_cnpj(base8 + "0001"))


def md5_modelos(pasta):
    if not pasta or not Path(pasta).is_dir():
        return {}
    r = {}
    for f in Path(pasta).glob("*.jpg"):
        if not f.name.endswith("_mini.jpg"):
            r[f.stem] = hashlib.md5(f.read_bytes()).hexdigest()
    return r


def liga_fotos(destino, modelos, ligacoes):
    destino = Path(destino)
    if destino.exists():
        shutil.rmtree(destino)
    for rel, modelo in ligacoes:
        alvo = destino / rel
        alvo.parent.mkdir(parents=True, exist_ok=True)
        try:
            os.link(Path(modelos) / modelo, alvo)
        except OSError:
            shutil.copyfile(Path(modelos) / modelo, alvo)


def constroi_base(nome, destino, tamanho, modelos, hoje):
    t0 = time.monotonic()
    edicao, nivel = esquema.BASES[nome]
    num, razao, base8 = EMPRESAS[nome]
    fdb = str(Path(destino) / f"{nome}.fdb")
    novo = fdb + ".novo"
    if os.path.exists(novo):
        os.unlink(novo)
    g = dados.Gerador(edicao, nivel, tamanho, hoje, SEMENTE, md5_modelos(modelos))
    texto = g.gera(cnpj_empresa(base8), razao)
    firebird.isql("", criar=novo)
    firebird.escrita_assincrona(novo, True)
    for parte in ("01_tabelas.sql", "02_funcoes.sql", "03_consultas.sql", "04_envio.sql"):
        firebird.isql(esquema.script(parte, edicao, nivel), base=novo)
    firebird.isql("SET AUTODDL OFF;\n" + texto, base=novo)
    firebird.isql(esquema.script("05_gatilhos.sql", edicao, nivel) + g.senhas(), base=novo)
    firebird.isql(esquema.script("06_permissoes.sql", edicao, nivel), base=novo)
    firebird.escrita_assincrona(novo, False)
    os.replace(novo, fdb)
    if modelos:
        liga_fotos(Path(destino) / "fotos" / nome, modelos, g.fotos)
    demo = g.demo
    return nome, {
        "empresa": num, "nome": razao, "cnpj": cnpj_empresa(base8), "edicao": edicao, "nivel": nivel,
        "arquivo": fdb, "produtos": len(g.produtos), "clientes": g.n_cli,
        "representante_cpf": g.guias[0][1],
        "produto_reserva": None if not demo else {"codigo": demo[0], "cor": demo[3][0], "tamanho": demo[4][1]},
        "segundos": round(time.monotonic() - t0, 1),
    }


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--destino", required=True)
    ap.add_argument("--grande", action="store_true")
    ap.add_argument("--modelos")
    ap.add_argument("--bases", default="n,s,f,n2020")
    ap.add_argument("--data", help="build date (yyyy-mm-dd), default today")
    a = ap.parse_args()
    if not os.environ.get("FIREBIRD_LOCK"):
        sys.exit("constroi.py: defina FIREBIRD_LOCK (pasta de travas privada)")
    hoje = datetime.date.fromisoformat(a.data) if a.data else datetime.date.today()
    Path(a.destino).mkdir(parents=True, exist_ok=True)
    bases = a.bases.split(",")
    t0 = time.monotonic()
    info = {}
    with ProcessPoolExecutor(max_workers=2) as ex:
        futuros = [ex.submit(constroi_base, b, a.destino, "grande" if (a.grande and b == "n") else "pequeno",
                             a.modelos, hoje) for b in bases]
        for f in futuros:
            nome, i = f.result()
            info[nome] = i
            print(f"constroi: {nome}: {i['produtos']} produtos, {i['clientes']} clientes em {i['segundos']} s",
                  flush=True)
    info["_construcao"] = {"grande": a.grande, "data": hoje.isoformat(), "segundos": round(time.monotonic() - t0, 1)}
    (Path(a.destino) / "empresas.json").write_text(json.dumps(info, ensure_ascii=False, indent=1), encoding="utf-8")
    print(f"constroi: pronto em {info['_construcao']['segundos']} s", flush=True)


if __name__ == "__main__":
    main()
