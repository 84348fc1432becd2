#pragma once
// CPU time and memory of the stack's server processes while a fleet runs: the processes named by
// pid files of the stack's folder, sampled every 100 ms. An instance killed and started again has
// a new pid; both are counted.

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <thread>

namespace vendas::frota {

// What HAProxy's runtime socket says of each server of the backend "middleware", one entry per
// server: "m1 UP", "m2 DOWN"… Empty when the socket does not answer.
QStringList EstadoServidores(const QString& socket);

class Medidor {
public:
    // `pasta`: the stack's folder; `pecas`: pid file names without ".pid" (middleware,
    // middleware-2, haproxy…).
    Medidor(QString pasta, QStringList pecas);
    ~Medidor();

    void Inicia();
    void Para();

    struct Peca {
        double cpuSegundos = 0; // user + system time used while measured, every pid of the piece
        double picoRssMb = 0; // highest resident memory of one of its processes
    };
    Peca peca(const QString& nome) const;

private:
    void Amostra();

    QString pasta_;
    QStringList pecas_;
    std::atomic<bool> rodando_ { false };
    std::thread linha_;
    mutable std::mutex trava_;
    struct Processo {
        QString peca;
        double cpuInicial = -1, cpuAtual = 0;
    };
    QHash<qint64, Processo> processos_;
    QHash<QString, double> picos_;
};

} // namespace vendas::frota
