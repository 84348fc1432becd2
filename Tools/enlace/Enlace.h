#pragma once
// vendas-enlace: a loopback TCP proxy that behaves like a slow mobile link, for tests and
// benchmarks. Every connection accepted on the listening address is forwarded to the destination;
// on the way, each direction is held to a rate (bits per second, shared by all connections, as on
// one radio link) and delayed by half the round trip. A new connection's first bytes also wait one
// round trip, the handshake a real link would cost. A fault mode resets connections after a given
// number of bytes. Addresses are IPv4 loopback only (127.0.0.0/8), numeric.
//
// The model, per direction: a byte read from the sender is queued in packets of at most 1448
// bytes; a packet starts on the link when the link is free (and, going up, not before the
// connection's handshake is over), takes size × 8 ÷ rate on it, and is handed to the receiver
// half a round trip after it left. What the shaper does not model: TCP slow start and losses
// (the two ends talk to the shaper over loopback), and the bytes of TCP/IP headers (the rates
// apply to the payload, which is also what the counters count).

#include <chrono>
#include <cstdint>
#include <string>

namespace vendas::enlace {

using Relogio = std::chrono::steady_clock;

struct Perfil {
    int idaVoltaMs = 0; // round trip; half of it is added in each direction
    std::int64_t desceBps = 0; // destination -> client; 0: no limit
    std::int64_t sobeBps = 0; // client -> destination; 0: no limit
};

// "3g", "4g" and "direto" (no delay, no limit). False for an unknown name.
bool PerfilDoNome(const std::string& nome, Perfil* perfil);

enum class SentidoFalha { Desce, Sobe, Total };

struct Falha {
    // After this many bytes of one connection (counted in `sentido`: down, up, or both added) the
    // shaper hands over exactly that many and resets the connection at both ends (RST). 0: off.
    std::int64_t bytes = 0;
    SentidoFalha sentido = SentidoFalha::Desce;
    // How many connections are reset; later ones pass untouched. 0: every one that gets there.
    int vezes = 0;
};

struct Configuracao {
    std::string escuta = "127.0.0.1"; // listening address
    int portaEscuta = 0; // 0: any free port (printed at start)
    std::string destino = "127.0.0.1";
    int portaDestino = 0;
    Perfil perfil;
    Falha falha;
    int vidaSegundos = 3600; // the shaper ends by itself after this long
    int pacote = 1448; // bytes of one packet on the link
    std::int64_t filaMax = 256 * 1024; // bytes queued per direction of a connection before reading stops
};

// True for a numeric IPv4 address in 127.0.0.0/8 ("localhost" counts as 127.0.0.1).
bool Loopback(const std::string& endereco);

struct Contadores {
    std::int64_t conexoes = 0; // accepted
    std::int64_t sobe = 0; // bytes handed to the destination
    std::int64_t desce = 0; // bytes handed to the client
    std::int64_t cortes = 0; // connections reset by the fault mode
};

// Runs the shaper until it is told to stop (SIGTERM, SIGINT), its parent process ends or its
// lifetime runs out. SIGUSR1 prints the counters. The first line on standard output is
// "escutando 127.0.0.1:PORTA"; the counters lines read
// "contadores conexoes=N sobe=BYTES desce=BYTES cortes=N". Returns the exit code (0 on a normal
// end, 2 when it cannot start).
int Executa(const Configuracao& cfg);

} // namespace vendas::enlace
