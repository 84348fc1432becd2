#pragma once
// Hostile HTTP clients on loopback for the middleware's transport: raw sockets from a chosen
// 127.x address that send what a well-behaved client never would (a request head one line at
// a time, a request line that never ends, a body on a GET, two requests in one write), and a
// good call as the app makes it, timed. Shared by the server tests, which check the outcome,
// and the benchmark, which measures the server's memory after them. Every wait is bounded.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace vendas::teste {

// A TCP connection to 127.0.0.1:porta from `origem` (e.g. "127.0.0.2"); -1 on failure.
int Conecta(int porta, const char* origem = "127.0.0.1");
// Sends everything (false when the peer closed or the time ran out).
bool Envia(int fd, const QByteArray& dados, int timeoutMs = 5000);

struct RespostaBruta {
    int status = 0;
    QByteArray cabecalhos; // the head, status line included
    QByteArray corpo;
    QByteArray cabecalho(const QByteArray& nome) const;
};

// Reads up to `quantas` replies (framed by Content-Length) within `timeoutMs`; fewer when the
// peer closed or the time ran out. `fechou` (optional) tells whether the peer closed the
// connection within the time.
QList<RespostaBruta> LeRespostas(int fd, int quantas, int timeoutMs, bool* fechou = nullptr);

// The request head of a good one-row select as the app sends it (path, Basic credentials,
// Accept-Encoding: gzip), for the databases of the server tests.
QByteArray PedidoBom(const QByteArray& extraCabecalhos = {});
// The path of that call.
QByteArray CaminhoBom();

// Sends a good call on a new connection from `origem` and reads the reply. `ms` gets the time
// to the whole reply. True when it was a 200 with a one-row table.
bool ChamadaBoa(int porta, const char* origem, int timeoutMs, double* ms = nullptr);

// Slow connections: `porOrigem` connections from each address of `origens`, each sending a
// request head one header line every `intervaloMs` and never ending it, for `duracaoMs`.
// Meanwhile `boa` runs every `pausaBoasMs` (a good call from elsewhere). Reports how many slow
// connections the server took (did not refuse at once) and how many it closed in the end.
struct ResultadoLentas {
    int abertas = 0; // connections made
    int recusadasNaHora = 0; // answered (503) or closed by the server within the first second
    int fechadasPeloServidor = 0; // closed by the server by the end of duracaoMs
    int boas = 0; // good calls made
    int boasRespondidas = 0; // of those, answered with 200 and a row
    double piorBoaMs = 0; // the slowest good call
};
ResultadoLentas ConexoesLentas(int porta, const QList<const char*>& origens, int porOrigem, int intervaloMs,
    int duracaoMs, int pausaBoasMs, const std::function<bool(double* ms)>& boa);

// `quantas` connections at once, each sending "GET /" and then up to `bytes` of the request
// line without ever ending it. Returns how many the server cut short (closed, with or without
// a 414) before `bytes` went out; `status` gets the statuses seen.
int LinhasSemFim(int porta, int quantas, qint64 bytes, QList<int>* status = nullptr);

} // namespace vendas::teste
