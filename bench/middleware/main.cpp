// Middleware benchmark: the app's own path to the company server, measured on loopback.
//
// It makes a back-office database (embedded Firebird) and a private MariaDB directory (the
// server tests' fixtures), starts the real vendas-middleware as a separate process, and
// calls it the way the app does: through the app's gateway (GatewayMiddleware: path segments,
// Basic credentials, request token, ciphered connection values, Accept-Encoding: gzip, one kept
// connection per client). Beside it, the same statement runs directly on the same file with the
// Firebird client, with the middleware's own options (one transaction per call, the statement's
// time-out, rows written as JSON). An embedded engine holds
// its file alone, as a Firebird server process does, so the direct calls run half before the
// server starts and half after it stopped. It prints:
//   1. a one-row select: direct and through the middleware; added latency (median, 95th
//      percentile);
//   2. one-row selects per second with 1, 8 and 64 clients (errors, 99th percentile);
//   3. a 50,000-row product table as the product sync reads it: rows per second;
//   4. the server's resident memory at rest, after 16 concurrent 50,000-row replies and after the
//      hostile table (slow connections, endless request lines, bodies, pipelining, long headers);
//   5. what gzip costs and saves by reply size (the reason of the compression threshold).
// The load average is printed at the start and the end: other work on the machine skews the
// figures.
//
//   bench_middleware [--servidor PROGRAMA] [--execucoes N] [--segundos S]

#include "CorpoResposta.h"
#include "FixtureMiddleware.h"
#include "Hostis.h"
#include "ProcessoMiddleware.h"
#include "remote/UConsome_modulo_apache.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace vendas;
using namespace vendas::teste;

namespace {

const QString kSqlUmaLinha = QStringLiteral("select id, v, d4 from tipos where id = 2");
const QString kSqlProdutos = QStringLiteral("select * from produtos_bench");

double Percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(std::min<double>(double(v.size() - 1), p * double(v.size() - 1) + 0.5))];
}

QString CargaMedia()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The direct call does the database work of the middleware's f_select2 and nothing else: one
// transaction, the statement's time-out (a watchdog that can cancel it), the rows written as JSON
// straight from the buffers.
fb::Opcoes OpcoesComoOMiddleware(QByteArray* linhas)
{
    fb::Opcoes op;
    op.exigeLinhas = true;
    op.guardaLinhas = true;
    op.linhasJson = linhas;
    op.tempoLimiteMs = 8000;
    return op;
}

// One client of the app: its own gateway, hence its own kept connection.
class Cliente {
public:
    explicit Cliente(int porta)
    {
        g_.DefineSegredos(kSegredo, kFrase);
        ConexaoRest& c = g_.DSRestConnection1;
        c.protocolo = QStringLiteral("http");
        c.host = QStringLiteral("127.0.0.1");
        c.porta = porta;
        c.usuario = kUsuarioHttp;
        c.senha = kSenhaHttp;
    }
    // A back-office read as OpenFB makes it; false with the message on failure.
    bool Le(
        const QString& sql, TabelaResultado* t, QString* msg, bool adiaLinhas = false, int timeoutMs = 8000)
    {
        t->adiaLinhas = adiaLinhas;
        const bool ok = g_.consome_f_select2(t, msg, sql, kHostEmbutido, QStringLiteral("3050"),
            Bancos::instancia().fb.arquivo(), QStringLiteral("SYSDBA"), QStringLiteral("masterkey"),
            timeoutMs, timeoutMs);
        return ok && msg->isEmpty();
    }

private:
    GatewayMiddleware g_;
};

struct Vazao {
    int pedidos = 0;
    int erros = 0;
    double porSegundo = 0;
    double p50 = 0, p99 = 0, pior = 0;
};

// `clientes` clients, each calling the one-row select back to back for `segundos`.
Vazao MedeVazao(int porta, int clientes, double segundos)
{
    std::vector<std::vector<double>> tempos;
    tempos.resize(size_t(clientes));
    std::atomic<int> erros { 0 };
    std::atomic<bool> comecar { false };
    std::vector<std::thread> linhas;
    QElapsedTimer total;
    for (int c = 0; c < clientes; ++c)
        linhas.emplace_back([&, c] {
            Cliente cl(porta);
            TabelaResultado t;
            QString msg;
            cl.Le(kSqlUmaLinha, &t, &msg); // opens the connection
            while (!comecar)
                std::this_thread::yield();
            QElapsedTimer relogio;
            relogio.start();
            while (relogio.elapsed() < segundos * 1000) {
                QElapsedTimer um;
                um.start();
                if (!cl.Le(kSqlUmaLinha, &t, &msg) || t.total() != 1)
                    ++erros;
                tempos[size_t(c)].push_back(um.nsecsElapsed() / 1e6);
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    total.start();
    comecar = true;
    for (auto& l : linhas)
        l.join();
    const double s = total.nsecsElapsed() / 1e9;
    std::vector<double> todos;
    for (const auto& v : tempos)
        todos.insert(todos.end(), v.begin(), v.end());
    Vazao r;
    r.pedidos = int(todos.size());
    r.erros = erros;
    r.porSegundo = todos.size() / s;
    r.p50 = Percentil(todos, 0.5);
    r.p99 = Percentil(todos, 0.99);
    r.pior = todos.empty() ? 0 : *std::max_element(todos.begin(), todos.end());
    return r;
}

// The report is printed whole at the end (the direct calls' second half runs last).
QByteArray saida_;

void P(const char* formato, ...) __attribute__((format(printf, 1, 2)));
void P(const char* formato, ...)
{
    char buf[2048];
    va_list a;
    va_start(a, formato);
    std::vsnprintf(buf, sizeof(buf), formato, a);
    va_end(a);
    saida_.append(buf);
}

void Progresso(const char* texto)
{
    std::fprintf(stderr, "%s\n", texto);
}

constexpr int kNivelGzip = middleware::NivelGzip; // the server's
QString Mb(qint64 kb)
{
    return kb < 0 ? QStringLiteral("?") : QString::number(kb / 1024.0, 'f', 0) + QStringLiteral(" MB");
}

// Compresses `texto` as the server does (gzip wrapper), timing the whole stream set-up.
double CustoGzipUs(const QByteArray& texto, int nivel, int repeticoes, qsizetype* comprimido)
{
    std::vector<unsigned char> saida(size_t(compressBound(uLong(texto.size())) + 64));
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < repeticoes; ++i) {
        z_stream z {};
        deflateInit2(&z, nivel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.constData()));
        z.avail_in = uInt(texto.size());
        z.next_out = saida.data();
        z.avail_out = uInt(saida.size());
        deflate(&z, Z_FINISH);
        *comprimido = qsizetype(z.total_out);
        deflateEnd(&z);
    }
    return relogio.nsecsElapsed() / 1e3 / repeticoes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString programa;
    int execucoes = 2000;
    double segundos = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--servidor") && i + 1 < args.size())
            programa = args[++i];
        else if (args[i] == QLatin1String("--execucoes") && i + 1 < args.size())
            execucoes = std::max(100, args[++i].toInt());
        else if (args[i] == QLatin1String("--segundos") && i + 1 < args.size())
            segundos = std::max(0.5, args[++i].toDouble());
        else {
            std::fprintf(
                stderr, "uso: bench_middleware [--servidor PROGRAMA] [--execucoes N] [--segundos S]\n");
            return 2;
        }
    }
    const QString cargaInicio = CargaMedia();
    Progresso("preparando bancos (Firebird embutido, MariaDB privado)...");
    QString erro;
    if (!Bancos::instancia().ok()) {
        std::fprintf(stderr, "falha: %s\n", qPrintable(Bancos::instancia().erro()));
        return 1;
    }
    auto direta = Bancos::instancia().fb.abre(&erro);
    fb::Resultado r;
    if (!direta
        || !direta->Executa("recreate table produtos_bench (cod_prod varchar(14), descricao varchar(60),"
                            " preco numeric(15,4), estoque numeric(15,3), grupo integer, data_alt date)",
            &r, &erro)
        || !direta->Executa("execute block as declare i integer = 0; begin while (i < 50000) do begin"
                            " insert into produtos_bench values (100000 + :i, 'CAMISETA MALHA BÁSICA ' || :i,"
                            " 19.9 + mod(:i, 100), mod(:i, 37), mod(:i, 12), dateadd(mod(:i, 365) day to date"
                            " '2024-01-01')); i = i + 1; end end",
            &r, &erro)) {
        std::fprintf(stderr, "falha ao criar os dados: %s\n", qPrintable(erro));
        return 1;
    }
    // The direct calls: half now, half once the server stopped (the embedded engine holds the
    // file alone).
    std::vector<double> tDireta;
    auto medeDireta = [&](int vezes) {
        for (int i = 0; i < 100 + vezes; ++i) {
            QElapsedTimer um;
            um.start();
            QByteArray linhas;
            if (!direta->Executa(kSqlUmaLinha, OpcoesComoOMiddleware(&linhas), &r, &erro) || r.linhas != 1)
                return false;
            if (i >= 100)
                tDireta.push_back(um.nsecsElapsed() / 1e6);
        }
        return true;
    };
    // A fresh attachment: the one that wrote the rows leaves the engine flushing them for a while.
    direta.reset();
    direta = Bancos::instancia().fb.abre(&erro);
    Progresso("chamadas diretas...");
    if (!direta || !medeDireta(execucoes / 2))
        return std::fprintf(stderr, "falha direta: %s\n", qPrintable(erro)), 1;
    const double d50Antes = Percentil(tDireta, 0.5);
    direta.reset();
    // The database's own ceiling on this machine: 8 attachments selecting back to back (each call
    // commits its transaction, as the middleware's do).
    std::atomic<int> diretas { 0 };
    {
        std::vector<std::thread> linhas;
        QElapsedTimer relogio;
        relogio.start();
        for (int i = 0; i < 8; ++i)
            linhas.emplace_back([&] {
                QString e;
                auto c = Bancos::instancia().fb.abre(&e);
                fb::Resultado rr;
                QByteArray json;
                while (c && relogio.elapsed() < segundos * 1000) {
                    json.resize(0);
                    diretas += c->Executa(kSqlUmaLinha, OpcoesComoOMiddleware(&json), &rr, &e) ? 1 : 0;
                }
            });
        for (auto& l : linhas)
            l.join();
    }
    const double diretasPorSegundo = diretas / segundos;

    // Every client of the benchmark comes from 127.0.0.1: the cap per address is raised past them.
    auto mw = std::make_unique<ProcessoMiddleware>(
        QStringLiteral("[limites]\nconexoes_por_endereco=256\n"), programa);
    if (!mw->ok()) {
        std::fprintf(stderr, "falha: %s\n", qPrintable(mw->erro()));
        return 1;
    }
    P("carga média no início: %s (2 núcleos)\n", qPrintable(cargaInicio));
    P("servidor: %s (pid %lld, porta %d)\n",
        qPrintable(programa.isEmpty() ? QStringLiteral(VENDAS_MIDDLEWARE_EXE) : programa),
        qlonglong(mw->pid()), mw->porta());

    // 1. One-row select through the middleware.
    Progresso("select de uma linha pelo middleware...");
    Cliente cliente(mw->porta());
    TabelaResultado t;
    QString msg;
    for (int i = 0; i < 200; ++i)
        cliente.Le(kSqlUmaLinha, &t, &msg);
    const qint64 rssRepouso = mw->rssKb();
    std::vector<double> tMw;
    for (int i = 0; i < execucoes; ++i) {
        QElapsedTimer um;
        um.start();
        if (!cliente.Le(kSqlUmaLinha, &t, &msg) || t.total() != 1)
            return std::fprintf(stderr, "falha no middleware: %s\n", qPrintable(msg)), 1;
        tMw.push_back(um.nsecsElapsed() / 1e6);
    }

    // 2. Throughput.
    Progresso("vazão...");
    P("\n2. selects de uma linha por segundo (%.0f s por medida, cada cliente com a sua conexão)\n",
        segundos);
    P("   direto no Firebird, 8 conexões: %6.0f/s (o teto do próprio banco nesta máquina)\n",
        diretasPorSegundo);
    for (const int n : { 1, 8, 64 }) {
        const Vazao c = MedeVazao(mw->porta(), n, segundos);
        P("   %2d cliente(s): %6.0f/s  erros %d de %d  mediana %.2f ms  p99 %.2f ms  pior %.0f ms%s\n", n,
            c.porSegundo, c.erros, c.pedidos, c.p50, c.p99, c.pior,
            n == 8        ? "   (meta: >= 2.000/s)"
                : n == 64 ? "   (meta: 0 erros, p99 <= 100 ms)"
                          : "");
    }

    // 3. 50,000 rows as the product sync reads them (rows kept in the reply's JSON form).
    Progresso("tabela grande...");
    std::vector<double> tempos;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer um;
        um.start();
        if (!cliente.Le(kSqlProdutos, &t, &msg, true, 120000) || t.total() != 50000)
            return std::fprintf(stderr, "falha na tabela grande: %s\n", qPrintable(msg)), 1;
        tempos.push_back(um.nsecsElapsed() / 1e6);
    }
    const double med = Percentil(tempos, 0.5);
    P("\n3. tabela de 50.000 produtos (6 colunas), mediana de 5: %.0f ms = %.0f linhas/s   (meta: >= "
      "250.000)\n",
        med, 50000 / (med / 1000));

    // 4. Memory of the server.
    Progresso("16 respostas grandes simultâneas...");
    std::atomic<int> falhas { 0 };
    std::vector<std::thread> grandes;
    for (int i = 0; i < 16; ++i)
        grandes.emplace_back([&] {
            Cliente c(mw->porta());
            TabelaResultado tt;
            QString m;
            if (!c.Le(kSqlProdutos, &tt, &m, true, 120000) || tt.total() != 50000)
                ++falhas;
        });
    for (auto& g : grandes)
        g.join();
    const qint64 rssGrandes = mw->rssKb(), picoGrandes = mw->picoRssKb();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const qint64 rssGrandesDepois = mw->rssKb();

    Progresso("tabela hostil...");
    const int porta = mw->porta();
    const ResultadoLentas lentas = ConexoesLentas(porta, { "127.0.0.1", "127.0.0.2" }, 100, 1000, 11000, 100,
        [porta](double* ms) { return ChamadaBoa(porta, "127.0.0.3", 5000, ms); });
    const int cortadas = LinhasSemFim(porta, 3, 200LL << 20);
    int boasDepois = 0;
    for (const QByteArray& hostil : { PedidoBom("Content-Length: 5\r\n") + "hello", PedidoBom() + PedidoBom(),
             PedidoBom("X-Longo: " + QByteArray(70000, 'a') + "\r\n") }) {
        const int fd = Conecta(porta);
        Envia(fd, hostil);
        LeRespostas(fd, 2, 2000);
        ::close(fd);
        boasDepois += ChamadaBoa(porta, "127.0.0.1", 5000) ? 1 : 0;
    }
    const qint64 rssHostis = mw->rssKb(), picoFinal = mw->picoRssKb();
    P("\n4. memória do servidor (RSS)\n");
    P("   em repouso (após 200 chamadas):                       %s\n", qPrintable(Mb(rssRepouso)));
    P("   logo após 16 respostas de 50.000 linhas simultâneas:  %s (pico %s; %d falhas)  (meta: <= 300 MB)\n",
        qPrintable(Mb(rssGrandes)), qPrintable(Mb(picoGrandes)), falhas.load());
    P("   2 s depois:                                           %s\n", qPrintable(Mb(rssGrandesDepois)));
    P("   após a tabela hostil:                                 %s (pico do processo %s)\n",
        qPrintable(Mb(rssHostis)), qPrintable(Mb(picoFinal)));
    P("   tabela hostil: %d conexões lentas (100 de 127.0.0.1, 100 de 127.0.0.2), %d fechadas pelo servidor "
      "em 11 s (prazo do cabeçalho: 10 s);\n     chamadas boas de 127.0.0.3 nesse tempo: %d de %d "
      "respondidas, a pior em %.0f ms;\n     3 "
      "linhas "
      "sem fim de 200 MB: %d cortadas; corpo, pipeline e cabeçalho longo: %d de 3 chamadas boas depois\n",
        lentas.abertas, lentas.fechadasPeloServidor, lentas.boasRespondidas, lentas.boas, lentas.piorBoaMs,
        cortadas, boasDepois);

    // 5. gzip by size (compressed here, as the server does it).
    Progresso("gzip por tamanho...");
    P("\n5. gzip por tamanho de resposta (nível %d; economia de tempo num enlace de 1 Mbit/s)\n", kNivelGzip);
    P("   %8s %10s %10s %12s %14s\n", "linhas", "bytes", "gzip", "custo (µs)", "economia (ms)");
    for (const int linhas : { 1, 3, 8, 20, 60, 250, 1000 }) {
        TabelaResultado tab;
        QString m;
        cliente.Le(QStringLiteral("select first %1 * from produtos_bench").arg(linhas), &tab, &m);
        const QByteArray corpo = protocolo::RespostaTabela(QString(), &tab);
        qsizetype comprimido = 0;
        const double us = CustoGzipUs(corpo, kNivelGzip, 2000 / linhas + 20, &comprimido);
        P("   %8d %10lld %10lld %12.1f %14.2f\n", linhas, qlonglong(corpo.size()), qlonglong(comprimido), us,
            (corpo.size() - comprimido) * 8 / 1000.0);
    }

    const bool parou = mw->Para();
    mw.reset();
    Progresso("chamadas diretas, segunda metade...");
    direta = Bancos::instancia().fb.abre(&erro);
    const size_t metade = tDireta.size();
    if (!direta || !medeDireta(execucoes - execucoes / 2))
        return std::fprintf(stderr, "falha direta: %s\n", qPrintable(erro)), 1;
    direta.reset();
    const double d50Depois
        = Percentil(std::vector<double>(tDireta.begin() + qsizetype(metade), tDireta.end()), 0.5);

    const double d50 = Percentil(tDireta, 0.5), d95 = Percentil(tDireta, 0.95);
    const double m50 = Percentil(tMw, 0.5), m95 = Percentil(tMw, 0.95);
    std::printf("%s", saida_.left(saida_.indexOf("\n2. ")).constData());
    std::printf("\n1. select de uma linha, %d execuções de cada lado\n", execucoes);
    std::printf(
        "   direto no Firebird:      mediana %.3f ms  p95 %.3f ms   (mediana antes do servidor %.3f ms, "
        "depois %.3f ms)\n",
        d50, d95, d50Antes, d50Depois);
    std::printf("   pelo gateway do app:     mediana %.3f ms  p95 %.3f ms\n", m50, m95);
    std::printf("   acréscimo:               mediana %.3f ms  p95 %.3f ms   (meta: mediana <= 0,5 ms)\n",
        m50 - d50, m95 - d95);
    std::printf("%s", saida_.mid(saida_.indexOf("\n2. ")).constData());
    std::printf("\nservidor parado %s; carga média no fim: %s\n", parou ? "(saída 0)" : "(COM FALHA)",
        qPrintable(CargaMedia()));
    return 0;
}
