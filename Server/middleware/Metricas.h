#pragma once
// The operator's view of one middleware instance, in the Prometheus text format (GET /metricas):
// the requests answered by method and outcome, their duration as a histogram, the bytes of their
// bodies that went out, and what is measured at the moment of asking (requests waiting for a
// worker, requests in progress, database connections of each back office in use, idle and awaited).
// Counters only grow; they start at zero when the instance starts.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <map>
#include <mutex>
#include <utility>

namespace vendas::middleware {

class Metricas {
public:
    // Upper bounds of the duration buckets, in seconds (the last bucket, +Inf, is implied).
    static constexpr std::array<double, 12> kLimites { 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
        0.25, 0.5, 1, 2.5, 10 };

    // One answered request: its method ("f_select2", "saude", "-" when none was read), its
    // outcome ("ok", "token", "ocupado", …), how long it took and the bytes of the body sent.
    void Registra(const QString& metodo, const QString& resultado, double segundos, qint64 bytes);

    // The connections of one pool key at the moment of asking.
    struct UsoPool {
        QString banco; // the back office (host/port:file), or "diretorio"
        int emUso = 0;
        int ociosas = 0;
        int esperando = 0; // requests waiting in line for one of them
    };
    struct Momento {
        int fila = 0; // requests waiting for a worker
        int emAndamento = 0; // requests a worker is running
        int trabalhadores = 0;
        QVector<UsoPool> pools;
    };
    // The whole exposition, every metric with its HELP and TYPE lines.
    QByteArray Texto(const Momento& agora) const;

private:
    struct Histograma {
        std::array<quint64, kLimites.size()> baldes {}; // not cumulative here
        quint64 total = 0;
        double soma = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::pair<QString, QString>, quint64> requisicoes_;
    std::map<QString, Histograma> duracao_;
    std::map<QString, quint64> bytes_;
};

// A label value as the text format wants it: backslash, double quote and line feed escaped.
QString RotuloPrometheus(const QString& valor);

// Whether `cliente` (the address a connection came from, as the transport gives it: "127.0.0.1",
// "::1", "::ffff:127.0.0.1") is this machine's loopback.
bool EnderecoLocal(const QString& cliente);

} // namespace vendas::middleware
