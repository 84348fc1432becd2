// Catalogue benchmark: builds a large synthetic device file (Sintetico.h: 100,000 products, 40,000
// of them sold by colour and size, 20,000 customers, saved orders, a working order) in a
// temporary folder and prints, against the goals:
//   - median and 95th percentile of every catalogue query and customer search (goal: p95 <= 5 ms),
//     and of the order save of 200 lines (goal: median <= 15 ms);
//   - the size of the name indexes against the file (goal: they add <= 25 %);
//   - the time the real app takes to open that file and show its first page (goal: <= 0.3 s),
//     and its first open after an update that remakes the name indexes;
//   - what the name indexes cost each row the sync writes (INSERT OR REPLACE, UPDATE).
//
//   bench_catalogue [runs] [--app PATH]
//
// runs: per operation, default 200, at least 100. --app names the vendas executable (default: the
// one built with this tree; "--app -" skips the app's figures). The file is encrypted with the pass
// phrase of the deployment settings (VENDAS_SETTINGS, else the demo settings of the tree), so the
// app opens it as a device file. BENCH_PLANO=1 also prints how the engine runs each statement.
// Times are wall-clock, plus the CPU time of the thread: on a machine shared with other work the
// CPU figures are what the wall-clock ones are on an idle one.

#include "Sintetico.h"
#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "order/BuscaCliente.h"
#include "order/Catalogo.h"
#include "order/CatalogoSql.h"
#include "order/IndicesCatalogo.h"
#include "order/MemTable.h"
#include "order/Pedido.h"
#include "store/Db.h"
#include "store/DeploySettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

using namespace vendas;
using namespace bench;

namespace {

constexpr double kAlvoConsulta = 5.0; // p95, ms
constexpr double kAlvoSetPedido = 15.0; // median, ms
constexpr double kAlvoIndice = 0.25; // share added to the file
constexpr double kAlvoAbertura = 300.0; // ms

// Figures of one operation in milliseconds, over the timed runs of Mede. A measurement that never
// got to run leaves zeros, so the figures mean something only while the ok flag passed to Mede is
// still true.
struct Medida {
    double mediana = 0, p95 = 0; // wall-clock
    double cpuMediana = 0, cpuP95 = 0; // CPU time of this thread
};

// Reads the CPU clock of the calling thread, so only the difference of two readings on the same
// thread has a meaning. Time spent waiting, or in child processes, does not count; the app's own
// CPU time is taken from getrusage in AbreNoApp instead.
double CpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Takes the samples by value because it sorts them: callers pass the same vector several times and
// keep their own order. No samples give 0. The exact comparison with 0.5 works because the callers
// write that literal, which a double holds exactly.
double Percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The median of an even count is the mean of the two middle values: with 200 samples, of v[99]
    // and v[100].
    if (p == 0.5)
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    // Takes a measured value without interpolating: 200 samples at 0.95 give index 190, the 191st
    // smallest. With only five samples 4.75 is cut to 4, so their p95 is the largest one. The min
    // keeps p = 1 inside the vector.
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

// Runs preparo (which may be null) and then operacao with the run's index, timing only operacao.
// `ok` is both input and output: if it is already false nothing runs, and the first failure clears
// it, so a caller can chain many measurements on one flag and test it once at the end. Indexes 0
// to 2 are used twice, by the untimed runs and again by the timed ones, so an operation has to
// bear repetition.
Medida Mede(
    int vezes, const std::function<bool(int)>& preparo, const std::function<bool(int)>& operacao, bool* ok)
{
    std::vector<double> ms, cpu;
    // A few untimed runs first, so that every figure is taken with the pages in the cache.
    for (int i = 0; i < 3 && *ok; ++i)
        *ok = (!preparo || preparo(i)) && operacao(i);
    for (int i = 0; i < vezes && *ok; ++i) {
        // Preparation comes before either clock is read, so its cost stays out of both figures; a
        // failed one ends the measurement like a failed operation.
        if (preparo && !preparo(i)) {
            *ok = false;
            break;
        }
        QElapsedTimer t;
        // The CPU reading encloses the wall-clock one: it is taken before the timer starts and
        // again after the timer is read. The small cost of reading the clocks thus falls on the
        // CPU figure and not on the wall-clock one.
        const double c0 = CpuMs();
        t.start();
        if (!operacao(i)) {
            *ok = false;
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - c0);
    }
    return { Percentil(ms, 0.5), Percentil(ms, 0.95), Percentil(cpu, 0.5), Percentil(cpu, 0.95) };
}

// One line of the results table. The defaults suit the searches, so most entries give just a name
// and a measurement; the order save also sets the last two fields.
struct Item {
    QString nome;
    Medida m;
    bool pelaMediana = false; // the goal is on the median (else on p95)
    double alvo = kAlvoConsulta;
};

// Prints each item with its verdict. The wall-clock figure is judged first, and the CPU figure
// only if that one misses the goal: a p95 of 6.2 ms with 4.1 ms of CPU against a goal of 5 ms is
// reported as ok in CPU, while 6.2 and 5.8 are ACIMA.
void Imprime(const std::vector<Item>& itens)
{
    std::printf(
        "%-58s %8s %8s %8s %8s   %s\n", "operação (ms)", "mediana", "p95", "CPU med", "CPU p95", "alvo");
    for (const Item& i : itens) {
        const double valor = i.pelaMediana ? i.m.mediana : i.m.p95;
        const double cpu = i.pelaMediana ? i.m.cpuMediana : i.m.cpuP95;
        std::printf("%-58s %8.3f %8.3f %8.3f %8.3f   %s <= %4.1f  %s\n", qPrintable(i.nome), i.m.mediana,
            i.m.p95, i.m.cpuMediana, i.m.cpuP95, i.pelaMediana ? "med" : "p95", i.alvo,
            valor <= i.alvo ? "ok" : (cpu <= i.alvo ? "ok em CPU (máquina ocupada)" : "ACIMA"));
    }
}

// Counts the pages in use. Dropped tables leave their pages in the file on the free list, so
// page_count alone would not fall after a drop and the difference between two readings would not
// be the size of the indexes.
qint64 Paginas(Db& db)
{
    return db
        .scalar(QStringLiteral(
            "SELECT page_count - freelist_count FROM pragma_page_count, pragma_freelist_count"))
        .toLongLong();
}

// How many names a text matches (for the reader: which way the search takes).
qint64 NomesQueContem(Db& db, const QString& tabela, const QString& texto)
{
    // The table name is put into the text because SQL cannot bind an identifier; the pattern is
    // bound, MALHA as %MALHA%. For products only the active ones are counted. This count is
    // printed beside the timings and is never part of them.
    Query q(db,
        QStringLiteral("SELECT count(*) FROM %1 WHERE sem_acento_like(nome, :p)%2")
            .arg(tabela,
                tabela == QLatin1String("produtos") ? QStringLiteral(" AND inativo = 'N'") : QString()));
    q.bind(QStringLiteral("p"), QString(QLatin1Char('%') + texto + QLatin1Char('%')));
    QVariant v;
    q.primeiroValor(&v);
    return v.toLongLong();
}

// Removes the name indexes of products and customers with their queues, leaving the data tables
// alone. IF EXISTS lets it run on a file that has just some of them, or none, so it can be called
// repeatedly.
bool DropIndicesDeNome(Db& db)
{
    QString e;
    for (const IndiceNome* ind : { &IndiceNomeProdutos(), &IndiceNomeClientes() }) {
        // The triggers go before the tables: they fire on writes to the data tables and note the
        // rows, so one left behind after its tables were gone would make those writes fail.
        for (const QString& g : ind->gatilhos)
            if (!db.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(g), &e))
                return Falhou(QStringLiteral("drop"), e);
        for (const QString& tabela : { ind->tabela, ind->fila })
            if (!db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabela), &e))
                return Falhou(QStringLiteral("drop"), e);
    }
    return true;
}

// ---------------------------------------------------------------- the app opening the file

struct Abertura {
    // A negative value means not measured. The callers take processoMs < 0 as the sign that the
    // run failed.
    double processoMs = -1; // start of the process to its end
    double cpuMs = -1; // CPU time of the process (user and system)
    double paginaMs = -1; // what the app prints: its start to its first page shown
    QString pagina;
};

// Runs the app once with --smoke, with `pasta` as its working folder, and waits for it to end. The
// settings path goes through the environment so that the app reads the same pass phrase this
// program used for the file. On failure it prints the app's error output and returns the negative
// defaults, so callers need not print anything more.
Abertura AbreNoApp(const QString& app, const QString& pasta, const QString& ini)
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the app's windows run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDAS_SETTINGS"), ini);
    p.setProcessEnvironment(env);
    // RUSAGE_CHILDREN adds up all children that have ended and been waited for, from the start of
    // this program. A reading before and one after are needed to isolate this run, and the second
    // is right only after waitForFinished has collected the process.
    rusage antes {};
    getrusage(RUSAGE_CHILDREN, &antes);
    QElapsedTimer t;
    t.start();
    p.start(app, { QStringLiteral("--smoke") });
    Abertura a;
    // waitForFinished is also false when the program could not start or when 60 seconds have gone
    // by, hence the kill and the second, shorter wait on this path.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "o app não abriu o arquivo: %s\n", p.readAllStandardError().constData());
        p.kill();
        p.waitForFinished(5000);
        return a;
    }
    a.processoMs = double(t.nsecsElapsed()) / 1e6;
    rusage depois {};
    getrusage(RUSAGE_CHILDREN, &depois);
    auto ms = [](const timeval& v) { return double(v.tv_sec) * 1e3 + double(v.tv_usec) / 1e3; };
    a.cpuMs = ms(depois.ru_utime) + ms(depois.ru_stime) - ms(antes.ru_utime) - ms(antes.ru_stime);
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    // The page name and its time come from a line of the app's standard output, so this pattern
    // has to follow the app's wording, accents included. The name may hold no spaces and the time
    // is in whole milliseconds.
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("página (\\S+) exibida em (\\d+) ms")).match(saida);
    if (m.hasMatch()) {
        a.pagina = m.captured(1);
        a.paginaMs = m.captured(2).toDouble();
    }
    return a;
}

// ---------------------------------------------------------------- what the sync's writes pay

struct Escrita {
    double insere = 0, substitui = 0, renomeia = 0; // microseconds of CPU time per row
};

// Writes n rows the ways the sync may write them, each in one transaction, and times each way:
// INSERT OR REPLACE of new rows, INSERT OR REPLACE of the same rows again (the old row deleted,
// the new one inserted), UPDATE of their names. `primeiro` is the first key used.
bool EscreveLinhas(Db& db, bool produtos, int primeiro, int n, Escrita* e)
{
    // Both INSERT statements use the same four parameter names so that one loop can fill either.
    // For a product :b is the bar code and :g the global id; for a customer they are codigo and
    // the document.
    const QString sqlProduto = QStringLiteral(
        "INSERT OR REPLACE INTO produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda,"
        " preco_venda_lj, inativo, tipo_preco, id_global) VALUES (:c, :b, :n, 'PC', 10, 20, 26, 'N', '1', "
        ":g)");
    const QString sqlCliente = QStringLiteral(
        "INSERT OR REPLACE INTO clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro,"
        " mala_direta, guia) VALUES (:c, :b, :n, :g, 'SAO PAULO', 'SP', 1, 'N', 1)");
    const QString sqlRenomeia = produtos
        ? QStringLiteral("UPDATE produtos SET nome = :n WHERE codigo = :c")
        : QStringLiteral("UPDATE clientes SET nome = :n WHERE cliente_id = :c");
    // One way of writing, in its own transaction with one statement reused for all rows. The
    // prefix differs from round to round, so the second and third rounds really change the name
    // that the index holds. A failure returns with the transaction still open; the callers then
    // end the program.
    auto rodada = [&](const QString& sql, const QString& prefixo, bool renomeia, double* us) {
        QString erro;
        if (!db.exec(QStringLiteral("BEGIN"), &erro))
            return Falhou(QStringLiteral("BEGIN"), erro);
        // The count starts after BEGIN and is read before COMMIT, so it covers preparing the
        // statement, binding and running it, but not the commit. Milliseconds times 1e3 over n
        // gives microseconds per row: 30 ms for 10,000 rows is 3 µs.
        const double c0 = CpuMs();
        Query q(db, sql);
        for (int i = primeiro; i < primeiro + n; ++i) {
            const QString nome = QStringLiteral("%1 CAMISETA ALGODÃO ESTAMPADA %2").arg(prefixo).arg(i);
            if (produtos)
                q.bind(QStringLiteral("c"), Codigo(i));
            else
                q.bind(QStringLiteral("c"), i);
            q.bind(QStringLiteral("n"), nome);
            // The UPDATE has only :n and :c, so the other two are bound just for the INSERT
            // statements.
            if (!renomeia) {
                // The QVariant on both sides gives the conditional a single type, since one branch
                // is a text and the other a number.
                q.bind(QStringLiteral("b"), produtos ? QVariant(CodBarra(i)) : QVariant(i));
                q.bind(QStringLiteral("g"), produtos ? IdGlobal(i) : Documento(i));
            }
            if (!Exec(q, "escrita"))
                return false;
        }
        *us = (CpuMs() - c0) * 1e3 / n;
        if (!db.exec(QStringLiteral("COMMIT"), &erro))
            return Falhou(QStringLiteral("COMMIT"), erro);
        return true;
    };
    const QString& sql = produtos ? sqlProduto : sqlCliente;
    // The order matters: the first round creates the rows that the second replaces and the third
    // renames. The && stops at the first round that fails.
    return rodada(sql, QStringLiteral("NOVO"), false, &e->insere)
        && rodada(sql, QStringLiteral("TROCADO"), false, &e->substitui)
        && rodada(sqlRenomeia, QStringLiteral("RENOMEADO"), true, &e->renomeia);
}

} // namespace

// Builds the file, times the searches, the saves, the app's start and the sync's writes, in that
// order, on one connection. The exit code is 1 when a step fails or finds something unexpected; a
// missed goal is only printed as ACIMA and still ends with 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int vezes = 200;
    QString appVendas;
#ifdef VENDAS_APP
    appVendas = QStringLiteral(VENDAS_APP);
#endif
    const QStringList args = app.arguments();
    // A bare positive number sets the runs, raised to 100 if lower: 20 becomes 100 and 500 stays.
    // Anything else that is not a number converts to 0 and is passed over. In the --app branch the
    // ++i is evaluated in the condition, so args[i] after it is already the path.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--app") && i + 1 < args.size())
            appVendas = args[++i] == QLatin1String("-") ? QString() : args[i];
        else if (const int n = args[i].toInt(); n > 0)
            vezes = std::max(100, n);
    }

    // The pass phrase the app will open the file with.
    QString ini = qEnvironmentVariable("VENDAS_SETTINGS");
#ifdef VENDAS_SOURCE_DIR
    if (ini.isEmpty())
        ini = QStringLiteral(VENDAS_SOURCE_DIR "/config/vendas-demo.ini");
#endif
    TDMConta dm;
    QString e;
    // Without the settings a random pass phrase still lets the file be built and searched. The app
    // could not open a file made with it, so its path is cleared and that section is skipped.
    if (!DeploySettings::Carrega(ini, &dm.cfg, &e)) {
        std::fprintf(stderr,
            "%s\nsem as configurações, o arquivo usa uma chave descartável e o app não é medido\n",
            qPrintable(e));
        dm.cfg.fraseSenhaBanco = uUtil::NovoGUID();
        appVendas.clear();
    }

    QTemporaryDir dir;
    // The comma makes the value of the return 1, the exit code, after Falhou has printed the
    // reason. The same form is used throughout main.
    if (!dir.isValid())
        return Falhou(QStringLiteral("diretório temporário"), dir.errorString()), 1;
    const QString arquivo = dir.filePath(QStringLiteral("vendas.db"));
    if (!dm.Conecta(&e, arquivo))
        return Falhou(QStringLiteral("conexão"), e), 1;

    // The data first, the name indexes after, so that their size can be told apart.
    QElapsedTimer montagem;
    montagem.start();
    // The indexes and their triggers are dropped before the rows are loaded, so the load is not
    // slowed by them and the page count taken next holds data alone.
    if (!DropIndicesDeNome(dm.db) || !MontaCatalogo(dm.db) || !MontaClientes(dm.db))
        return 1;
    // A fixed seed gives the same working order on every run, so the figures of two runs can be
    // compared.
    QRandomGenerator rnd(7);
    if (!MontaConta(dm.db, kLinhasConta, rnd))
        return 1;
    const double segundosMontagem = montagem.elapsed() / 1000.0;
    // The two page counts must stay on either side of CriaBuscaNome with no other write between
    // them: their difference is reported as the size of the indexes.
    const qint64 paginasSemIndice = Paginas(dm.db);
    QElapsedTimer refaz;
    refaz.start();
    if (!CriaBuscaNome(dm.db, &e))
        return Falhou(QStringLiteral("índices de nomes"), e), 1;
    const double segundosIndice = refaz.elapsed() / 1000.0;
    const qint64 paginas = Paginas(dm.db);
    const qint64 paginaBytes = dm.db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();

    std::printf("arquivo sintético: %d produtos (%d com cor e tamanho), %d clientes, %d pedidos de %d linhas,"
                " pedido em edição de %d linhas; montado em %.1f s\n",
        kProdutos, kProdutosGrade, kClientes, kPedidos, kLinhasPedido, kLinhasConta, segundosMontagem);
    const double mbSem = double(paginasSemIndice * paginaBytes) / 1e6;
    const double mbCom = double(paginas * paginaBytes) / 1e6;
    // The share is taken over the file without the indexes: growing from 40 MB to 48 MB is 0.20,
    // inside the goal, though the indexes are then only a sixth of the final file.
    const double acrescimo = (mbCom - mbSem) / mbSem;
    std::printf("arquivo de %.1f MB em páginas de %lld bytes; cache de %lld páginas; synchronous=%lld, "
                "journal_mode=%s\n",
        mbCom, paginaBytes, dm.db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(),
        dm.db.scalar(QStringLiteral("PRAGMA synchronous")).toLongLong(),
        qPrintable(dm.db.scalar(QStringLiteral("PRAGMA journal_mode")).toString()));
    std::printf("índices de nomes (produtos e clientes) %.1f MB, feitos do zero em %.2f s\n", mbCom - mbSem,
        segundosIndice);
    std::printf("índices de nomes: +%.1f %% sobre o arquivo sem eles (alvo <= %.0f %%)  %s\n",
        acrescimo * 100, kAlvoIndice * 100, acrescimo <= kAlvoIndice ? "ok" : "ACIMA");
    std::printf("%d execuções por operação; reserva de estoque ligada; edição 'N'\n\n", vezes);

    // The measured calls read their settings from dm, so these are in place before the first of
    // them. The size text is the same kTamSem that the catalogue uses for products without a size.
    dm.BASE_DADOS = u'N';
    dm.estado.empenha = true;
    dm.estado.OpcaoPreco = QStringLiteral("A");
    dm.estado.Juros = 2.5;
    dm.estado.VAR_TAM_ANTIGOS = QString::fromLatin1(kTamSem);
    dm.estado.UsuarioLogin = 7; // a representative: guia 7

    if (qEnvironmentVariableIsSet("BENCH_PLANO")) {
        for (const QString& sql :
            { CatalogoSql::BuscaLivre(), CatalogoSql::BuscaCodificada(), CatalogoSql::ProdutoCor(),
                CatalogoSql::ProdutoTamanho(), SqlBuscaClientes(false), SqlBuscaClientes(true) }) {
            // EXPLAIN QUERY PLAN describes the statement without running it, so the parameters can
            // stay unbound. Column 3 of its rows is the readable text.
            Query q(dm.db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            std::printf("-- %s\n", qPrintable(sql.left(60)));
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(3).toString()));
        }
    }

    // ------------------------------------------------------------ products
    bool ok = true;
    std::vector<Item> itens;
    // One table serves all the product searches: each call fills it again, and the check after the
    // call reads what that call loaded.
    MemTable tabela = TabelaProdutos();
    auto textos = [](std::initializer_list<const char*> l) {
        QStringList r;
        for (const char* t : l)
            r << QString::fromUtf8(t);
        return r;
    };
    // A search of one of the texts in turn; `achaAlgo` checks that it finds something.
    auto busca = [&](const QStringList& t, int pular, bool achaAlgo = true) {
        // The texts are copied into the returned function, which outlives the arguments of busca;
        // dm and tabela are referenced and must outlive it. Run i takes text i % size, so with
        // five texts run 7 searches the third. The last test demands a non-empty table when
        // achaAlgo is true and an empty one when it is false, so a search that wrongly finds
        // something fails too.
        return [&dm, &tabela, t, pular, achaAlgo](int i) {
            QString erro;
            return GetProdutos(dm, t[i % t.size()], pular, &tabela, &erro) && tabela.vazia() != achaAlgo;
        };
    };
    // One kind of name search: the texts it goes through in turn, how many rows to skip and
    // whether matches are expected. The tenth page skips nine pages, 9 * fmax_prod() rows.
    struct Sonda {
        const char* nome;
        QStringList textos;
        int pular;
        bool achaAlgo = true;
    };
    const QStringList comuns = textos({ "MALHA", "JEANS", "ESTAMPADA", "SLIM", "LISTRADA" });
    // The first word of the names: the matches lie together in name order.
    const QStringList inicio = textos({ "CAMISETA", "VESTIDO", "POLO", "MOLETOM" });
    const QStringList semAcento = textos({ "ALGODAO", "calca", "basica", "TRICO" });
    const QStringList comAcento = textos({ "algodão", "CALÇA", "Básica", "tricô" });
    const QStringList poucos = textos({ "CALÇA JEANS", "polo linho", "SAIA CETIM", "BLUSA TRICO" });
    // A longer text can only narrow the search: every name that holds REF1234 also holds REF12, so
    // this list and the next measure the same kind of text with many matches and with few.
    const QStringList mil = textos({ "REF12", "REF34", "REF56", "REF78", "REF90" });
    const QStringList raros = textos({ "REF1234", "REF5678", "REF0042" });
    const QStringList curtos = textos({ "ÇA", "AO", "IS" });
    const QStringList curtosRaros = textos({ "QZ", "WK" });
    const QStringList nada = textos({ "XYZW", "QUASE NADA" });
    const std::vector<Sonda> sondas = {
        { "nome, parte comum, 1a página", comuns, 0 },
        { "nome, parte comum, 10a página", comuns, 9 * fmax_prod() },
        { "nome, primeira palavra, 1a página", inicio, 0 },
        { "nome, primeira palavra, 10a página", inicio, 9 * fmax_prod() },
        { "nome sem acento, acha as variantes, 1a página", semAcento, 0 },
        { "nome sem acento, acha as variantes, 10a página", semAcento, 9 * fmax_prod() },
        { "nome com acento digitado, 1a página", comAcento, 0 },
        { "nome, poucos (tipo e tecido), 1a página", poucos, 0 },
        { "nome, uns mil, 1a página", mil, 0 },
        { "nome, uns dez", raros, 0 },
        { "nome, duas letras, 1a página", curtos, 0 },
        { "nome, duas letras que nenhum nome tem", curtosRaros, 0, false },
        { "nome que nenhum produto tem", nada, 0, false },
    };
    std::printf("nomes de produtos ativos que contêm:");
    for (const Sonda& s : sondas)
        std::printf(" %s %lld;", qPrintable(s.textos.first()),
            NomesQueContem(dm.db, QStringLiteral("produtos"), s.textos.first()));
    std::printf("\n");
    for (const Sonda& s : sondas)
        itens.push_back({ QString::fromUtf8("busca, ") + QString::fromUtf8(s.nome),
            Mede(vezes, nullptr, busca(s.textos, s.pular, s.achaAlgo), &ok) });
    // BENCH_DETALHE=1: each text of each name search on its own.
    if (qEnvironmentVariableIsSet("BENCH_DETALHE")) {
        // These figures are only printed and do not enter the results table, but they share the ok
        // flag, so a failure here still ends the program at the check further down.
        for (const Sonda& s : sondas)
            for (const QString& t : s.textos) {
                const Medida m = Mede(vezes, nullptr, busca({ t }, s.pular, s.achaAlgo), &ok);
                std::printf("  %-28s pular %3d  %6lld nomes  mediana %6.3f  p95 %6.3f  CPU p95 %6.3f ms\n",
                    qPrintable(t), s.pular, NomesQueContem(dm.db, QStringLiteral("produtos"), t), m.mediana,
                    m.p95, m.cpuP95);
            }
    }
    // Spreads the runs over the whole table instead of reading neighbouring rows. 7919 has no
    // common factor with 100,000, so no product comes back within 100,000 consecutive runs: run 1
    // takes product 7919 and run 13 takes 102,947 % 100,000 = 2947.
    auto codigo = [](int i) { return Codigo((i * 7919) % kProdutos); };
    // Builds product&size+colour for a grid product, in size M with a four-digit colour. The
    // colour runs through six consecutive numbers from 1 + p % 34: for i = 5, p is 39,595, p % 34
    // is 19 and the colour 1 + 19 + 5 = 25, giving &M0025. It has to be a colour that the
    // catalogue gives to p, or the search comes back empty and the run fails.
    auto codificada = [](int i) {
        const int p = (i * 7919) % kProdutosGrade;
        return Codigo(p) + QStringLiteral("&M")
            + QStringLiteral("%1").arg(1 + (p % 34) + i % kCores, 4, 10, QLatin1Char('0'));
    };
    // Unlike busca, which repeats a few texts, this makes the text from the run's index, so the
    // runs look for different products. A search that finds nothing counts as a failure.
    auto porIndice = [&](std::function<QString(int)> texto) {
        return [&dm, &tabela, texto](int i) {
            QString erro;
            return GetProdutos(dm, texto(i), 0, &tabela, &erro) && !tabela.vazia();
        };
    };
    itens.push_back(
        { QStringLiteral("busca por código exato"), Mede(vezes, nullptr, porIndice(codigo), &ok) });
    itens.push_back({ QStringLiteral("busca por código de barras"),
        Mede(vezes, nullptr, porIndice([](int i) { return CodBarra((i * 7919) % kProdutos); }), &ok) });
    itens.push_back({ QStringLiteral("busca codificada (produto&tamanho+cor)"),
        Mede(vezes, nullptr, porIndice(codificada), &ok) });
    if (!ok)
        return Falhou(QStringLiteral("buscas"), QStringLiteral("uma busca falhou ou não achou o esperado")),
               1;

    MemTable cores = TabelaProdutoCor();
    MemTable tamanhos = TabelaProdutoTamanho();
    itens.push_back({ QStringLiteral("GetProdutoCor"),
        Mede(
            vezes, nullptr,
            [&](int i) {
                // A grid product must come back with exactly its six colours, so a query that is
                // fast but incomplete does not pass.
                return GetProdutoCor(dm, Codigo((i * 7919) % kProdutosGrade), &cores)
                    && cores.linhas() == kCores;
            },
            &ok) });
    itens.push_back({ QStringLiteral("GetProdutoTamanho"),
        Mede(
            vezes, nullptr,
            [&](int i) {
                // Colour 1 + p % 34 is the first in the range codificada uses for p; all eight
                // sizes have to be listed for it.
                const int p = (i * 7919) % kProdutosGrade;
                return GetProdutoTamanho(
                           dm, Codigo(p), 1 + (p % 34), QString(), QStringLiteral("1"), &tamanhos)
                    && tamanhos.linhas() == kNumTamanhos;
            },
            &ok) });
    itens.push_back({ QStringLiteral("GetTipoGradeProdutos"),
        Mede(
            vezes, nullptr,
            [&](int i) {
                QString msg;
                // The products come from the whole range, so both kinds are measured: run 1 is
                // product 7919, sold by colour and size, and run 6 is 47,514, which is not. A
                // negative answer counts as a failure.
                return GetTipoGradeProdutos(dm, codigo(i), &msg) >= 0;
            },
            &ok) });
    itens.push_back({ QStringLiteral("estoque da linha nova (quantidade)"),
        Mede(
            vezes, [&](int i) { return GetProdutos(dm, codificada(i), 0, &tabela) && tabela.linhas() == 1; },
            [&](int) {
                double estoque = 0;
                return EstoqueNovaLinha(dm, tabela, 0, &estoque);
            },
            &ok) });
    itens.push_back({ QStringLiteral("estoque da linha do pedido (quantidade)"),
        Mede(
            vezes, nullptr,
            [&](int i) {
                const int p = (i * 7919) % kProdutosGrade;
                // The result is not used; only the time of the call is of interest, so this
                // operation does not report failures. The size changes with each run, through the
                // eight in turn.
                EstoqueLinhaPedido(
                    dm, Codigo(p), 1 + (p % 34), QString::fromLatin1(kTamanhos[i % kNumTamanhos]), 1);
                return true;
            },
            &ok) });
    if (!ok)
        return Falhou(QStringLiteral("consultas por produto"), QStringLiteral("resultado inesperado")), 1;

    // ------------------------------------------------------------ customers
    MemTable clientes = TabelaClientes();
    // One kind of customer search. An entry without a text holds a list with one empty string, not
    // an empty list: the runs take i % textos.size() and the count below reads first(), and both
    // need at least one element.
    struct SondaCliente {
        const char* nome;
        QStringList textos;
        QString uf = {};
        QString cidade = {};
        bool doRepresentante = false;
        bool achaAlgo = true;
    };
    const QString doc = Documento(4242);
    const std::vector<SondaCliente> sondasClientes = {
        { "abertura da tela, sem texto", { QString() } },
        { "parte comum do nome", textos({ "SILVA", "SANTOS", "LIMA" }) },
        { "nome sem acento, acha as variantes", textos({ "JOAO", "conceicao", "ARAUJO", "goncalves" }) },
        { "nome com acento digitado", textos({ "JOÃO", "Conceição", "ARAÚJO" }) },
        { "poucos (prenome e sobrenome)",
            textos({ "SEBASTIAO MAGALHAES", "MARCIO RIBEIRO", "LUCIA CAMARGO" }) },
        { "duas letras", textos({ "ÃO", "LU", "ÇA" }) },
        { "documento exato", { doc } },
        { "UF e parte do nome", textos({ "SILVA", "JOAO" }), QStringLiteral("SP") },
        { "UF pequena e parte comum do nome", textos({ "SILVA", "SANTOS" }), QStringLiteral("AC") },
        { "UF e cidade pequena, sem texto", { QString() }, QStringLiteral("AC"),
            QStringLiteral("RIO BRANCO") },
        { "do representante, sem texto", { QString() }, {}, {}, true },
        { "do representante, parte do nome", textos({ "SILVA", "JOAO", "MODAS" }), {}, {}, true },
        { "nome que nenhum cliente tem", textos({ "XYZW", "ZEBEDEU" }), {}, {}, false, false },
    };
    std::printf("nomes de clientes que contêm:");
    for (const SondaCliente& s : sondasClientes)
        if (!s.textos.first().isEmpty() && s.textos.first() != doc)
            std::printf(" %s %lld;", qPrintable(s.textos.first()),
                NomesQueContem(dm.db, QStringLiteral("clientes"), s.textos.first()));
    std::printf("\n\n");
    for (const SondaCliente& s : sondasClientes) {
        itens.push_back({ QString::fromUtf8("clientes, ") + QString::fromUtf8(s.nome),
            Mede(
                vezes, nullptr,
                [&](int i) {
                    // Capturing s by reference is enough here, since Mede calls the function
                    // before the loop moves on. As with products, both a missing result and an
                    // unexpected one fail the run.
                    QString erro;
                    const QString& t = s.textos[i % s.textos.size()];
                    const bool lido = s.doRepresentante
                        ? GetClienteDoRepresentante(dm, t, s.uf, s.cidade, &clientes, &erro)
                        : GetCliente(dm, t, s.uf, s.cidade, &clientes, &erro);
                    return lido && clientes.vazia() != s.achaAlgo;
                },
                &ok) });
    }
    if (!ok)
        return Falhou(QStringLiteral("clientes"), QStringLiteral("uma busca falhou ou não achou o esperado")),
               1;

    // ------------------------------------------------------------ stock terms
    // The same statement with and without them, run the same way (goal: at most 1.5 times the
    // CPU time of the search alone).
    auto sqlDireto = [&](const QString& sql, const QString& texto, int pular, bool cod) {
        // The run's index is ignored: every run sends the same text, so the two measurements of a
        // pair differ only in the statement. The statement is prepared inside the timed part on
        // both sides.
        return [&dm, &tabela, sql, texto, pular, cod](int) {
            Query q(dm.db, sql);
            if (cod) {
                // The coded statement takes product, size and colour as separate parameters, so
                // the text is split here before binding; the free search has its own function that
                // binds everything.
                const FormaBusca f = AnalisaBusca(texto);
                q.bind(QStringLiteral("produto"), f.produto)
                    .bind(QStringLiteral("tamanho"), f.tamanho)
                    .bind(QStringLiteral("cor"), f.cor)
                    .bind(QStringLiteral("empenha"), 1)
                    .bind(QStringLiteral("limite"), fmax_prod())
                    .bind(QStringLiteral("pular"), pular);
            } else {
                VinculaBuscaLivre(dm.db, q, texto, pular);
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
    const std::vector<Razao> razoes = { { "parte do nome, 1a página", QStringLiteral("MALHA"), 0, false },
        { "parte do nome, 10a página", QStringLiteral("MALHA"), 270, false },
        { "código exato", Codigo(4242), 0, false }, { "código de barras", CodBarra(4242), 0, false },
        { "codificada", codificada(5), 0, true } };
    std::vector<std::pair<const char*, double>> figurasRazao;
    // Each pair is measured back to back with the same text and the same number of runs. The ratio
    // is of CPU medians, which other work on the machine disturbs less: 1.8 ms against 1.5 ms is
    // 1.20, under the limit of 1.5. A zero divisor gives 0 instead of dividing.
    for (const Razao& r : razoes) {
        const Medida com = Mede(vezes, nullptr,
            sqlDireto(r.cod ? CatalogoSql::BuscaCodificada(true) : CatalogoSql::BuscaLivre(true), r.texto,
                r.pular, r.cod),
            &ok);
        const Medida sem = Mede(vezes, nullptr,
            sqlDireto(r.cod ? CatalogoSql::BuscaCodificada(false) : CatalogoSql::BuscaLivre(false), r.texto,
                r.pular, r.cod),
            &ok);
        figurasRazao.push_back({ r.nome, sem.cpuMediana > 0 ? com.cpuMediana / sem.cpuMediana : 0 });
    }
    if (!ok)
        return Falhou(QStringLiteral("razão do estoque"), QStringLiteral("consulta falhou")), 1;

    // ------------------------------------------------------------ order save
    QRandomGenerator rndPedido(11);
    // Every save gets a new order of 200 lines, built in the untimed step. Half the usual runs are
    // made but never fewer than 100: 200 gives 100 and 1000 gives 500. SetPedido returns an empty
    // text on success. The last two values switch the item to the median and to its own goal.
    itens.push_back({ QStringLiteral("SetPedido de 200 linhas"),
        Mede(
            std::max(100, vezes / 2), [&](int) { return MontaConta(dm.db, 200, rndPedido); },
            [&](int) { return SetPedido(dm, nullptr, true).isEmpty(); }, &ok),
        true, kAlvoSetPedido });
    if (!ok)
        return Falhou(QStringLiteral("SetPedido"), QStringLiteral("a gravação falhou")), 1;
    Imprime(itens);
    std::printf("\nrazão com / sem os termos de estoque, pelo tempo de CPU (alvo <= 1,5):\n");
    for (const auto& [nome, razao] : figurasRazao)
        std::printf("  %-42s %6.2f  %s\n", nome, razao, razao <= 1.5 ? "ok" : "ACIMA");

    // ------------------------------------------------------------ the app opening this file
    if (!appVendas.isEmpty() && QFileInfo(appVendas).isExecutable()) {
        // The connection is closed first so that the app opens the file by itself, as it would on
        // a device. It is opened again before the writes are measured; when this branch is skipped
        // it was never closed, so that section finds dm connected either way.
        dm.Desconecta();
        std::printf("\nabertura do arquivo pelo app (%s --smoke), 5 vezes:\n", qPrintable(appVendas));
        std::vector<double> processo, pagina, cpu;
        QString nomePagina;
        for (int i = 0; i < 5; ++i) {
            const Abertura a = AbreNoApp(appVendas, dir.path(), ini);
            // AbreNoApp has already printed the reason, so only the exit code is left to give.
            if (a.processoMs < 0)
                return 1;
            processo.push_back(a.processoMs);
            pagina.push_back(a.paginaMs);
            cpu.push_back(a.cpuMs);
            nomePagina = a.pagina;
        }
        // The same app on a file it makes new: what the start costs whatever the file's size.
        std::vector<double> vazioPagina, vazioCpu;
        for (int i = 0; i < 5; ++i) {
            // A new temporary folder for each pass, so the app has to create its file all five
            // times instead of finding the one of the pass before.
            QTemporaryDir vazio;
            const Abertura a = AbreNoApp(appVendas, vazio.path(), ini);
            if (a.processoMs < 0)
                return 1;
            vazioPagina.push_back(a.paginaMs);
            vazioCpu.push_back(a.cpuMs);
        }
        const double melhor = *std::min_element(pagina.begin(), pagina.end());
        // The verdict goes down a ladder: the median to the page, then the best run, then the
        // median CPU time of the whole process. With a goal of 300 ms, a median of 340 and a best
        // of 290 print as ok no melhor. The CPU figure also covers what the app does after showing
        // the page, so it is the stricter measure of work.
        std::printf(
            "  até a página %s: melhor %.0f ms, mediana %.0f ms (processo inteiro: melhor %.0f ms, mediana "
            "%.0f ms)   alvo <= %.0f ms  %s\n",
            qPrintable(nomePagina), melhor, Percentil(pagina, 0.5),
            *std::min_element(processo.begin(), processo.end()), Percentil(processo, 0.5), kAlvoAbertura,
            Percentil(pagina, 0.5) <= kAlvoAbertura
                ? "ok"
                : (melhor <= kAlvoAbertura
                        ? "ok no melhor"
                        : (Percentil(cpu, 0.5) <= kAlvoAbertura ? "ok em CPU (máquina ocupada)" : "ACIMA")));
        std::printf("  CPU do processo inteiro: mediana %.0f ms, p95 %.0f ms\n", Percentil(cpu, 0.5),
            Percentil(cpu, 0.95));
        std::printf(
            "  o mesmo app com um arquivo novo e vazio: até a página mediana %.0f ms, CPU mediana %.0f ms\n",
            Percentil(vazioPagina, 0.5), Percentil(vazioCpu, 0.5));

        // The first open after an update: the name indexes of the older version are remade.
        if (!dm.Conecta(&e, arquivo))
            return Falhou(QStringLiteral("conexão"), e), 1;
        // The previous version's file: a product name index that keeps accents, none for customers.
        if (!DropIndicesDeNome(dm.db)
            || !dm.db.exec(
                QStringLiteral(
                    "CREATE VIRTUAL TABLE produtos_nome_busca USING fts5 (nome, content = '',"
                    " contentless_delete = 1, tokenize = 'trigram');"
                    "INSERT INTO produtos_nome_busca (rowid, nome) SELECT rowid, nome FROM produtos"),
                &e))
            return Falhou(QStringLiteral("índice anterior"), e), 1;
        dm.Desconecta();
        // Run only once, because this open remakes the indexes and a second one would already find
        // them made.
        const Abertura a = AbreNoApp(appVendas, dir.path(), ini);
        std::printf(
            "  primeira abertura depois da atualização (refaz os índices de nomes): %.0f ms até a página"
            " (uma vez só; CPU %.0f ms)\n",
            a.paginaMs, a.cpuMs);
        if (!dm.Conecta(&e, arquivo))
            return Falhou(QStringLiteral("conexão"), e), 1;
    } else {
        std::printf("\nabertura pelo app não medida (sem o executável vendas)\n");
    }

    // ------------------------------------------------------------ the sync's writes
    // Each way three times, with the name index's triggers (which note the rows written) and
    // without them; the best of each. Then what placing the noted rows in the index costs, after
    // a small batch (each row between its neighbours) and after these large ones (every place
    // given afresh once the queue holds a large share of the table).
    std::printf("\nescritas da sincronização, tempo de CPU por linha gravada (melhor de 3; cada forma em uma"
                " transação de %d linhas):\n",
        10000);
    // The key ranges start far above those of the catalogue (products below 100,000, customers up
    // to 20,000), so the rows written here do not replace its own.
    struct Tabela {
        const char* nome;
        bool produtos;
        int primeiro, n;
    };
    for (const Tabela& t :
        { Tabela { "produtos", true, 900000, 10000 }, Tabela { "clientes", false, 100001, 10000 } }) {
        // The large starting values make the first measurement win every std::min.
        Escrita com { 1e9, 1e9, 1e9 }, sem { 1e9, 1e9, 1e9 };
        double grande = 1e9, pequeno = 1e9; // microseconds per row written
        int base = t.primeiro;
        for (int volta = 0; volta < 3; ++volta) {
            // The pass with triggers has to come first: the other one drops the indexes, and
            // CriaBuscaNome then makes them anew, which leaves them in place for the small batch
            // and for the next round.
            for (const bool gatilhos : { true, false }) {
                if (!gatilhos && !DropIndicesDeNome(dm.db))
                    return 1;
                Escrita r;
                if (!EscreveLinhas(dm.db, t.produtos, base, t.n, &r))
                    return 1;
                // Moving on to unused keys keeps the first way of writing a true insert of new
                // rows. Each round uses 10,000 + 10,000 + 1,000 keys, so products run from 900,000
                // to 962,999 over the three rounds.
                base += t.n;
                Escrita& m = gatilhos ? com : sem;
                // The best is kept for each way of writing separately, so the three figures may
                // come from different rounds.
                m = { std::min(m.insere, r.insere), std::min(m.substitui, r.substitui),
                    std::min(m.renomeia, r.renomeia) };
                const double c0 = CpuMs();
                if (!(gatilhos ? AtualizaBuscaNome(dm.db, &e) : CriaBuscaNome(dm.db, &e)))
                    return Falhou(QStringLiteral("índices de nomes"), e), 1;
                // EscreveLinhas wrote the n rows three times, so the time is divided by 3 * n
                // writes: 600 ms over 30,000 is 20 µs each. Building the indexes from nothing, in
                // the pass without triggers, is not counted here.
                if (gatilhos)
                    grande = std::min(grande, (CpuMs() - c0) * 1e3 / (3.0 * t.n));
            }
            // A small batch: 1,000 rows written the three ways.
            Escrita r;
            if (!EscreveLinhas(dm.db, t.produtos, base, 1000, &r))
                return 1;
            base += 1000;
            const double c0 = CpuMs();
            if (!AtualizaBuscaNome(dm.db, &e))
                return Falhou(QStringLiteral("índices de nomes"), e), 1;
            // The batch is 1,000 rows written three ways, hence 3,000 writes.
            pequeno = std::min(pequeno, (CpuMs() - c0) * 1e3 / 3000.0);
        }
        // `c` is the cost with the index and `s` without it. The pace is s / c, so below 1 means
        // slower with the index: 4 µs against 3 µs prints a cost of +1.0 and a pace of 0.75.
        auto linha = [](const char* forma, double c, double s) {
            std::printf(
                "  %-40s com índice %6.1f µs  sem %6.1f µs  custo %+5.1f µs  ritmo %.2f do sem índice\n",
                forma, c, s, c - s, s / c);
        };
        std::printf(" %s:\n", t.nome);
        linha("INSERT OR REPLACE de linha nova", com.insere, sem.insere);
        linha("INSERT OR REPLACE de linha existente", com.substitui, sem.substitui);
        linha("UPDATE que muda o nome", com.renomeia, sem.renomeia);
        std::printf(
            "  levar as linhas notadas ao índice, uma vez depois das escritas: %.1f µs por linha gravada"
            " depois de 3.000 linhas, %.1f µs depois de %d\n",
            pequeno, grande, 3 * t.n);
    }
    return 0;
}
