#pragma once
// HTTP(S) transport of the middleware over cpp-httplib (the single-header form kept in
// third_party/cpp-httplib, compiled here with the middleware's own limits; this is the only file
// that includes it). Every request goes to Servico::Atende. Replies are gzip-compressed when the
// client accepts it. A bounded pool of threads serves the connections.

#include "Configuracao.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace vendas::middleware {

class Servico;

class ServidorHttp {
public:
    ServidorHttp(const Configuracao& cfg, Servico* servico);
    ~ServidorHttp();
    ServidorHttp(const ServidorHttp&) = delete;
    ServidorHttp& operator=(const ServidorHttp&) = delete;

    // Creates the server (TLS when the settings give a certificate) and binds the address.
    bool Escuta(QString* erro);
    int porta() const { return porta_; }
    QString url() const; // "https://endereco:porta"
    // Serves until Para (blocks). Returns false when the server stopped on its own.
    bool Roda();
    // Any thread; idempotent. Roda returns once the requests in progress are answered.
    void Para();
    // Roda on a thread of its own, for tests.
    void RodaEmSegundoPlano();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int porta_ = 0;
};

} // namespace vendas::middleware
