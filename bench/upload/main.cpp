// Upload benchmark: 100 orders of 20 lines, each line with its colour, sent by EnviaPedidos from
// a device file through the demo stack's middleware into the edition-'N' back office, with the
// stock reservation on and then off. Prints the total time, the back-office round trips per
// order and the bare round trip of the middleware.
//
//   bench_upload [orders] [lines]      default 100 and 20
//
// The stack: VENDAS_STACK names a running one (its folder with estado.env); otherwise the stack
// tests' folder is started here and stopped at the end.

#include "app/uDMConta.h"
#include "remote/CifraCredencial.h"
#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "sync/ProgressoSync.h"
#include "upload/BlocoEnvio.h"
#include "upload/EnviaPedidos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <cstdio>

using namespace vendas;

namespace {

// Fills a temporary device database with orders, times their sending and cleans the back office up
// again. main picks the stack folder, starts the stack if estado.env is absent, and calls Mede
// with reservation on and then, if that worked, with it off. Mede connects and loads the server
// data, picks the product grid, writes the orders locally, measures the empty round trip, sends,
// deletes what it sent and only then prints. g_pasta is shared state: main must set it before
// Servers or Estado runs, since both build on it.
QString g_pasta;

// Runs the stack script with one action and hands back its exit code, or -1 when it ended by a
// crash. The folder and the build directory reach the script through its environment, not as
// arguments.
int Servers(const QString& acao)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_STACK"), g_pasta);
    env.insert(QStringLiteral("VENDAS_BUILD"), QStringLiteral(VENDAS_BUILD_DIR));
    p.setProcessEnvironment(env);
    // The script's error output goes straight to the console, while its standard output stays in
    // the process buffer and does not mix with the report.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("bash"), { QStringLiteral(VENDAS_SOURCE_DIR "/scripts/servers.sh"), acao });
    // The limit is in milliseconds: 600000 is ten minutes, where Qt's default would give up after
    // 30 seconds.
    p.waitForFinished(600000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Reads the KEY=value lines of the stack's state file. A file that cannot be opened gives an empty
// map, so later lookups yield empty strings.
QMap<QString, QString> Estado()
{
    QMap<QString, QString> m;
    QFile f(g_pasta + QStringLiteral("/estado.env"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    QTextStream t(&f);
    while (!t.atEnd()) {
        const QString l = t.readLine();
        // Cut at the first '=' so that a value may contain more of them: "A=b=c" gives key "A" and
        // value "b=c". Lines without '=', or starting with it, are skipped.
        const int i = l.indexOf(u'=');
        if (i > 0)
            m.insert(l.left(i), l.mid(i + 1));
    }
    return m;
}

// One complete measurement on its own temporary database. Returns 1 as soon as a step it checks
// fails, and 0 once the report is printed.
int Mede(int pedidos, int linhas, bool reserva, const QMap<QString, QString>& estado)
{
    QTemporaryDir pasta;
    TDMConta dm;
    QString erro;
    if (!dm.CarregaConfiguracao(&erro, estado.value(QStringLiteral("CONFIG_APP")))
        || !dm.Conecta(&erro, pasta.filePath(QStringLiteral("vendas.db")))) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(erro));
        return 1;
    }
    // The demo settings keep the directory values in the clear; a device keeps them ciphered.
    for (QString* v :
        { &dm.cfg.diretorioCifrado.host, &dm.cfg.diretorioCifrado.porta, &dm.cfg.diretorioCifrado.base,
            &dm.cfg.diretorioCifrado.usuario, &dm.cfg.diretorioCifrado.senha }) {
        // The trial decipher is only a test and its result is dropped: a value that already
        // deciphers with this phrase stays as it is, so nothing is ciphered twice.
        QString claro;
        if (!descriptografa(*v, dm.cfg.fraseCifra, &claro))
            *v = criptografa(*v, dm.cfg.fraseCifra);
    }
    dm.DefineEmpresaFilial(1, 1);
    // Both loads return an error text, empty on success; the second runs only if the first
    // succeeded.
    erro = dm.servidor->BuscarDadosMySQL(dm);
    if (erro.isEmpty())
        erro = dm.servidor->BuscarDadosFirebird(dm, 1, 1);
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "bench_upload: %s\n", qPrintable(erro));
        return 1;
    }
    dm.BASE_DADOS = u'N';
    dm.versao_store_procedure = QDate(2022, 4, 10);
    // The one place where the reserva argument changes the run; its other use is the wording of
    // the report.
    dm.estado.empenha = reserva;

    TabelaResultado t;
    QString msg;
    // Asks for four times the rows needed (80 for 20 lines), because the filter below discards
    // further colours of the same product and size.
    dm.OpenFB(&t, &msg,
        QStringLiteral(
            "select first %1 e.cod_prod, e.tamanho, e.cor from estoque_detalhado e join produtos p on"
            " p.codigo = e.cod_prod where p.nome not containing 'RESERVA' and e.cod_prod <> '10000'"
            " and e.cor > 0 order by e.cod_prod, e.tamanho, e.cor")
            .arg(linhas * 4),
        20000);
    // One colour per product and size: each line of an order is its own item.
    QVector<QVector<QVariant>> grade;
    QSet<QString> vistos;
    for (const auto& l : t.linhas) {
        // Product and size form the key. Rows come ordered by colour within it, so (5, M, 1), (5,
        // M, 2), (5, G, 1) keep the first and the third.
        const QString chave = l.at(0).toString() + u'|' + l.at(1).toString();
        if (!vistos.contains(chave) && grade.size() < linhas) {
            vistos.insert(chave);
            grade.append(l);
        }
    }
    if (grade.size() < linhas) {
        std::fprintf(stderr, "bench_upload: a base tem só %d linhas de grade (%s)\n", int(grade.size()),
            qPrintable(msg));
        return 1;
    }
    // Each order takes one unit of each chosen item, so 100 orders need 100 units; a million keeps
    // stock from running out during the send.
    for (const auto& g : grade)
        dm.ExecFB(&msg,
            QStringLiteral(
                "update estoque_detalhado set quant = 1000000 where cod_prod = '%1' and tamanho = '%2'"
                " and cor = %3")
                .arg(g.at(0).toString(), g.at(1).toString())
                .arg(g.at(2).toLongLong()),
            20000);

    // The fixed prefix is what the delete statements search for; the 18 characters of the UUID
    // tell one run from another.
    const QString imei
        = QStringLiteral("BENCH-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(18);
    // Each second of the clock gets its own block of 1000 ids: a remainder of 1234 gives 900000 +
    // 1234000 = 2134000. The remainder wraps after 10000 seconds. The floor of 900000 is also the
    // limit in the reservation delete below.
    const qint64 base = 900000 + (QDateTime::currentSecsSinceEpoch() % 10000) * 1000;
    // Orders left by an interrupted earlier run.
    dm.ExecFB(&msg, QStringLiteral("delete from pedido where imei starting with 'BENCH-'"), 120000);
    // The orders below refer to this customer by cliente_id 77, not by its codigo 5.
    dm.db.exec(
        QStringLiteral("INSERT INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                       " mala_direta, status) VALUES (77, 5, 'CLIENTE BENCH', 'CIDADE', 'SP', 1, 'N', 'S')"));
    {
        // One transaction for the whole batch, which with the defaults is 100 orders, 2000 items
        // and 2000 colours; otherwise SQLite would commit after each insert.
        Transaction tr(dm.db);
        const QDateTime agora = QDateTime::currentDateTime();
        for (int i = 0; i < pedidos; ++i) {
            const qint64 id = base + i;
            Query q(dm.db,
                QStringLiteral(
                    "INSERT INTO pedidos (pedido_id, data, valor, data_entr, cod_cli, obs_ped, cod_prazo,"
                    " opcao_preco, guia, frete, cod_dig, cod_vend, cod_transp, forma_pagto, data_alt_reg,"
                    " status, tipo, imei, classif_ped, desconto, valor_frete) VALUES (:id, :data, 100,"
                    " :data, 77, 'BENCH', 1, 'A', 1, 9, 1, 1, 1, 1, :salvo, 'I', 'P', :imei, 1, 0, 0)"));
            // :data fills both the order date and the delivery date. The saved time grows by one
            // second per order, so each has a different data_alt_reg.
            q.bind("id", id).bind("data", agora.date()).bind("salvo", agora.addSecs(i)).bind("imei", imei);
            q.exec();
            for (int k = 0; k < linhas; ++k) {
                const auto& g = grade[k];
                Query qi(dm.db,
                    QStringLiteral(
                        "INSERT INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                        " autoinc_tam) VALUES (:id, :p, :t, 1, 10.5, :a)"));
                // autoinc_tam is the line number from 1; the colour row below repeats it together
                // with order, product and size.
                qi.bind("id", id).bind("p", g.at(0)).bind("t", g.at(1)).bind("a", k + 1);
                qi.exec();
                Query qc(dm.db,
                    QStringLiteral("INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant,"
                                   " autoinc_tam) VALUES (:id, :p, :c, :t, 1, :a)"));
                qc.bind("id", id).bind("p", g.at(0)).bind("c", g.at(2)).bind("t", g.at(1)).bind("a", k + 1);
                qc.exec();
            }
        }
        tr.commit();
    }

    // The bare round trip: an empty block, 50 times.
    QElapsedTimer vazio;
    vazio.start();
    for (int i = 0; i < 50; ++i)
        dm.ExecFB(&msg, QStringLiteral("Execute block as begin \r\nend"), 5000);
    const double idaVolta = vazio.elapsed() / 50.0;

    InterrompeEnvioApos(0);
    ProgressoSync p;
    QString email;
    QElapsedTimer relogio;
    relogio.start();
    erro = EnviaPedidos(dm, &email, p);
    const double segundos = relogio.elapsed() / 1000.0;
    const int chamadas = ChamadasAceitas() + 1; // + the pending-quantity read
    // The stack's data outlives the run: the benchmark's orders and reservations go, so that
    // they neither slow the next run nor hold stock for the tests.
    dm.ExecFB(&msg, QStringLiteral("delete from reserva_estoque where id_item_catalogo >= 900000"), 60000);
    dm.ExecFB(&msg, QStringLiteral("delete from pedido where imei starting with 'BENCH-'"), 120000);
    // Checked only after the deletes, so a send that failed halfway has its orders removed too.
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "bench_upload: o envio falhou: %s\n", qPrintable(erro));
        return 1;
    }
    std::printf("upload: %d pedidos x %d linhas (com cor), reserva %s\n", pedidos, linhas,
        reserva ? "ligada" : "desligada");
    std::printf("  tempo total            %8.2f s  (meta <= 10 s)\n", segundos);
    std::printf("  por pedido             %8.1f ms\n", 1000.0 * segundos / pedidos);
    std::printf("  idas ao back office    %8d  (%.2f por pedido)\n", chamadas, double(chamadas) / pedidos);
    std::printf("  ida e volta vazia      %8.1f ms  (bloco vazio pelo middleware, media de 50)\n", idaVolta);
    return 0;
}

} // namespace

// Both arguments are optional. The return value is 1 when the stack does not start.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pedidos = argc > 1 ? std::atoi(argv[1]) : 100;
    const int linhas = argc > 2 ? std::atoi(argv[2]) : 20;
    g_pasta = qEnvironmentVariable("VENDAS_STACK", QStringLiteral(VENDAS_PILHA_TESTES));
    // Remembers who started the stack: one that was already running is left running at the end.
    const bool iniciou = !QFile::exists(g_pasta + QStringLiteral("/estado.env"));
    if (iniciou && Servers(QStringLiteral("start")) != 0) {
        std::fprintf(stderr, "bench_upload: a pilha não subiu\n");
        // A failed start may leave some servers up, so stop is called before giving up.
        Servers(QStringLiteral("stop"));
        return 1;
    }
    // Estado is read only here because estado.env need not exist before the start.
    const int rc = Mede(pedidos, linhas, true, Estado());
    if (rc == 0)
        Mede(pedidos, linhas, false, Estado());
    if (iniciou)
        Servers(QStringLiteral("stop"));
    return rc;
}
