#pragma once
// Settings of vendas-middleware, read from the INI file given by --config (every key is listed
// in docs/middleware.md). Secrets are never logged or shown; Valida says what is missing.

#include "CorpoResposta.h"

#include <QString>
#include <QStringList>

namespace vendas::middleware {

struct Configuracao {
    // [http]
    QString endereco = QStringLiteral("127.0.0.1");
    int porta = 8443; // 0: any free port (the listening line tells which)
    QString prefixo = QStringLiteral("securit_y_11_2");
    QString usuario; // HTTP Basic credentials the app sends
    QString senha;
    QString certificado; // PEM files; both empty means plain HTTP
    QString chave;
    bool permiteHttpSimples = false; // plain HTTP on an address other than loopback
    QString caminhoSaude = QStringLiteral("/saude");

    // [seguranca]
    QString fraseSenhaCifra; // credential cipher
    QString segredoToken; // request token

    // [limites]
    int uriMax = 65536; // bytes of the request target
    int cabecalhoMax = 65536; // bytes of the request head (request line and headers), read bounded
    int prazoCabecalhoMs = 10000; // the whole request head must arrive within this, from its first byte
    int conexaoOciosaMs = 15000; // a kept connection with no request for this long is closed
    int envioParadoMs = 30000; // a reply whose sending makes no progress for this long is dropped
    qint64 linhasMax = 500000; // rows of one reply
    qint64 bytesMax = 128LL * 1024 * 1024; // bytes of the values of one reply
    int requisicoesSimultaneas = 16; // requests doing database work at once (the workers)
    int filaMax = 256; // requests waiting for a worker, at most; past it 503 at once
    int esperaFilaMs = 2000; // how long a request waits for a worker before 503
    int conexoesHttp = 512; // HTTP connections open at once, at most
    int conexoesPorEndereco = 64; // of those, from one client address (0: no cap)
    int gzipMinimo = 1400; // replies of at most this many bytes go uncompressed
    int gzipNivel = NivelGzip; // zlib level of the compressed replies (1 fastest ... 9 smallest)
    int respostaMemoriaMax = 1024 * 1024; // bytes of one reply held in memory; the rest waits on disk
    int tempoPadraoMs = 30000; // time-out when a call gives 0
    int tempoMaxMs = 180000; // upper bound of the call's time-out

    // [firebird]
    QStringList hostsEmbutidos; // hosts opened as embedded databases (lower case)
    QString pastaTravas; // FIREBIRD_LOCK for embedded use
    int conexoesPorBanco = 8;
    int ociosaSegundos = 120;
    int tempoConexaoMs = 5000;

    // [diretorio] reached over TCP only (never a Unix socket), with the password of the account
    QString diretorioHost = QStringLiteral("127.0.0.1");
    int diretorioPorta = 3306;
    QString diretorioBase = QStringLiteral("central");
    QStringList nomesDiretorio = { QStringLiteral("localhost") }; // what m_select's ip may say
    QStringList contasDiretorio; // the accounts m_select may name (exact names), required
    QString alvosUsuario; // account the middleware uses to read ips_filiais
    QString alvosSenha;
    int alvosValidadeSegundos = 60; // the allow-list is re-read after this long
    int alvosToleranciaSegundos = 300; // the last list read serves this much longer while unreadable
    int conexoesDiretorio = 8;

    // [log]
    QString arquivoLog; // empty: standard error

    // Reads the file. False with a Portuguese message naming the file, the key or the value.
    static bool Le(const QString& caminho, Configuracao* out, QString* erro);
    // Checks what the service needs to start: secrets present, TLS files when required.
    bool Valida(QString* erro) const;
    bool enderecoLoopback() const;
    bool usaTls() const { return !certificado.isEmpty() || !chave.isEmpty(); }
};

} // namespace vendas::middleware
