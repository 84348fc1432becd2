#pragma once
// HTTP(S) transport of the middleware over Boost.Beast and Boost.Asio (this is the only file that
// includes them). A few I/O threads carry every connection asynchronously; at least one of them
// never waits on a database (the others may run a call themselves when a worker's place is free).
// Each request head is read with bounds: at most [limites] cabecalho_max bytes (the read stops
// there: 414 or 431), within prazo_cabecalho_ms of its first byte (408), and a kept connection with
// no request for conexao_ociosa_ms is closed. Connections are capped in all and per client address
// (503 "servidor ocupado" past either). A request that announces a body is answered (413 for a GET)
// and its connection closed without reading the body, so its bytes can never be taken for another
// request; pipelined requests are answered one at a time, in order. Every request, refused ones
// included, goes to Servico::Atende, which answers and logs it; the answer goes out as the client
// reads it (a stalled reader is dropped after envio_parado_ms).

#include "Configuracao.h"

#include <QString>
#include <memory>

namespace vendas::middleware {

class Servico;

class ServidorHttp {
public:
    ServidorHttp(const Configuracao& cfg, Servico* servico);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    // Loads the certificate (when the settings give one) and binds the address.
    bool Escuta(QString* erro);
    int porta() const { return porta_; }
    QString url() const; // "https://endereco:porta"
    // Serves until Para (blocks). Returns false when the server stopped on its own.
    bool Roda();
    // Any thread; idempotent. Stops accepting, closes idle connections; Roda returns once the
    // requests in progress are answered.
    void Para();
    // Roda on a thread of its own, for tests.
    void RodaEmSegundoPlano();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    int porta_ = 0;
};

} // namespace vendas::middleware
