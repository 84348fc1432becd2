// Synchronisation benchmark: a new device of the demo company of edition 'N' brings itself up to
// date through the running stack's real middleware, as "Atualizar dados" does, and prints
//   - the first run's total time and the time of each unit of the overall bar (stage or group),
//   - the local writing rate of the product rows (the run's own block writer) beside a plain
//     batched SQLite insert of the same rows into the same kind of file, measured in this process,
//   - the process's peak memory during the runs,
//   - a second run with nothing changed, with the time of each of its units.
//
//   scripts/servers.sh start --grande      (the large demo: 50,000 products)
//   VENDAS_STACK=run/stack build/bench/sync/bench_sync
//
// VENDAS_STACK names the stack's folder (default run/stack). Goals on this machine: first run
// <= 30 s, writing rate >= 0.8 of the plain insert, peak memory <= 250 MB, second run <= 2 s.

#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "remote/ConexaoCentral.h"
#include "remote/TabelaResultado.h"
#include "store/Configuracoes.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/GravaBloco.h"
#include "sync/ProgressoSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <thread>

using namespace vendas;

namespace {

QMap<QString, QString> Estado(const QString& pilha)
{
    QMap<QString, QString> m;
    QFile f(pilha + QStringLiteral("/estado.env"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (l.contains(u'='))
                m.insert(l.section(u'=', 0, 0), l.section(u'=', 1));
    return m;
}

double PicoMb()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// Records when each unit of the overall bar ends and the log line that came before it.
class Cronometro : public AvisosSync {
public:
    explicit Cronometro(ProgressoSync& p)
        : p_(p)
    {
        relogio_.start();
    }
    void LinhaRegistrada(const QString& linha) override
    {
        QMutexLocker t(&trava_);
        ultima_ = linha;
    }
    // Polled from another thread: a new overall count closes a unit.
    void Observa()
    {
        const int agora = p_.Le().barra2;
        if (agora == visto_)
            return;
        QMutexLocker t(&trava_);
        const qint64 ms = relogio_.elapsed();
        unidades_ << QStringLiteral("  unidade %1 (%2): %3 ms").arg(agora).arg(ultima_).arg(ms - antes_);
        antes_ = ms;
        visto_ = agora;
    }
    QStringList Unidades()
    {
        QMutexLocker t(&trava_);
        return unidades_;
    }

private:
    ProgressoSync& p_;
    QElapsedTimer relogio_;
    QMutex trava_;
    QString ultima_;
    QStringList unidades_;
    qint64 antes_ = 0;
    int visto_ = 0;
};

struct Execucao {
    ResultadoAtualizacao r;
    qint64 ms = 0;
    QStringList unidades;
};

Execucao Roda(TDMConta& dm)
{
    ProgressoSync p;
    Cronometro c(p);
    p.DefineAvisos(&c);
    std::atomic<bool> fim { false };
    std::thread vigia([&] {
        while (!fim.load()) {
            c.Observa();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        c.Observa();
    });
    QElapsedTimer t;
    t.start();
    Execucao e;
    e.r = AtualizaDados(dm, p);
    e.ms = t.elapsed();
    fim = true;
    vigia.join();
    e.unidades = c.Unidades();
    return e;
}

// The product rows written twice into fresh files: with the run's block writer, and with a plain
// prepared INSERT bound by position in one transaction. Rows per second of each.
void Escrita(TDMConta& dm, const QString& frase)
{
    TabelaResultado t;
    QString msg;
    if (!dm.OpenFB(&t, &msg, QStringLiteral("select * from app_produtos_select('')"), 100000)) {
        std::printf("escrita: leitura falhou: %s\n", qPrintable(msg));
        return;
    }
    QTemporaryDir pasta;
    auto novo = [&](const QString& nome, TDMConta& destino) {
        QString erro;
        destino.cfg.fraseSenhaBanco = frase;
        return destino.Conecta(&erro, pasta.filePath(nome));
    };
    const QStringList colunas { "codigo", "cod_barra", "nome", "unidade", "estoque_atual", "preco_venda",
        "preco_venda_lj", "inativo", "data_alt_reg", "classificacao", "grupo", "data_cad", "md5_foto",
        "tipo_preco", "id_global" };
    QStringList params;
    for (const QString& c : colunas)
        params << u':' + c.toUpper();
    const QString sql = QStringLiteral("INSERT INTO produtos (") + colunas.join(u',')
        + QStringLiteral(") VALUES (") + params.join(u',') + u')';

    TDMConta a;
    if (!novo(QStringLiteral("a.db"), a))
        return;
    const Bloco b = BlocoDe(sql,
        { { "estoque_atual", TipoParametro::Real }, { "preco_venda", TipoParametro::Moeda },
            { "preco_venda_lj", TipoParametro::Moeda }, { "data_alt_reg", TipoParametro::Data },
            { "classificacao", TipoParametro::Inteiro }, { "grupo", TipoParametro::Inteiro },
            { "data_cad", TipoParametro::Data } });
    ProgressoSync p;
    QString erro;
    QElapsedTimer relogio;
    relogio.start();
    const bool okA = GravaBloco(a.db, t, b, p, &erro);
    const double msA = relogio.nsecsElapsed() / 1e6;

    // The plain insert: the cells as they came, bound by position, one transaction.
    TDMConta c;
    if (!novo(QStringLiteral("b.db"), c))
        return;
    relogio.restart();
    bool okB = c.db.exec(QStringLiteral("BEGIN"));
    {
        Query q(c.db, sql);
        QVector<int> coluna;
        for (const QString& col : colunas)
            coluna << t.coluna(col);
        for (const auto& linha : t.linhas) {
            for (int i = 0; i < coluna.size(); ++i)
                q.bind(i + 1, coluna[i] >= 0 ? linha[coluna[i]] : QVariant());
            okB = okB && q.exec();
        }
    }
    okB = c.db.exec(QStringLiteral("COMMIT")) && okB;
    const double msB = relogio.nsecsElapsed() / 1e6;
    const double n = double(t.linhas.size());
    std::printf("escrita de %d produtos: gravador do app %.0f ms (%.0f linhas/s)%s; insert simples %.0f ms "
                "(%.0f linhas/s)%s; razão %.2f (meta >= 0,8)\n",
        int(n), msA, n / (msA / 1000), okA ? "" : " FALHOU", msB, n / (msB / 1000), okB ? "" : " FALHOU",
        (n / msA) / (n / msB));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pilha = qEnvironmentVariable("VENDAS_STACK", QStringLiteral("run/stack"));
    const QMap<QString, QString> estado = Estado(pilha);
    if (estado.value(QStringLiteral("MIDDLEWARE")) != QLatin1String("sim")) {
        std::fprintf(stderr,
            "bench_sync: pilha com middleware não encontrada em %s (scripts/servers.sh start "
            "--grande)\n",
            qPrintable(pilha));
        return 2;
    }
    QFile info(estado.value(QStringLiteral("DADOS")) + QStringLiteral("/empresas.json"));
    if (!info.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_sync: %s não encontrado\n", qPrintable(info.fileName()));
        return 2;
    }
    const QJsonObject empresas = QJsonDocument::fromJson(info.readAll()).object();
    const QJsonObject n = empresas.value(QStringLiteral("n")).toObject();
    const bool grande
        = empresas.value(QStringLiteral("_construcao")).toObject().value(QStringLiteral("grande")).toBool();

    QTemporaryDir pasta;
    TDMConta dm;
    QString erro;
    if (!dm.CarregaConfiguracao(&erro, estado.value(QStringLiteral("CONFIG_APP")))
        || !dm.Conecta(&erro, pasta.filePath(QStringLiteral("vendas.db")))) {
        std::fprintf(stderr, "bench_sync: %s\n", qPrintable(erro));
        return 1;
    }
    Configuracoes::Provisionamento prov;
    prov.empresa = QString::number(n.value(QStringLiteral("empresa")).toInt());
    prov.filial = QStringLiteral("1");
    prov.nome = QStringLiteral("BENCH");
    prov.descricao = QStringLiteral("ONLINE");
    if (!Configuracoes::SalvaProvisionamento(dm.db, prov, &erro)
        || !CarregaConfiguracoes(dm, nullptr, &erro)) {
        std::fprintf(stderr, "bench_sync: %s\n", qPrintable(erro));
        return 1;
    }
    std::printf("bench_sync: empresa %s (edição N, demonstração %s), %d produtos no back office\n",
        qPrintable(prov.empresa), grande ? "grande" : "pequena", n.value(QStringLiteral("produtos")).toInt());

    const Execucao primeira = Roda(dm);
    if (!primeira.r.sucesso) {
        std::fprintf(stderr, "bench_sync: a primeira atualização falhou:\n%s\n", qPrintable(primeira.r.erro));
        return 1;
    }
    std::printf("primeira atualização: %.1f s (meta <= 30 s)\n", primeira.ms / 1000.0);
    for (const QString& u : primeira.unidades)
        std::printf("%s\n", qPrintable(u));
    const Execucao segunda = Roda(dm);
    std::printf("segunda atualização, nada mudou: %.2f s (meta <= 2 s)%s\n", segunda.ms / 1000.0,
        segunda.r.sucesso ? "" : " FALHOU");
    for (const QString& u : segunda.unidades)
        std::printf("%s\n", qPrintable(u));
    std::printf("memória de pico nas duas atualizações: %.0f MB (meta <= 250 MB)\n", PicoMb());
    Escrita(dm, dm.cfg.fraseSenhaBanco);
    dm.Desconecta();
    return 0;
}
