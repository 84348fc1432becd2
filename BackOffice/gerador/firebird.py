"""Runs scripts on an embedded Firebird database with isql-fb (no server process).

FIREBIRD_LOCK must name a private folder (the stack sets it), so that nothing is written to the
system's lock folder and no root is needed.
"""
import os
import subprocess
import tempfile

ISQL = os.environ.get("ISQL_FB", "isql-fb")
GFIX = os.environ.get("GFIX_FB", "gfix")


def ambiente():
    env = dict(os.environ)
    env.setdefault("ISC_USER", "SYSDBA")
    return env


def isql(texto, base=None, criar=None):
    """Runs the script `texto` (UTF-8) on `base`, or creates `criar` first. Raises on error."""
    cab = ["SET SQL DIALECT 3;", "SET BAIL ON;", "SET NAMES UTF8;"]
    if criar:
        cab.append(f"CREATE DATABASE '{criar}' USER 'SYSDBA' PAGE_SIZE 16384 "
                   "DEFAULT CHARACTER SET WIN1252;")
    elif base:
        cab.append(f"CONNECT '{base}' USER 'SYSDBA';")
    with tempfile.NamedTemporaryFile("w", suffix=".sql", encoding="utf-8", delete=False) as f:
        f.write("\n".join(cab) + "\n" + texto + "\nCOMMIT;\n")
        nome = f.name
    try:
        r = subprocess.run([ISQL, "-q", "-b", "-ch", "UTF8", "-i", nome], env=ambiente(),
                           capture_output=True, text=True)
    finally:
        os.unlink(nome)
    if r.returncode != 0 or "Statement failed" in r.stderr:
        raise RuntimeError(f"isql-fb falhou ({base or criar}):\n{r.stderr.strip()[-3000:]}")
    return r.stdout


def escrita_assincrona(base, ligada):
    subprocess.run([GFIX, "-write", "async" if ligada else "sync", base], env=ambiente(), check=True)
