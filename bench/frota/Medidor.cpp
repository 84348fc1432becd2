/*
 * Measures the CPU time and peak memory of processes found through pid files, reading both from
 * /proc, and separately asks HAProxy's socket for the state of its servers. Inicia takes a first
 * sample and starts a thread that keeps sampling until Para stops it and takes the last one.
 * Readings are kept per pid and added up by piece name on request, under the mutex that sampling
 * also holds.
 */
#include "Medidor.h"

#include <QFile>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vendas::frota {

namespace {

// Gives 0 for a missing, empty or non-numeric file, which Amostra skips.
qint64 PidDe(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().trimmed().toLongLong();
}

// User + system CPU seconds of a process; -1 when it is gone.
double Cpu(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray t = f.readAll();
    // Fields after the command name (which may hold spaces) start past the last ')'.
    const QList<QByteArray> c = t.mid(t.lastIndexOf(')') + 2).split(' ');
    // The list starts at the third field of stat, the state, so user and system time, fields 14
    // and 15, are c[11] and c[12]. They are in clock ticks: at 100 per second, 250 ticks are 2.5
    // s.
    if (c.size() < 13)
        return -1;
    static const double tique = double(sysconf(_SC_CLK_TCK));
    return (c[11].toDouble() + c[12].toDouble()) / tique;
}

// The peak resident memory (VmHWM) in MB since it was last reset; 0 when the process is gone.
double Pico(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives the value in kB, so "VmHWM: 20480 kB" becomes 20.
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Resets the peak, so that what an earlier round used is not counted (Linux: "5" to clear_refs).
void ZeraPico(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

QStringList EstadoServidores(const QString& socket)
{
    const QByteArray caminho = socket.toLocal8Bit();
    sockaddr_un end {};
    end.sun_family = AF_UNIX;
    // The path must leave room for the closing zero, which the zeroed structure already supplies.
    if (caminho.isEmpty() || size_t(caminho.size()) >= sizeof(end.sun_path))
        return {};
    std::memcpy(end.sun_path, caminho.constData(), size_t(caminho.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    QByteArray resposta;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&end), sizeof(end)) == 0) {
        // A read that waits 2 s without data fails and ends the loop, keeping what had arrived.
        timeval limite { 2, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof(limite));
        const char pedido[] = "show stat\n";
        if (::write(fd, pedido, sizeof(pedido) - 1) == ssize_t(sizeof(pedido) - 1)) {
            char bloco[8192];
            ssize_t n;
            while ((n = ::read(fd, bloco, sizeof(bloco))) > 0)
                resposta.append(bloco, n);
        }
    }
    ::close(fd);
    QStringList r;
    for (const QByteArray& linha : resposta.split('\n')) {
        const QList<QByteArray> c = linha.split(',');
        // In this CSV column 0 is the proxy, 1 the server and 17 the status; the BACKEND row is
        // the total, not a server.
        if (c.size() > 17 && c[0] == "middleware" && c[1] != "BACKEND")
            r << QString::fromLatin1(c[1] + ' ' + c[17]);
    }
    return r;
}

Medidor::Medidor(QString pasta, QStringList pecas)
    : pasta_(std::move(pasta))
    , pecas_(std::move(pecas))
{
}

Medidor::~Medidor()
{
    Para();
}

void Medidor::Inicia()
{
    // Set before the thread starts, or its loop could end at once. Para must come before another
    // Inicia, since assigning to a running std::thread ends the program.
    rodando_ = true;
    Amostra();
    linha_ = std::thread([this] {
        while (rodando_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Amostra();
        }
    });
}

void Medidor::Para()
{
    if (!rodando_)
        return;
    rodando_ = false;
    // May wait out the thread's current 100 ms pause. The sample after it catches the CPU time
    // used since the last one.
    linha_.join();
    Amostra();
}

void Medidor::Amostra()
{
    std::lock_guard t(trava_);
    for (const QString& p : pecas_) {
        const qint64 pid = PidDe(pasta_ + u'/' + p + QStringLiteral(".pid"));
        if (pid <= 0)
            continue;
        const double cpu = Cpu(pid);
        // A process that is gone keeps its last reading, so its time still counts.
        if (cpu < 0)
            continue;
        Processo& pr = processos_[pid];
        // First sight of this pid: what it used before is the baseline to subtract, and its memory
        // peak restarts.
        if (pr.cpuInicial < 0) {
            pr.peca = p;
            pr.cpuInicial = cpu;
            ZeraPico(pid);
        }
        pr.cpuAtual = cpu;
        picos_[p] = std::max(picos_.value(p), Pico(pid));
    }
}

Medidor::Peca Medidor::peca(const QString& nome) const
{
    std::lock_guard t(trava_);
    Peca r;
    // A process going from 2 to 12 s and its successor from 0.5 to 3.5 s give 13 s. An unknown
    // name gives zeros.
    for (const Processo& p : processos_)
        if (p.peca == nome)
            r.cpuSegundos += p.cpuAtual - p.cpuInicial;
    r.picoRssMb = picos_.value(nome);
    return r;
}

} // namespace vendas::frota
