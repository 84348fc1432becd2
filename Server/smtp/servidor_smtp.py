#!/usr/bin/python3
"""The demo stack's mail server: a real SMTP server on loopback for the app's e-mails.

    servidor_smtp.py --porta N --pasta DIR --certificado CRT --chave KEY --contas ARQUIVO

- Listens on 127.0.0.1 only. STARTTLS is required before anything else (the certificate is the
  one the stack generates), and so is AUTH (PLAIN or LOGIN) with one of the accounts of the file
  ARQUIVO, one "usuario senha" per line (the file stays out of the command line).
- Each accepted message is kept in DIR as NNNN.eml (exactly as received) and NNNN.json: the
  envelope and account, and the message read by Python's e-mail parser (sender and recipients as
  written, the Date header as received and as the parser reads it, in ISO 8601 with its zone, or
  null when it is malformed, the decoded subject and text, and each attachment saved beside it as
  NNNN-K.bin).
  Tests read the JSON; the .eml is what a mail client would see.
- Stops on SIGTERM or SIGINT.
"""
import argparse
import email
import email.policy
import json
import os
import signal
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def le_contas(arquivo):
    contas = {}
    with open(arquivo, encoding="utf-8") as f:
        for linha in f:
            linha = linha.rstrip("\n")
            if linha.strip():
                usuario, _, senha = linha.partition(" ")
                contas[usuario] = senha
    return contas


class Guarda:
    def __init__(self, pasta):
        self.pasta = pasta
        self.trava = threading.Lock()
        os.makedirs(pasta, exist_ok=True)
        existentes = [n for n in os.listdir(pasta) if n.endswith(".eml")]
        self.n = len(existentes)

    async def handle_DATA(self, server, session, envelope):
        with self.trava:
            self.n += 1
            nome = os.path.join(self.pasta, "%04d" % self.n)
        bruto = envelope.original_content or envelope.content
        if isinstance(bruto, str):
            bruto = bruto.encode("utf-8")
        with open(nome + ".eml", "wb") as f:
            f.write(bruto)
        msg = email.message_from_bytes(bruto, policy=email.policy.default)
        corpo = msg.get_body(preferencelist=("plain",))
        anexos = []
        for k, parte in enumerate(msg.iter_attachments(), 1):
            arquivo = "%s-%d.bin" % (nome, k)
            with open(arquivo, "wb") as f:
                f.write(parte.get_content())
            anexos.append({"nome": parte.get_filename(), "tipo": parte.get_content_type(), "arquivo": arquivo})
        # The Date header as an RFC 5322 reader takes it: a date with its zone, or null (with the
        # header as received) when the reader finds it malformed.
        cab_data = msg["date"]
        data = getattr(cab_data, "datetime", None) if cab_data is not None else None
        if data is None or data.tzinfo is None or cab_data.defects:
            data = None
        info = {
            "envelope_de": envelope.mail_from,
            "data_bruta": str(cab_data) if cab_data is not None else None,
            "data": data.isoformat() if data is not None else None,
            "envelope_para": list(envelope.rcpt_tos),
            "usuario": session.auth_data,
            "de": str(msg["from"]),
            "para": str(msg["to"]),
            "assunto": str(msg["subject"]),
            "tipo": msg.get_content_type(),
            "corpo": corpo.get_content() if corpo is not None else None,
            "codificacao_corpo": corpo["content-transfer-encoding"] if corpo is not None else None,
            "anexos": anexos,
        }
        # The JSON is written last, under a temporary name: a reader never sees half of it.
        with open(nome + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False, indent=1)
        os.replace(nome + ".json.tmp", nome + ".json")
        return "250 Mensagem aceita"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--porta", type=int, required=True)
    ap.add_argument("--pasta", required=True)
    ap.add_argument("--certificado", required=True)
    ap.add_argument("--chave", required=True)
    ap.add_argument("--contas", required=True)
    a = ap.parse_args()
    contas = le_contas(a.contas)

    def autentica(server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        usuario = auth_data.login.decode("utf-8", "replace")
        senha = auth_data.password.decode("utf-8", "replace")
        ok = usuario in contas and contas[usuario] == senha
        return AuthResult(success=ok, auth_data=usuario if ok else None)

    tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    tls.load_cert_chain(a.certificado, a.chave)
    controlador = Controller(Guarda(a.pasta), hostname="127.0.0.1", port=a.porta, tls_context=tls,
                             require_starttls=True, authenticator=autentica, auth_required=True,
                             auth_require_tls=True, server_hostname="localhost",
                             data_size_limit=256 * 1024 * 1024)
    fim = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: fim.set())
    signal.signal(signal.SIGINT, lambda *_: fim.set())
    controlador.start()
    print("servidor_smtp: ouvindo em 127.0.0.1:%d" % a.porta, flush=True)
    fim.wait()
    controlador.stop()
    print("servidor_smtp: encerrado.", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
