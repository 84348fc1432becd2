// The upload and the customer stage as a salesperson meets them, on a company of its own (a private
// copy of the edition-'N' demo, reservation on): the real `vendas-db sincroniza` killed at many
// moments of its run, a customer the back office already knows under another local row, a local
// write that fails, and a refused reservation fixed by editing the order as the message asks.

#include "SincronizaTeste.h"
#include "lookups/PedidosLocais.h"
#include "order/Catalogo.h"
#include "order/Pedido.h"
#include "store/Db.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// Q: a quoted SQL text.
QString Q(const QString& v)
{
    return u'\'' + QString(v).replace(u'\'', QLatin1String("''")) + u'\'';
}

// ---- The real process killed at many moments -------------------------------------------------

// Kills `vendas-db sincroniza` `atrasoMs` after it logged the upload's first line ("pedidos: "),
// or lets it finish when it ends first. True when the process was killed.
bool RodaEMata(const QString& banco, int atrasoMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_SETTINGS"), ConfigApp());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_DB_TOOL), { QStringLiteral("sincroniza"), banco });
    if (!p.waitForStarted(10000))
        return false;
    QString saida;
    QElapsedTimer t;
    t.start();
    while (!saida.contains(QStringLiteral("pedidos: ")) && p.state() == QProcess::Running
        && t.elapsed() < 60000) {
        p.waitForReadyRead(20);
        saida += QString::fromUtf8(p.readAllStandardOutput());
    }
    if (atrasoMs > 0)
        QThread::msleep(atrasoMs);
    const bool matou = p.state() == QProcess::Running;
    if (matou)
        p.kill();
    p.waitForFinished(30000);
    return matou;
}

int RodaAteOFim(const QString& banco, QString* erros)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_SETTINGS"), ConfigApp());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_DB_TOOL), { QStringLiteral("sincroniza"), banco });
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
    }
    *erros = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(EnvioInterrompido, VendasDbMortoEmCadaMomentoNaoPerdeNemDuplicaNemPrendeEstoque)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QVector<LinhaGrade> grade = GradeFolgada(e, 24);
    ASSERT_EQ(grade.size(), 24);
    const QString reservasAntes = e.Linhas(QStringLiteral("select count(*) from reserva_estoque")).value(0);
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();
    const qint64 cliente = ClienteSincronizado(d).toLongLong();
    const QString imei
        = QStringLiteral("MORTO-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);

    // Moments after the upload began, in milliseconds: before its first reservation block, among
    // the reservation, header and line blocks of the two orders, and later in the run.
    const int atrasos[] = { 0, 5, 15, 30, 50, 75, 100, 140, 190, 250, 350, 500, 800 };
    QString erro;
    int mortos = 0;
    for (int i = 0; i < int(std::size(atrasos)); ++i) {
        ASSERT_TRUE(d.dm.Conecta(&erro, d.caminho)) << erro.toStdString();
        // Two orders a run: 12 and 14 colour rows (a reservation block and a half).
        SalvaPedido(d, cliente, imei, grade.mid(i % 12, 12));
        SalvaPedido(d, cliente, imei, grade.mid(10 - i % 10, 14));
        // An order saved before the device had resend keys goes as well.
        if (i == 3)
            d.Sql(QStringLiteral(
                "update pedidos set chave_envio = null where pedido_id = (select max(pedido_id)"
                " from pedidos)"));
        d.dm.Desconecta();
        mortos += RodaEMata(d.caminho, atrasos[i]) ? 1 : 0;
    }
    EXPECT_GE(mortos, 8) << "a maioria das rodadas deve ser interrompida";
    ASSERT_EQ(RodaAteOFim(d.caminho, &erro), 0) << erro.toStdString();
    ASSERT_TRUE(d.dm.Conecta(&erro, d.caminho)) << erro.toStdString();

    ConferePedidosEnviados(d, e, imei, 2 * int(std::size(atrasos)), reservasAntes);
}

// ---- A customer the back office already knows under another local row ------------------------

TEST(EnvioInterrompido, ClienteJaConhecidoSeJuntaALinhaLocalEOsPedidosSeguem)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QVector<LinhaGrade> grade = GradeFolgada(e, 3);
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();

    // A company customer the device holds with its masked CNPJ, registered again on the device
    // with the same document as bare digits.
    const QStringList doc
        = e.Linhas(QStringLiteral("select first 1 codigo, cnpj_cpf, doc_digitos from clientes where cnpj_cpf "
                                  "containing '/' order by codigo"));
    ASSERT_EQ(doc.size(), 1);
    const QString codigo = doc[0].section(u'|', 0, 0), digitos = doc[0].section(u'|', 2, 2);
    ASSERT_EQ(digitos.size(), 14) << "clientes gerados têm os dígitos do documento";
    const QString mantido = d.Um(QStringLiteral("select cliente_id from clientes where codigo = ") + codigo);
    ASSERT_FALSE(mantido.isEmpty());
    d.Sql(
        QStringLiteral("insert into clientes (nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta, status)"
                       " values ('MESMA LOJA DE NOVO', %1, 'MARINGÁ', 'PR', 1, 'N', 'I')")
            .arg(Q(digitos)));
    const QString novo = d.Um(QStringLiteral("select max(cliente_id) from clientes"));
    const int pedido = SalvaPedido(d, novo.toLongLong(), QStringLiteral("JUNTA"), grade.mid(0, 2));
    // The order being edited refers to the new row too.
    d.Sql(QStringLiteral("insert into conta (data, cod_cli, tipo) values (date('now'), %1, 'P')").arg(novo));

    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_TRUE(r.sucesso) << r.erro.toStdString() << "\n" << d.log.toStdString();
    EXPECT_EQ(d.Linhas(QStringLiteral("select cliente_id, codigo from clientes where replace(replace(replace("
                                      "cnpj_cpf, '.', ''), '/', ''), '-', '') = ")
                  + Q(digitos)),
        QStringList { mantido + u'|' + codigo });
    EXPECT_EQ(d.Um(QStringLiteral("select cod_cli from conta")), mantido);
    const QStringList enviado = d.Linhas(
        QStringLiteral("select cod_cli, status, numero from pedidos where pedido_id = %1").arg(pedido));
    ASSERT_EQ(enviado.size(), 1);
    EXPECT_TRUE(enviado[0].startsWith(codigo + QStringLiteral("|S|"))) << enviado[0].toStdString();
    EXPECT_EQ(
        e.Linhas(QStringLiteral("select cod_cli from pedido where numero = ") + enviado[0].section(u'|', 2)),
        QStringList { codigo });
    EXPECT_EQ(e.Linhas(QStringLiteral("select count(*) from clientes where doc_digitos = ") + Q(digitos)),
        QStringList { QStringLiteral("1") });
}

// ---- A local write that fails shows the stage's heading ---------------------------------------

struct FalhaLocal {
    const char* nome;
    const char* gatilho; // SQLite trigger that refuses the write
    const char* cabecalho;
};

const FalhaLocal kFalhasLocais[] = {
    { "cliente_registrado",
        "CREATE TRIGGER falha BEFORE UPDATE OF codigo ON clientes BEGIN SELECT RAISE(ABORT, 'falha local de"
        " teste'); END",
        "Atualizando clientes \r\n\r\n" },
    { "pedido_numerado",
        "CREATE TRIGGER falha BEFORE UPDATE OF numero ON pedidos BEGIN SELECT RAISE(ABORT, 'falha local de"
        " teste'); END",
        "Erro nos pedidos \r\n\r\nGravando pedidos no aparelho \r\n\r\n" },
    { "itens_enviados",
        "CREATE TRIGGER falha BEFORE UPDATE OF enviar ON pedidos_itens WHEN new.enviar IS NULL BEGIN SELECT"
        " RAISE(ABORT, 'falha local de teste'); END",
        "Erro nos pedidos \r\n\r\nGravando pedidos no aparelho \r\n\r\n" },
};

TEST(EnvioInterrompido, FalhaDeGravacaoLocalMostraOCabecalhoDaEtapaEDepoisSegue)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QVector<LinhaGrade> grade = GradeFolgada(e, 2);
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();
    for (const FalhaLocal& f : kFalhasLocais) {
        SCOPED_TRACE(f.nome);
        d.Sql(QStringLiteral("insert into clientes (nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta,"
                             " status) values ('CLIENTE NOVO', '', 'RECIFE', 'PE', 1, 'N', 'I')"));
        const QString cliente = d.Um(QStringLiteral("select max(cliente_id) from clientes"));
        SalvaPedido(d, cliente.toLongLong(), QStringLiteral("FALHA"), grade);
        d.Sql(QString::fromLatin1(f.gatilho));
        const ResultadoAtualizacao r = d.Sincroniza();
        EXPECT_FALSE(r.sucesso);
        EXPECT_TRUE(r.erro.startsWith(QString::fromUtf8(f.cabecalho))) << r.erro.toStdString();
        EXPECT_TRUE(r.erro.contains(QStringLiteral("falha local de teste"))) << r.erro.toStdString();
        d.Sql(QStringLiteral("drop trigger falha"));
        const ResultadoAtualizacao r2 = d.Sincroniza();
        EXPECT_TRUE(r2.sucesso) << r2.erro.toStdString();
        EXPECT_EQ(d.Um(QStringLiteral("select count(*) from pedidos where numero is null")), "0");
    }
}

// ---- The refusal of the README, fixed as its message asks --------------------------------------

TEST(EnvioInterrompido, ReservaRecusadaReabertaReduzidaAoDisponivelEEnviada)
{
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QString linha = QStringLiteral(" where cod_prod = '10000' and cor = 1 and tamanho = 'M'");
    const QString estoque = QStringLiteral("from estoque_detalhado") + linha;
    e.Executa(QStringLiteral("update estoque_detalhado set quant = 3") + linha);
    DispositivoTeste d(e);
    ASSERT_TRUE(d.ok()) << d.erro().toStdString();
    ASSERT_TRUE(d.Sincroniza().sucesso) << d.log.toStdString();

    // Three units ordered; two of them sold at the back office's counter before the next run.
    const int pedido = SalvaPedido(d, ClienteSincronizado(d).toLongLong(), QStringLiteral("LEIA-ME"),
        { { QStringLiteral("10000"), QStringLiteral("M"), 1, 3 } });
    e.Executa(QStringLiteral("update estoque_detalhado set quant = quant - 2") + linha);
    const ResultadoAtualizacao r = d.Sincroniza();
    ASSERT_FALSE(r.sucesso);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("do Produto 10000 do Tamanho M na cor 1-")))
        << r.erro.toStdString();
    EXPECT_TRUE(r.erro.contains(QStringLiteral("\"NECESSÁRIO QUE VERIFIQUE E EDITE O PEDIDO\"")))
        << r.erro.toStdString();
    EXPECT_EQ(d.Um(QStringLiteral("select status from pedidos where pedido_id = %1").arg(pedido)), "I");

    // Reopened: its own saved copy no longer counts against the line, so the line shows what the
    // device's stock figure leaves (3, as of the last completed run) and one unit can be kept.
    ASSERT_EQ(ReabrePedidoLocal(d.dm, pedido), QString());
    const double livre = EstoqueLinhaPedido(d.dm, QStringLiteral("10000"), 1, QStringLiteral("M"), 3);
    EXPECT_DOUBLE_EQ(livre, d.Um(QStringLiteral("select quant ") + estoque).toDouble());
    EXPECT_GE(livre, 1);
    d.Sql(QStringLiteral("update conta_itens set quant = 1, total = preco"));
    ResultadoPedido salvo;
    ASSERT_EQ(SetPedido(d.dm, &salvo, true), QString());
    EXPECT_EQ(salvo.pedidoId, pedido);

    const ResultadoAtualizacao r2 = d.Sincroniza();
    ASSERT_TRUE(r2.sucesso) << r2.erro.toStdString();
    const QString numero
        = d.Um(QStringLiteral("select numero from pedidos where pedido_id = %1").arg(pedido));
    ASSERT_FALSE(numero.isEmpty());
    EXPECT_EQ(
        e.Linhas(QStringLiteral("select cast(quant as integer) from cores_pedido where numero = ") + numero),
        QStringList { QStringLiteral("1") });
    EXPECT_EQ(e.Linhas(QStringLiteral("select count(*) from reserva_estoque")).value(0), QStringLiteral("0"));
}

} // namespace
} // namespace vendas::teste
