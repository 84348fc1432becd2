// Catalogue benchmark: builds a large synthetic catalogue in a temporary encrypted database and
// prints the median and 95th percentile of each catalogue query and of the order save, plus the
// cost of the stock terms (time with them / time of the same search without them).
//
//   bench_catalogue [runs]
//
// runs: per operation, default 200, at least 100. The database is opened as the app opens it
// (connection settings, indexes and the product name index). BENCH_PLANO=1 also prints how the
// engine runs each catalogue statement. Times are wall-clock
// (median and 95th percentile) plus the median CPU time of the thread, which is what the figure
// is on an idle machine when the 2 cores are shared with other work.

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "order/Catalogo.h"
#include "order/CatalogoSql.h"
#include "order/IndicesCatalogo.h"
#include "order/MemTable.h"
#include "order/Pedido.h"
#include "store/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace vendas;

namespace {

constexpr int kProdutos = 50000;
constexpr int kProdutosGrade = 20000; // the first 20,000 are sold by colour and size
constexpr int kCores = 6;
constexpr int kNumTamanhos = 8;
constexpr int kPedidos = 2000;
constexpr int kLinhasPedido = 20;
constexpr int kLinhasConta = 50;
constexpr int kCorSem = 999; // colour number that stands for "no colour"
const char* const kTamSem = "UN";
const char* const kTamanhos[kNumTamanhos] = { "PP", "P", "M", "G", "GG", "XG", "EG", "EGG" };

const char* const kTipos[] = { "CAMISETA", "CALCA", "BERMUDA", "VESTIDO", "BLUSA", "SAIA", "JAQUETA",
    "MOLETOM", "REGATA", "SHORTS", "CAMISA", "BLAZER", "MACACAO", "CARDIGA", "POLO", "LEGGING" };
const char* const kTecidos[] = { "MALHA", "JEANS", "LINHO", "ALGODAO", "VISCOSE", "TRICOT", "SARJA", "CREPE",
    "MOLETINHO", "SUEDE", "COURO ECO", "OXFORD" };
const char* const kDetalhes[] = { "BASICA", "ESTAMPADA", "LISA", "LISTRADA", "BORDADA", "SLIM", "AMPLA",
    "INFANTIL", "PLUS SIZE", "FEMININA", "MASCULINA", "UNISSEX", "PREMIUM", "COM BOLSO" };

QString Codigo(int i)
{
    return QString::number(100000 + i);
}
QString CodBarra(int i)
{
    return QStringLiteral("789%1").arg(i, 10, 10, QLatin1Char('0'));
}
QString IdGlobal(int i)
{
    return QStringLiteral("G%1").arg(i * 7 + 3, 8, 10, QLatin1Char('0'));
}

bool Falhou(const QString& onde, const QString& erro)
{
    std::fprintf(stderr, "falha em %s: %s\n", qPrintable(onde), qPrintable(erro));
    return false;
}

bool Exec(Query& q, const char* onde)
{
    if (q.exec())
        return true;
    return Falhou(QString::fromLatin1(onde), q.error());
}

bool MontaCatalogo(Db& db)
{
    QRandomGenerator rnd(20240501);
    QString e;
    if (!db.exec(QStringLiteral("BEGIN"), &e))
        return Falhou(QStringLiteral("BEGIN"), e);
    if (!db.exec(QStringLiteral(
                     "UPDATE configuracoes SET tam_antigos = 'UN', cor_antigos = 999, base_dados = 'N'"),
            &e))
        return Falhou(QStringLiteral("configuracoes"), e);

    Query cor(db,
        QStringLiteral(
            "INSERT INTO cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) VALUES (:n, :nome, :cod, 0, :html)"));
    for (int c = 1; c <= 40; ++c) {
        cor.bind(QStringLiteral("n"), c)
            .bind(QStringLiteral("nome"), QStringLiteral("COR %1").arg(c))
            .bind(QStringLiteral("cod"), QStringLiteral("C%1").arg(c, 3, 10, QLatin1Char('0')))
            .bind(QStringLiteral("html"),
                QStringLiteral("#%1").arg(c * 40503 % 0xFFFFFF, 6, 16, QLatin1Char('0')));
        if (!Exec(cor, "cores"))
            return false;
    }
    cor.bind(QStringLiteral("n"), kCorSem)
        .bind(QStringLiteral("nome"), QStringLiteral("SEM COR"))
        .bind(QStringLiteral("cod"), QStringLiteral("999"))
        .bind(QStringLiteral("html"), QStringLiteral("#FFFFFF"));
    if (!Exec(cor, "cores"))
        return false;

    Query prod(db,
        QStringLiteral("INSERT INTO produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda,"
                       " preco_venda_lj, inativo, tipo_preco, id_global, md5_foto)"
                       " VALUES (:c, :b, :n, 'PC', :e, :pv, :pl, 'N', :tp, :g, :md5)"));
    Query cp(db,
        QStringLiteral("INSERT INTO cores_prod (cod_prod, cod_cor, codigo_cor, cor_html, nome) VALUES (:p, "
                       ":c, '', '', '')"));
    Query tp(db,
        QStringLiteral(
            "INSERT INTO tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj, detalhe)"
            " VALUES (:p, :a, :t, :pv, :pl, :d)"));
    Query ed(db,
        QStringLiteral(
            "INSERT INTO estoque_detalhado (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));
    Query ep(db,
        QStringLiteral(
            "INSERT INTO estoque_producao (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));
    Query pp(db,
        QStringLiteral("INSERT INTO pedido_pend (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)"));

    constexpr int nTipos = int(std::size(kTipos)), nTecidos = int(std::size(kTecidos)),
                  nDetalhes = int(std::size(kDetalhes));
    for (int i = 0; i < kProdutos; ++i) {
        const QString codigo = Codigo(i);
        const bool grade = i < kProdutosGrade;
        const QString nome = QStringLiteral("%1 %2 %3 REF%4")
                                 .arg(QString::fromLatin1(kTipos[rnd.bounded(nTipos)]),
                                     QString::fromLatin1(kTecidos[rnd.bounded(nTecidos)]),
                                     QString::fromLatin1(kDetalhes[rnd.bounded(nDetalhes)]))
                                 .arg(rnd.bounded(10000), 4, 10, QLatin1Char('0'));
        const double preco = 20 + rnd.bounded(30000) / 100.0;
        prod.bind(QStringLiteral("c"), codigo)
            .bind(QStringLiteral("b"), CodBarra(i))
            .bind(QStringLiteral("n"), nome)
            .bind(QStringLiteral("e"), double(rnd.bounded(500)))
            .bind(QStringLiteral("pv"), preco)
            .bind(QStringLiteral("pl"), uUtil::RoundTo(preco * 1.3, 2))
            .bind(QStringLiteral("tp"), grade && i % 5 == 0 ? QStringLiteral("2") : QStringLiteral("1"))
            .bind(QStringLiteral("g"), IdGlobal(i))
            .bind(QStringLiteral("md5"), QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')));
        if (!Exec(prod, "produtos"))
            return false;

        const bool comProducao = i % 10 == 0;
        auto linhaEstoque = [&](int c, const QString& t) {
            ed.bind(QStringLiteral("p"), codigo)
                .bind(QStringLiteral("c"), c)
                .bind(QStringLiteral("t"), t)
                .bind(QStringLiteral("q"), double(rnd.bounded(60)));
            if (!Exec(ed, "estoque_detalhado"))
                return false;
            if (comProducao) {
                ep.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("c"), c)
                    .bind(QStringLiteral("t"), t)
                    .bind(QStringLiteral("q"), double(rnd.bounded(20)));
                pp.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("c"), c)
                    .bind(QStringLiteral("t"), t)
                    .bind(QStringLiteral("q"), double(rnd.bounded(10)));
                if (!Exec(ep, "estoque_producao") || !Exec(pp, "pedido_pend"))
                    return false;
            }
            return true;
        };
        if (grade) {
            const int primeiraCor = 1 + (i % 34);
            for (int c = 0; c < kCores; ++c) {
                cp.bind(QStringLiteral("p"), codigo).bind(QStringLiteral("c"), primeiraCor + c);
                if (!Exec(cp, "cores_prod"))
                    return false;
            }
            for (int t = 0; t < kNumTamanhos; ++t) {
                tp.bind(QStringLiteral("p"), codigo)
                    .bind(QStringLiteral("a"), t + 1)
                    .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                    .bind(QStringLiteral("pv"), preco + t)
                    .bind(QStringLiteral("pl"), t == 7 ? QVariant() : QVariant(preco * 1.3 + t))
                    .bind(QStringLiteral("d"), t == 2 ? QStringLiteral("MEDIO") : QString());
                if (!Exec(tp, "tamanho_prod"))
                    return false;
            }
            for (int c = 0; c < kCores; ++c)
                for (int t = 0; t < kNumTamanhos; ++t)
                    if (!linhaEstoque(primeiraCor + c, QString::fromLatin1(kTamanhos[t])))
                        return false;
        } else {
            cp.bind(QStringLiteral("p"), codigo).bind(QStringLiteral("c"), kCorSem);
            tp.bind(QStringLiteral("p"), codigo)
                .bind(QStringLiteral("a"), 1)
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamSem))
                .bind(QStringLiteral("pv"), preco)
                .bind(QStringLiteral("pl"), preco * 1.3)
                .bind(QStringLiteral("d"), QString());
            if (!Exec(cp, "cores_prod") || !Exec(tp, "tamanho_prod")
                || !linhaEstoque(kCorSem, QString::fromLatin1(kTamSem)))
                return false;
        }
    }

    // Saved orders: 10% not sent, 5% with the customer sent, the rest sent (a quarter of those
    // with lines still to send).
    Query ped(db,
        QStringLiteral("INSERT INTO pedidos (pedido_id, numero, data, valor, cod_cli, status, tipo)"
                       " VALUES (:id, :num, '2024-05-01', 100, 1, :st, 'P')"));
    Query pi(db,
        QStringLiteral("INSERT OR IGNORE INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                       " autoinc_tam, enviar) VALUES (:id, :p, :t, 1, 10, :a, :env)"));
    Query pc(db,
        QStringLiteral("INSERT OR IGNORE INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant,"
                       " autoinc_tam, enviar) VALUES (:id, :p, :c, :t, :q, :a, :env)"));
    for (int o = 1; o <= kPedidos; ++o) {
        const int r = rnd.bounded(100);
        const QString st = r < 10 ? QStringLiteral("I") : r < 15 ? QStringLiteral("U") : QStringLiteral("S");
        const bool linhasAEnviar = st == QLatin1String("S") && r % 4 == 0;
        ped.bind(QStringLiteral("id"), o)
            .bind(QStringLiteral("num"), st == QLatin1String("S") ? QVariant(50000 + o) : QVariant())
            .bind(QStringLiteral("st"), st);
        if (!Exec(ped, "pedidos"))
            return false;
        for (int l = 0; l < kLinhasPedido; ++l) {
            const int i = rnd.bounded(kProdutosGrade);
            const int t = rnd.bounded(kNumTamanhos);
            const QVariant env = linhasAEnviar ? QVariant(50000 + o) : QVariant();
            pi.bind(QStringLiteral("id"), o)
                .bind(QStringLiteral("p"), Codigo(i))
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                .bind(QStringLiteral("a"), t + 1)
                .bind(QStringLiteral("env"), env);
            pc.bind(QStringLiteral("id"), o)
                .bind(QStringLiteral("p"), Codigo(i))
                .bind(QStringLiteral("c"), 1 + (i % 34) + rnd.bounded(kCores))
                .bind(QStringLiteral("t"), QString::fromLatin1(kTamanhos[t]))
                .bind(QStringLiteral("q"), double(1 + rnd.bounded(6)))
                .bind(QStringLiteral("a"), t + 1)
                .bind(QStringLiteral("env"), env);
            if (!Exec(pi, "pedidos_itens") || !Exec(pc, "pedidos_cores"))
                return false;
        }
    }
    if (!db.exec(QStringLiteral("COMMIT"), &e))
        return Falhou(QStringLiteral("COMMIT"), e);
    return true;
}

// A working order of n lines over grid products.
bool MontaConta(Db& db, int linhas, QRandomGenerator& rnd)
{
    QString e;
    if (!db.exec(QStringLiteral("BEGIN; DELETE FROM conta_itens; DELETE FROM conta;"
                                " INSERT INTO conta (data, data_entr, cod_cli, opcao_preco, tipo, imei)"
                                " VALUES ('2024-05-02', '2024-05-10', 1, 'A', 'P', 'BENCH');"),
            &e))
        return Falhou(QStringLiteral("conta"), e);
    Query ci(db,
        QStringLiteral("INSERT INTO conta_itens (cod_prod, nome, quant, preco, total, origem, codigo_cor,"
                       " tamanho, autoinc) VALUES (:p, :n, :q, :pr, :t, 0, :c, :tam, :a)"));
    for (int l = 0; l < linhas; ++l) {
        const int i = rnd.bounded(kProdutosGrade);
        const int t = rnd.bounded(kNumTamanhos);
        const double q = 1 + rnd.bounded(5);
        const double pr = 30 + rnd.bounded(1000) / 10.0;
        ci.bind(QStringLiteral("p"), Codigo(i))
            .bind(QStringLiteral("n"), Codigo(i) + QStringLiteral("-PRODUTO"))
            .bind(QStringLiteral("q"), q)
            .bind(QStringLiteral("pr"), pr)
            .bind(QStringLiteral("t"), q * pr)
            .bind(QStringLiteral("c"), 1 + (i % 34) + rnd.bounded(kCores))
            .bind(QStringLiteral("tam"), QString::fromLatin1(kTamanhos[t]))
            .bind(QStringLiteral("a"), t + 1);
        if (!Exec(ci, "conta_itens"))
            return false;
    }
    if (!db.exec(QStringLiteral("COMMIT"), &e))
        return Falhou(QStringLiteral("COMMIT"), e);
    return true;
}

struct Medida {
    double mediana = 0, p95 = 0; // wall-clock time
    double cpuMediana = 0; // CPU time of this thread: what the figure is on an idle machine
};

double CpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Medida Mede(
    int vezes, const std::function<bool(int)>& preparo, const std::function<bool(int)>& operacao, bool* ok)
{
    std::vector<double> ms, cpu;
    ms.reserve(size_t(vezes));
    cpu.reserve(size_t(vezes));
    // A few untimed runs first, so that every figure is taken with the pages in the cache.
    for (int i = 0; i < 3 && *ok; ++i)
        *ok = (!preparo || preparo(i)) && operacao(i);
    for (int i = 0; i < vezes && *ok; ++i) {
        if (preparo && !preparo(i)) {
            *ok = false;
            break;
        }
        QElapsedTimer t;
        const double c0 = CpuMs();
        t.start();
        if (!operacao(i)) {
            *ok = false;
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - c0);
    }
    Medida m;
    if (ms.empty())
        return m;
    m.mediana = Mediana(ms);
    m.cpuMediana = Mediana(cpu);
    std::sort(ms.begin(), ms.end());
    m.p95 = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    return m;
}

void Linha(const char* nome, const Medida& m, double alvo)
{
    std::printf("%-40s %8.3f %8.3f %8.3f   <= %4.1f  %s\n", nome, m.mediana, m.p95, m.cpuMediana, alvo,
        m.mediana <= alvo ? "ok" : (m.cpuMediana <= alvo ? "ok em CPU" : "ACIMA"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int vezes = 200;
    for (int i = 1; i < argc; ++i)
        if (const int n = QString::fromLocal8Bit(argv[i]).toInt(); n > 0)
            vezes = std::max(100, n);

    QTemporaryDir dir;
    if (!dir.isValid())
        return Falhou(QStringLiteral("diretório temporário"), dir.errorString()), 1;
    TDMConta dm;
    // A throwaway key for a throwaway file: nothing here is a deployment secret.
    dm.cfg.fraseSenhaBanco = uUtil::NovoGUID();
    QString e;
    if (!dm.Conecta(&e, dir.filePath(QStringLiteral("vendas.db"))))
        return Falhou(QStringLiteral("conexão"), e), 1;

    QElapsedTimer montagem;
    montagem.start();
    if (!MontaCatalogo(dm.db))
        return 1;
    QRandomGenerator rnd(7);
    if (!MontaConta(dm.db, kLinhasConta, rnd))
        return 1;
    std::printf("catálogo sintético: %d produtos (%d com cor e tamanho), %d pedidos de %d linhas, pedido em "
                "edição de "
                "%d linhas; montado em %.1f s\n",
        kProdutos, kProdutosGrade, kPedidos, kLinhasPedido, kLinhasConta, montagem.elapsed() / 1000.0);
    std::printf("arquivo de %.1f MB em páginas de %lld bytes; cache de %lld páginas; synchronous=%lld, "
                "journal_mode=%s\n",
        dm.db.scalar(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"))
                .toDouble()
            / 1e6,
        dm.db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong(),
        dm.db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(),
        dm.db.scalar(QStringLiteral("PRAGMA synchronous")).toLongLong(),
        qPrintable(dm.db.scalar(QStringLiteral("PRAGMA journal_mode")).toString()));
    std::printf("%d execuções por operação; reserva de estoque ligada; edição 'N'\n\n", vezes);

    dm.BASE_DADOS = u'N';
    dm.estado.empenha = true;
    dm.estado.OpcaoPreco = QStringLiteral("A");
    dm.estado.Juros = 2.5;
    dm.estado.VAR_TAM_ANTIGOS = QString::fromLatin1(kTamSem);

    // BENCH_PLANO=1 prints how the engine runs each catalogue statement.
    if (qEnvironmentVariableIsSet("BENCH_PLANO")) {
        for (const QString& sql : { CatalogoSql::BuscaLivre(), CatalogoSql::BuscaCodificada(),
                 CatalogoSql::ProdutoCor(), CatalogoSql::ProdutoTamanho() }) {
            Query q(dm.db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            std::printf("-- %s\n", qPrintable(sql.left(60)));
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(3).toString()));
        }
    }

    bool ok = true;
    MemTable tabela = TabelaProdutos();
    auto busca = [&](std::function<QString(int)> texto, int pular) {
        return [&dm, &tabela, texto, pular](int i) {
            QString erro;
            return GetProdutos(dm, texto(i), pular, &tabela, &erro) && !tabela.vazia();
        };
    };
    const QStringList fragmentos = { QStringLiteral("MALHA"), QStringLiteral("JEANS"),
        QStringLiteral("ESTAMPADA"), QStringLiteral("CAMISETA"), QStringLiteral("SLIM") };
    auto fragmento = [&](int i) { return fragmentos[i % fragmentos.size()]; };
    auto codigo = [](int i) { return Codigo((i * 7919) % kProdutos); };
    auto barra = [](int i) { return CodBarra((i * 7919) % kProdutos); };
    auto codificada = [](int i) {
        const int p = (i * 7919) % kProdutosGrade;
        return Codigo(p) + QStringLiteral("&M")
            + QStringLiteral("%1").arg(1 + (p % 34) + i % kCores, 4, 10, QLatin1Char('0'));
    };

    struct Item {
        const char* nome;
        Medida m;
        double alvo;
    };
    std::vector<Item> itens;
    itens.push_back(
        { "busca por parte do nome, 1a pagina", Mede(vezes, nullptr, busca(fragmento, 0), &ok), 15 });
    itens.push_back({ "busca por parte do nome, 10a pagina",
        Mede(vezes, nullptr, busca(fragmento, 9 * fmax_prod()), &ok), 15 });
    itens.push_back({ "busca por codigo exato", Mede(vezes, nullptr, busca(codigo, 0), &ok), 2 });
    itens.push_back({ "busca por codigo de barras", Mede(vezes, nullptr, busca(barra, 0), &ok), 2 });
    itens.push_back(
        { "busca codificada (produto&tamanho+cor)", Mede(vezes, nullptr, busca(codificada, 0), &ok), 2 });
    if (!ok)
        return Falhou(QStringLiteral("buscas"), QStringLiteral("uma busca falhou ou não achou nada")), 1;

    MemTable cores = TabelaProdutoCor();
    MemTable tamanhos = TabelaProdutoTamanho();
    itens.push_back({ "GetProdutoCor",
        Mede(
            vezes, nullptr,
            [&](int i) {
                return GetProdutoCor(dm, Codigo((i * 7919) % kProdutosGrade), &cores)
                    && cores.linhas() == kCores;
            },
            &ok),
        2 });
    itens.push_back({ "GetProdutoTamanho",
        Mede(
            vezes, nullptr,
            [&](int i) {
                const int p = (i * 7919) % kProdutosGrade;
                return GetProdutoTamanho(
                           dm, Codigo(p), 1 + (p % 34), QString(), QStringLiteral("1"), &tamanhos)
                    && tamanhos.linhas() == kNumTamanhos;
            },
            &ok),
        2 });
    itens.push_back({ "GetTipoGradeProdutos",
        Mede(
            vezes, nullptr,
            [&](int i) {
                QString msg;
                return GetTipoGradeProdutos(dm, codigo(i), &msg) >= 0;
            },
            &ok),
        2 });
    if (!ok)
        return Falhou(QStringLiteral("consultas por produto"), QStringLiteral("resultado inesperado")), 1;

    // Stock terms: the same statement with and without them, run the same way.
    auto sqlDireto = [&](const QString& sql, const QString& texto, int pular, bool cod) {
        return [&dm, &tabela, sql, texto, pular, cod](int) {
            Query q(dm.db, sql);
            if (cod) {
                const FormaBusca f = AnalisaBusca(texto);
                q.bind(QStringLiteral("produto"), f.produto)
                    .bind(QStringLiteral("tamanho"), f.tamanho)
                    .bind(QStringLiteral("cor"), f.cor)
                    .bind(QStringLiteral("empenha"), 1);
                q.bind(QStringLiteral("limite"), fmax_prod()).bind(QStringLiteral("pular"), pular);
            } else {
                VinculaBuscaLivre(q, texto, pular);
            }
            return tabela.carrega(q) && !tabela.vazia();
        };
    };
    struct Razao {
        const char* nome;
        QString texto;
        int pular;
        bool cod;
    };
    const std::vector<Razao> razoes = { { "parte do nome, 1a pagina", QStringLiteral("MALHA"), 0, false },
        { "parte do nome, 10a pagina", QStringLiteral("MALHA"), 270, false },
        { "codigo exato", Codigo(4242), 0, false }, { "codigo de barras", CodBarra(4242), 0, false },
        { "codificada", codificada(5), 0, true } };
    std::vector<std::pair<const char*, double>> figurasRazao;
    for (const Razao& r : razoes) {
        const Medida com = Mede(vezes, nullptr,
            sqlDireto(r.cod ? CatalogoSql::BuscaCodificada(true) : CatalogoSql::BuscaLivre(true), r.texto,
                r.pular, r.cod),
            &ok);
        const Medida sem = Mede(vezes, nullptr,
            sqlDireto(r.cod ? CatalogoSql::BuscaCodificada(false) : CatalogoSql::BuscaLivre(false), r.texto,
                r.pular, r.cod),
            &ok);
        std::printf("  %-30s com %7.3f ms (CPU %7.3f)  sem %7.3f ms (CPU %7.3f)\n", r.nome, com.mediana,
            com.cpuMediana, sem.mediana, sem.cpuMediana);
        figurasRazao.push_back({ r.nome, sem.cpuMediana > 0 ? com.cpuMediana / sem.cpuMediana : 0 });
    }
    if (!ok)
        return Falhou(QStringLiteral("razão do estoque"), QStringLiteral("consulta falhou")), 1;

    // Order save of 200 lines (save and empty the working order, as the save step does).
    QRandomGenerator rndPedido(11);
    itens.push_back({ "SetPedido de 200 linhas",
        Mede(
            std::max(100, vezes / 2), [&](int) { return MontaConta(dm.db, 200, rndPedido); },
            [&](int) { return SetPedido(dm, nullptr, true).isEmpty(); }, &ok),
        20 });
    if (!ok)
        return Falhou(QStringLiteral("SetPedido"), QStringLiteral("a gravação falhou")), 1;

    std::printf("%-40s %8s %8s %8s   %s\n", "operação (ms)", "mediana", "p95", "CPU", "alvo");
    for (const Item& i : itens)
        Linha(i.nome, i.m, i.alvo);
    std::printf("\nrazão com / sem os termos de estoque, pelo tempo de CPU (alvo <= 1,5):\n");
    for (const auto& [nome, razao] : figurasRazao)
        std::printf("  %-42s %6.2f  %s\n", nome, razao, razao <= 1.5 ? "ok" : "ACIMA");
    return 0;
}
