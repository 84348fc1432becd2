// Customer search benchmark: 10,000 customers with accented names in a temporary encrypted
// database opened as the app opens it, and the searches the customer search screen runs (one per
// pause in typing): a name fragment typed without accents, a short fragment, a fragment narrowed
// to a state, an exact document, the empty text the screen opens with, and a representative's
// own customers. Prints the median and 95th percentile wall-clock time and the median thread CPU
// time of each, against one frame (16.7 ms).
//
//   bench_clientes [runs]      runs per search, default 200, at least 50

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "order/BuscaCliente.h"
#include "order/IndicesCatalogo.h"
#include "order/MemTable.h"
#include "store/Db.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace vendas;

namespace {

// Also the range of the generated data: codes run from 1 to 10000, while the number that ends each
// name and fills each document runs from 0 to 9999.
constexpr int kClientes = 10000;

// Stored with accents, while the searches below are typed without them. Monta draws an index below
// 16 here and in kSobrenomes and below 8 in kRamos, so a change in a table's length must be made
// there too.
const char* const kPrenomes[] = { "JOÃO", "JOSÉ", "MARIA", "ANTÔNIO", "CONCEIÇÃO", "LÚCIA", "ANDRÉ", "MÁRCIA",
    "SEBASTIÃO", "INÊS", "FÁBIO", "TÂNIA", "CÉSAR", "ÂNGELA", "RAFAEL", "PATRÍCIA" };
const char* const kSobrenomes[]
    = { "SILVA", "GONÇALVES", "ARAÚJO", "FALCÃO", "BRANDÃO", "MACHADO", "CONCEIÇÃO", "ROMÃO", "ESTÊVÃO",
          "PEREIRA", "LOURENÇO", "AZEVEDO", "SANTOS", "BASTOS", "VALÉRIO", "QUEIRÓS" };
const char* const kRamos[]
    = { "MODAS", "CONFECÇÕES", "BOUTIQUE", "MAGAZINE", "ROUPAS", "VESTUÁRIO", "ATACADO", "COMÉRCIO" };
const char* const kUfs[] = { "SP", "PR", "MG", "SC", "RS", "RJ", "GO", "BA" };

// Counts just the calling thread, in milliseconds: time spent waiting, or working in another
// thread, shows up in the wall-clock figure but not here.
double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Fills the customer table in one transaction, so that the rows are not committed one by one.
// False means nothing was committed, and main then ends the program.
bool Monta(Db& db)
{
    if (!db.exec(QStringLiteral("BEGIN")))
        return false;
    Query q(db,
        QStringLiteral(
            "insert into clientes (codigo, nome, fantasia, cnpj_cpf, cidade, uf, func_cadastro,"
            " mala_direta, guia) values (:codigo, :nome, :fantasia, :doc, :cidade, :uf, 1, 'S', :guia)"));
    // The fixed seed gives the same customers on each run of a build, so figures can be compared
    // between runs.
    QRandomGenerator r(20);
    for (int i = 0; i < kClientes; ++i) {
        // The trailing number makes each name unique. It also lets the search for "9999" find a
        // single name, the one made when i is 9999.
        const QString nome = QStringLiteral("%1 %2 %3 %4")
                                 .arg(QString::fromUtf8(kPrenomes[r.bounded(16)]),
                                     QString::fromUtf8(kSobrenomes[r.bounded(16)]),
                                     QString::fromUtf8(kRamos[r.bounded(8)]), QString::number(i))
                                 .left(50);
        // For i = 5432 the document is 000.005.432-00, the one the exact search looks for. PR
        // falls on every eighth row, 1250 in all, and guia takes each value from 0 to 19 on 500
        // rows, 7 among them.
        q.bind(QStringLiteral("codigo"), i + 1)
            .bind(QStringLiteral("nome"), nome)
            .bind(QStringLiteral("fantasia"), nome.left(20))
            .bind(QStringLiteral("doc"),
                QStringLiteral("%1.%2.%3-00")
                    .arg(i / 1000000, 3, 10, QLatin1Char('0'))
                    .arg(i / 1000 % 1000, 3, 10, QLatin1Char('0'))
                    .arg(i % 1000, 3, 10, QLatin1Char('0')))
            .bind(QStringLiteral("cidade"), QStringLiteral("CIDADE %1").arg(i % 40))
            .bind(QStringLiteral("uf"), QString::fromLatin1(kUfs[i % 8]))
            .bind(QStringLiteral("guia"), i % 20);
        if (!q.exec()) {
            std::fprintf(stderr, "falha ao inserir: %s\n", qPrintable(q.error()));
            return false;
        }
        // One statement serves all rows, so it is reset before the next values are bound.
        q.reset();
    }
    return db.exec(QStringLiteral("COMMIT"));
}

// One line of the report: nome is its label, and representante picks which of the two search
// functions main calls.
struct Busca {
    const char* nome;
    QString texto, uf;
    bool representante = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and so gives 50 runs, as does any smaller count.
    const int voltas = std::max(50, argc > 1 ? std::atoi(argv[1]) : 200);
    // Declared before dm and therefore destroyed after it, so the folder is removed once dm is
    // gone.
    QTemporaryDir dir;
    TDMConta dm;
    dm.cfg.fraseSenhaBanco = uUtil::NovoGUID();
    QString erro;
    if (!dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db"))) || !CriaIndicesCatalogo(dm.db, &erro)) {
        std::fprintf(stderr, "falha ao abrir: %s\n", qPrintable(erro));
        return 1;
    }
    if (!Monta(dm.db))
        return 1;
    dm.estado.UsuarioLogin = 7;
    // The first search brings the name index up to date with the rows just written.
    MemTable t;
    // Left untimed, so that this one-off work does not distort the first search measured.
    GetCliente(dm, QStringLiteral("x"), QString(), QString(), &t, &erro);

    const Busca buscas[] = {
        { "nome sem acento (\"joao silva\")", QStringLiteral("JOAO SILVA"), {} },
        { "fragmento curto (\"ao\")", QStringLiteral("AO"), {} },
        { "fragmento raro (\"9999\")", QStringLiteral("9999"), {} },
        { "fragmento e UF (\"conceicao\", PR)", QStringLiteral("CONCEICAO"), QStringLiteral("PR") },
        { "documento exato", QStringLiteral("000.005.432-00"), {} },
        { "texto vazio (abertura)", QString(), {} },
        { "representante, \"modas\"", QStringLiteral("MODAS"), {}, true },
    };
    std::printf(
        "busca de clientes: %d clientes, %d execuções por busca (um quadro = 16,7 ms)\n", kClientes, voltas);
    std::printf("%-36s %8s %10s %10s %10s\n", "busca", "linhas", "mediana", "p95", "CPU med.");
    for (const Busca& b : buscas) {
        std::vector<double> ms, cpu;
        int linhas = 0;
        for (int i = 0; i < voltas; ++i) {
            QElapsedTimer rel;
            // The CPU clock is read outside the wall-clock interval, both before and after, so its
            // own cost does not enter the wall-clock time.
            const double c0 = CpuMs();
            rel.start();
            const bool ok = b.representante
                ? GetClienteDoRepresentante(dm, b.texto, b.uf, QString(), &t, &erro)
                : GetCliente(dm, b.texto, b.uf, QString(), &t, &erro);
            ms.push_back(rel.nsecsElapsed() / 1e6);
            cpu.push_back(CpuMs() - c0);
            if (!ok) {
                std::fprintf(stderr, "falha: %s\n", qPrintable(erro));
                return 1;
            }
            // Read after both clocks, so counting rows is not part of the measure.
            linhas = t.linhas();
        }
        // Each list is sorted by itself, so the two medians may come from different runs.
        std::sort(ms.begin(), ms.end());
        std::sort(cpu.begin(), cpu.end());
        // With 200 runs the median is index 100 and the 95th percentile index 190; with 50 they
        // are 25 and 47.
        std::printf("%-36s %8d %8.2f ms %7.2f ms %7.2f ms\n", b.nome, linhas, ms[ms.size() / 2],
            ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], cpu[cpu.size() / 2]);
    }
    return 0;
}
