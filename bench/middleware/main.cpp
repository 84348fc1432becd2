// Middleware benchmark: starts the middleware in-process over an embedded Firebird database and
// a private MariaDB directory (the server tests' fixtures) on loopback and prints:
//   1. a one-row select: round trip through the middleware (HTTP keep-alive) against the same
//      statement run directly with the Firebird client (vendas_fb, one transaction per call as
//      the middleware does), median and 95th percentile, and the time the middleware adds;
//   2. requests per second with 8 concurrent clients;
//   3. a 50,000-row product table: rows per second of the reply and its size plain and gzip;
//   4. the length of the longest request the app sends, against the default URI limit.
//
//   bench_middleware [runs]      runs of the one-row select, default 2000

#include "FixtureMiddleware.h"
#include "MaiorInstrucao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <curl/curl.h>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace vendas;
using namespace vendas::teste;

namespace {

// A keep-alive client: one libcurl handle reused for every request, as a gateway would.
class Cliente {
public:
    Cliente()
        : c_(curl_easy_init())
    {
        curl_easy_setopt(c_, CURLOPT_WRITEFUNCTION, &Cliente::escreve);
        curl_easy_setopt(c_, CURLOPT_WRITEDATA, &corpo_);
        curl_easy_setopt(c_, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        const QByteArray up = (kUsuarioHttp + ":" + kSenhaHttp).toUtf8();
        curl_easy_setopt(c_, CURLOPT_USERPWD, up.constData());
        curl_easy_setopt(c_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c_, CURLOPT_TCP_NODELAY, 1L);
    }
    ~Cliente()
    {
        if (cabecalhos_)
            curl_slist_free_all(cabecalhos_);
        curl_easy_cleanup(c_);
    }
    void gzip()
    {
        cabecalhos_ = curl_slist_append(cabecalhos_, "Accept-Encoding: gzip"); // raw bytes: the wire size
        curl_easy_setopt(c_, CURLOPT_HTTPHEADER, cabecalhos_);
    }
    // Status, body in corpo().
    long get(const QByteArray& url)
    {
        corpo_.clear();
        curl_easy_setopt(c_, CURLOPT_URL, url.constData());
        if (curl_easy_perform(c_) != CURLE_OK)
            return 0;
        long status = 0;
        curl_easy_getinfo(c_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
    const QByteArray& corpo() const { return corpo_; }

private:
    static size_t escreve(char* p, size_t t, size_t n, void* d)
    {
        static_cast<QByteArray*>(d)->append(p, qsizetype(t * n));
        return t * n;
    }
    CURL* c_;
    curl_slist* cabecalhos_ = nullptr;
    QByteArray corpo_;
};

// CPU time of the whole process (client and in-process server), in milliseconds: on a shared
// machine it says what the work costs when the wall clock also counts other programs.
double CpuProcessoMs()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double Percentil(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5))];
}

QByteArray Url(const MiddlewareTeste& m, protocolo::Metodo metodo, const QString& sql)
{
    ChamadaFb c;
    c.sql = sql;
    c.timeout = 120000;
    return m.url(protocolo::MontaCaminho(QStringLiteral("securit_y_11_2"), metodo, ArgumentosFb(c)))
        .toLatin1();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(100, atoi(argv[1])) : 2000;
    curl_global_init(CURL_GLOBAL_ALL);
    std::printf("preparando bancos (Firebird embutido, MariaDB privado)...\n");
    std::fflush(stdout);
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.conexoesPorBanco = 8;
    cfg.requisicoesSimultaneas = 16;
    cfg.conexoesHttp = 32;
    MiddlewareTeste m(cfg);
    if (!m.ok()) {
        std::fprintf(stderr, "falha: %s\n", qPrintable(m.erro()));
        return 1;
    }
    const QString sql = QStringLiteral("select id, v, d4 from tipos where id = 2");

    // 1. One-row select: direct and through the middleware, interleaved so both see the same machine.
    QString erro;
    auto direta = Bancos::instancia().fb.abre(&erro);
    if (!direta) {
        std::fprintf(stderr, "falha: %s\n", qPrintable(erro));
        return 1;
    }
    Cliente cliente;
    const QByteArray url = Url(m, protocolo::Metodo::FSelect2, sql);
    std::vector<double> tDireta, tMiddleware;
    for (int i = 0; i < runs + 50; ++i) {
        QElapsedTimer t;
        t.start();
        fb::Resultado r;
        if (!direta->Executa(sql, &r, &erro) || r.tabela.linhas.size() != 1)
            return std::fprintf(stderr, "falha direta: %s\n", qPrintable(erro)), 1;
        const double a = t.nsecsElapsed() / 1e6;
        t.restart();
        if (cliente.get(url) != 200 || !cliente.corpo().contains("0.1000"))
            return std::fprintf(stderr, "falha no middleware: %s\n", cliente.corpo().left(300).constData()),
                   1;
        const double b = t.nsecsElapsed() / 1e6;
        if (i >= 50) { // warm-up
            tDireta.push_back(a);
            tMiddleware.push_back(b);
        }
    }
    const double medDireta = Percentil(tDireta, 0.5), medMw = Percentil(tMiddleware, 0.5);
    std::printf("\n1. select de uma linha (%d execuções)\n", runs);
    std::printf(
        "   direto no Firebird:   mediana %.3f ms  p95 %.3f ms\n", medDireta, Percentil(tDireta, 0.95));
    std::printf(
        "   pelo middleware:      mediana %.3f ms  p95 %.3f ms\n", medMw, Percentil(tMiddleware, 0.95));
    std::printf("   acréscimo na mediana: %.3f ms (meta: <= 1 ms)\n", medMw - medDireta);

    // 2. Requests per second, 8 clients.
    constexpr int kClientes = 8;
    const int porCliente = std::max(100, runs / 4);
    std::atomic<int> falhas { 0 };
    QElapsedTimer total;
    total.start();
    std::vector<std::thread> linhas;
    for (int c = 0; c < kClientes; ++c)
        linhas.emplace_back([&] {
            Cliente cl;
            for (int i = 0; i < porCliente; ++i)
                if (cl.get(url) != 200)
                    ++falhas;
        });
    for (auto& l : linhas)
        l.join();
    const double seg = total.nsecsElapsed() / 1e9;
    std::printf("\n2. %d clientes simultâneos, %d pedidos cada: %.0f pedidos/s (%d falhas)\n", kClientes,
        porCliente, kClientes * porCliente / seg, falhas.load());

    // 3. 50,000 products.
    fb::Resultado r;
    if (!direta->Executa("recreate table produtos_bench (cod_prod varchar(14), descricao varchar(60),"
                         " preco numeric(15,4), estoque numeric(15,3), grupo integer, data_alt date)",
            &r, &erro)
        || !direta->Executa("execute block as declare i integer = 0; begin while (i < 50000) do begin"
                            " insert into produtos_bench values (100000 + :i, 'CAMISETA MALHA BÁSICA ' || :i,"
                            " 19.9 + mod(:i, 100), mod(:i, 37), mod(:i, 12), dateadd(mod(:i, 365) day to date"
                            " '2024-01-01')); i = i + 1; end end",
            &r, &erro))
        return std::fprintf(stderr, "falha ao criar produtos: %s\n", qPrintable(erro)), 1;
    direta.reset();
    const QByteArray urlProdutos = Url(m, protocolo::Metodo::FSelect2, "select * from produtos_bench");
    std::vector<double> tempos, cpu;
    qsizetype plano = 0;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        const double c0 = CpuProcessoMs();
        t.start();
        if (cliente.get(urlProdutos) != 200 || !cliente.corpo().contains("CAMISETA MALHA BÁSICA 49999"))
            return std::fprintf(stderr, "falha: %s\n", cliente.corpo().left(300).constData()), 1;
        tempos.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(CpuProcessoMs() - c0);
        plano = cliente.corpo().size();
    }
    Cliente comGzip;
    comGzip.gzip();
    QElapsedTimer tg;
    tg.start();
    comGzip.get(urlProdutos);
    const double msGzip = tg.nsecsElapsed() / 1e6;
    const double med = Percentil(tempos, 0.5);
    std::printf("\n3. tabela de 50.000 produtos (6 colunas), mediana de 5: %.0f ms = %.0f linhas/s (meta: >= "
                "200.000)\n",
        med, 50000 / (med / 1000));
    const double medCpu = Percentil(cpu, 0.5);
    std::printf(
        "   CPU do processo (cliente e servidor) por pedido: %.0f ms = %.0f linhas por segundo de CPU\n",
        medCpu, 50000 / (medCpu / 1000));
    std::printf("   resposta: %.2f MB sem compressão; %.2f MB com gzip (%.0f ms)\n", plano / 1e6,
        comGzip.corpo().size() / 1e6, msGzip);

    // 4. URI length of the longest statement.
    qsizetype maior = 0, menor = 1 << 30;
    for (int i = 0; i < 50; ++i) {
        const qsizetype n = CaminhoMaximo(kFrase, kSegredo).size();
        maior = std::max(maior, n);
        menor = std::min(menor, n);
    }
    std::printf("\n4. maior pedido do app (bloco de 16 itens, textos máximos, codificado): %lld a %lld bytes;"
                " limite padrão uri_max = %d\n",
        qlonglong(menor), qlonglong(maior), middleware::Configuracao().uriMax);
    curl_global_cleanup();
    return 0;
}
