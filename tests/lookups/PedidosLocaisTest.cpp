// The local order history's data side: which saved orders a date range lists and how, the totals
// line, and the rules on which saved orders may be reopened or deleted, with what reopening
// writes into the working order.

#include "lookups/PedidosLocais.h"

#include "order/OrderFixture.h"
#include "order/Pedido.h"
#include "sync/NegacaoReserva.h"
#include "upload/RecusaEnvio.h"

#include <gtest/gtest.h>

namespace vendas::teste_pedido {
namespace {

// Fixture for the saved-order tests. Pedido writes an order the way each case needs it, Lista
// reads a date range back, and SetUp supplies the product, colours and customers that those rows
// refer to.
class HistoricoLocal : public BancoPedido {
protected:
    // A saved order of `data` with one item of `valor` (quantity 2).
    int Pedido(const QString& data, double valor, const QVariant& status = QStringLiteral("I"),
        const QVariant& numero = QVariant(), const QVariantMap& extra = {})
    {
        // The row is created first with the helper's own values, then the UPDATE below overwrites
        // the date, the value and whatever columns the case names.
        const int id = InserePedidoSalvo(dm.db, status, numero);
        QVariantMap v = extra;
        v.insert(QStringLiteral("id"), id);
        v.insert(QStringLiteral("data"), data);
        v.insert(QStringLiteral("valor"), valor);
        QString sets = QStringLiteral("data = :data, valor = :valor");
        // Each key of `extra` serves both as column name and as bind name, so cod_cli adds ",
        // cod_cli = :cod_cli". A key must therefore be a real column of pedidos, and not data or
        // valor, which are already in the list.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            sets += QStringLiteral(", %1 = :%1").arg(it.key());
        Sql(dm.db, QStringLiteral("UPDATE pedidos SET %1 WHERE pedido_id = :id").arg(sets), v);
        // Half the value at quantity 2 makes the item add up to the order: 100.0 becomes two
        // pieces at 50.0.
        Sql(dm.db,
            QStringLiteral(
                "INSERT INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
                " VALUES (:id, 'P1', 'M', 2, :p, 2)"),
            { { QStringLiteral("id"), id }, { QStringLiteral("p"), valor / 2 } });
        // The colour row repeats the item's product, size and quantity, so a plain order has
        // exactly one row in each of the three tables.
        Sql(dm.db,
            QStringLiteral(
                "INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
                " VALUES (:id, 'P1', 1, 'M', 2, 2)"),
            { { QStringLiteral("id"), id } });
        return id;
    }
    // Uses EXPECT and not ASSERT because a function that returns a value cannot use the fatal
    // form. On failure the error text is reported and whatever was read is returned.
    QVector<PedidoLocal> Lista(const QDate& ini, const QDate& fim)
    {
        QVector<PedidoLocal> l;
        QString erro;
        EXPECT_TRUE(GetPedidos(dm.db, ini, fim, &l, &erro)) << erro.toStdString();
        return l;
    }
    void SetUp() override
    {
        // The base class goes first because the inserts below need dm.db ready for use.
        BancoPedido::SetUp();
        InsereProduto(dm.db, Produto(QStringLiteral("P1"), QStringLiteral("CAMISA LISA")));
        InsereCor(dm.db, 1, QStringLiteral("AZUL"), QStringLiteral("AZ"));
        InsereCor(dm.db, 2, QStringLiteral("VERDE"), QStringLiteral("VD"));
        // The two codes differ in length on purpose: 123 has to be padded in the list, while
        // 123456789 is already wider than the padding.
        Sql(dm.db,
            QStringLiteral(
                "INSERT INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta)"
                " VALUES (1, 123, 'LOJA DA ANA', 'X', 'SP', 1, 'N'),"
                " (2, 123456789, 'MAGAZINE GRANDE', 'X', 'SP', 1, 'N')"));
    }
};

TEST_F(HistoricoLocal, IntervaloDeDatasInclusivoSemItensForaETotais)
{
    Pedido(QStringLiteral("2024-05-01"), 100.0);
    Pedido(QStringLiteral("2024-05-01 16:20:00"), 50.0); // saved as a date-time
    Pedido(QStringLiteral("2024-05-02"), 70.0);
    Pedido(QStringLiteral("2024-04-30"), 10.0);
    // Without items this order must stay out of the list, so the day below gives two rows although
    // three orders carry its date.
    InserePedidoSalvo(dm.db, QStringLiteral("I")); // 2024-05-01 without items

    const QVector<PedidoLocal> dia = Lista(QDate(2024, 5, 1), QDate(2024, 5, 1));
    ASSERT_EQ(dia.size(), 2);
    const TotaisPedidosLocais t = SomaPedidosLocais(dia);
    // The day's two orders give 100 + 50 in value and 2 + 2 in pieces.
    EXPECT_DOUBLE_EQ(t.valor, 150.0);
    EXPECT_DOUBLE_EQ(t.quant, 4.0);
    // Both ends count: 30 April gives one order, 1 May two and 2 May one, four in all. The order
    // without items is left out here too.
    EXPECT_EQ(Lista(QDate(2024, 4, 30), QDate(2024, 5, 2)).size(), 4);
    EXPECT_TRUE(Lista(QDate(2024, 5, 3), QDate(2024, 5, 9)).isEmpty());
}

TEST_F(HistoricoLocal, TextosDaLinha)
{
    // The first members are what gets written to the order; numeroLista, cliente, descricao and
    // valorFinal are what the list must make of it.
    struct Caso {
        const char* nome;
        QVariant status, numero;
        QVariantMap extra;
        QString numeroLista, cliente, descricao;
        double valorFinal;
    };
    // In an unsent order cod_cli holds the device's cliente_id, in a sent one the back-office
    // code, so the same customer is looked up in two ways. Number 42 is padded to 000042 and code
    // 123 to 00000123. The second case ends at 100 - 12.5 + 7.3 = 94.8. In the last one a discount
    // of 0.125 becomes 0.12 and gives 99.88; rounding it up to 0.13 would give 99.87.
    const std::vector<Caso> casos = {
        { "not sent -> A Enviar, customer by device id", QStringLiteral("I"), {},
            { { QStringLiteral("cod_cli"), 1 } }, QStringLiteral("A Enviar"), QStringLiteral("LOJA DA ANA"),
            QStringLiteral("Pedido"), 100.0 },
        { "sent -> number and code-name", QStringLiteral("S"), 42,
            { { QStringLiteral("cod_cli"), 123 }, { QStringLiteral("desconto"), 12.5 },
                { QStringLiteral("valor_frete"), 7.3 } },
            QStringLiteral("000042"), QStringLiteral("00000123-LOJA DA ANA"), QStringLiteral("Pedido"),
            100.0 - 12.5 + 7.3 },
        { "received sale with a nine-digit code", QStringLiteral("S"), 7,
            { { QStringLiteral("cod_cli"), 123456789 }, { QStringLiteral("tipo"), QStringLiteral("V") },
                { QStringLiteral("recebimento"), QStringLiteral("S") } },
            QStringLiteral("000007"), QStringLiteral("123456789-MAGAZINE GRANDE"),
            QStringLiteral("Orc.Venda - Recebida"), 100.0 },
        { "sale not received, discount rounds ties to even", QStringLiteral("I"), {},
            { { QStringLiteral("cod_cli"), 2 }, { QStringLiteral("tipo"), QStringLiteral("V") },
                { QStringLiteral("desconto"), 0.125 } },
            QStringLiteral("A Enviar"), QStringLiteral("MAGAZINE GRANDE"), QStringLiteral("Orc.Venda"),
            99.88 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case must list a single order, so those of the case before are removed first.
        Sql(dm.db, QStringLiteral("DELETE FROM pedidos"));
        Pedido(QStringLiteral("2024-05-01"), 100.0, c.status, c.numero, c.extra);
        const QVector<PedidoLocal> l = Lista(QDate(2024, 5, 1), QDate(2024, 5, 1));
        ASSERT_EQ(l.size(), 1);
        EXPECT_EQ(l[0].NumeroLista(), c.numeroLista);
        EXPECT_EQ(l[0].cliente, c.cliente);
        EXPECT_EQ(l[0].descricao, c.descricao);
        // A tolerance is needed because sums such as 100.0 - 12.5 + 7.3 have no exact binary form.
        EXPECT_NEAR(l[0].valor_final, c.valorFinal, 1e-9);
    }
}

TEST(IntervaloDatas, MensagensECaixa)
{
    // `campo` tells which box is to blame: 0 for none, 1 for the initial date, 2 for the final
    // date.
    struct Caso {
        const char* ini;
        const char* fim;
        const char* mensagem;
        int campo;
    };
    // 31/02 has the right shape but is no real date, and an empty text is refused in the same way.
    // When both dates are valid but reversed, the initial box is the one pointed at.
    const Caso casos[] = {
        { "01/05/2024", "01/05/2024", "", 0 },
        { "31/02/2024", "01/05/2024", "Data inicial inválida.", 1 },
        { "01/05/2024", "", "Data final inválida.", 2 },
        { "02/05/2024", "01/05/2024", "Intervalo de datas inválido.", 1 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini);
        QDate a, b;
        QString m;
        int campo = 0;
        const bool ok
            = ValidaIntervaloDatas(QString::fromUtf8(c.ini), QString::fromUtf8(c.fim), &a, &b, &m, &campo);
        // Success and field number must agree: the call returns true exactly when no box is
        // blamed.
        EXPECT_EQ(ok, c.campo == 0);
        EXPECT_EQ(m, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(campo, c.campo);
    }
}

// Reopening and deleting, for each state of a saved order and of the working order.
TEST_F(HistoricoLocal, RegrasDeReaberturaEExclusaoPorStatus)
{
    // contaOcupada puts a working order in place before the attempt; reabre and exclui say whether
    // each operation must succeed.
    struct Caso {
        const char* nome;
        QVariant status;
        bool contaOcupada;
        bool reabre;
        bool exclui;
    };
    const std::vector<Caso> casos = {
        { "I -> reopen and delete", QStringLiteral("I"), false, true, true },
        { "U -> neither", QStringLiteral("U"), false, false, false },
        { "S -> neither", QStringLiteral("S"), false, false, false },
        { "I with another order in editing -> no reopen, delete", QStringLiteral("I"), true, false, true },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The working order is cleared as well, since one left by the previous case would block
        // the reopening. The count of 3 at the end of the loop also relies on deleted orders
        // taking their items and colours with them.
        Sql(dm.db, QStringLiteral("DELETE FROM pedidos; DELETE FROM conta; DELETE FROM conta_itens"));
        const int id = Pedido(QStringLiteral("2024-05-01"), 100.0, c.status);
        if (c.contaOcupada)
            InsereConta(dm.db);
        // Taken after the set-up and before the attempt, so any difference found later comes from
        // ReabrePedidoLocal itself.
        const QStringList antes = EstadoPedidos(dm.db);
        const QString erroReabre = ReabrePedidoLocal(dm, id);
        EXPECT_EQ(erroReabre.isEmpty(), c.reabre) << erroReabre.toStdString();
        // Here the reason matters as well as the refusal: the message must be the one about an
        // unfinished order, not one about the status.
        if (c.contaOcupada) {
            EXPECT_EQ(erroReabre, RegrasPedidoLocal::MensagemPedidoIncompleto());
        }
        if (!c.reabre) {
            EXPECT_EQ(EstadoPedidos(dm.db), antes); // nothing copied
        } else {
            // The working order stays tied to the saved one by its id, and that tie is what makes
            // the deletion below fail.
            EXPECT_EQ(pega_pedido_id(dm), id);
            // The order open for editing cannot be deleted under it.
            EXPECT_FALSE(ExcluiPedidoLocal(dm.db, id).isEmpty());
            // Closes the working order, so the deletion that follows is judged by the saved
            // order's status alone.
            Sql(dm.db, QStringLiteral("DELETE FROM conta; DELETE FROM conta_itens"));
        }
        const QString erroExclui = ExcluiPedidoLocal(dm.db, id);
        EXPECT_EQ(erroExclui.isEmpty(), c.exclui) << erroExclui.toStdString();
        // Adds the rows of the three tables: a kept order leaves 1 order + 1 item + 1 colour = 3,
        // while a deleted one must leave 0 with no orphan items or colours.
        const int restam = Escalar(dm.db,
            QStringLiteral("SELECT (SELECT count(*) FROM pedidos) + (SELECT count(*) FROM pedidos_itens)"
                           " + (SELECT count(*) FROM pedidos_cores)"))
                               .toInt();
        EXPECT_EQ(restam, c.exclui ? 0 : 3);
    }
}

TEST_F(HistoricoLocal, ReaberturaCopiaCabecalhoEUmaLinhaPorCor)
{
    // The authorisation is written as the text "0012" so that losing the leading zeros through a
    // numeric conversion would show.
    const int id = Pedido(QStringLiteral("2024-05-01"), 100.0, QStringLiteral("I"), QVariant(),
        { { QStringLiteral("autorizacao_cc"), QStringLiteral("0012") }, { QStringLiteral("cod_dig"), 7 },
            { QStringLiteral("desconto"), 2.5 }, { QStringLiteral("tipo_venda"), 3 },
            { QStringLiteral("classif_ped"), 4 } });
    // A second colour in the same size.
    Sql(dm.db,
        QStringLiteral("INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
                       " VALUES (:id, 'P1', 2, 'M', 3, 2)"),
        { { QStringLiteral("id"), id } });
    Sql(dm.db, QStringLiteral("UPDATE pedidos_itens SET obs = 'SEM BOLSO' WHERE pedido_id = :id"),
        { { QStringLiteral("id"), id } });

    // An empty string means success; any other text is the reason for the refusal, and the
    // comparison prints it.
    ASSERT_EQ(ReabrePedidoLocal(dm, id), QString());
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("SELECT autorizacao_cc FROM conta")).toString(),
        QStringLiteral("0012"));
    // Counting the text in the dump of the whole table checks two things at once: there is one
    // header row, and it points to this saved order.
    EXPECT_EQ(
        Conteudo(dm.db, QStringLiteral("conta")).join(u'\n').count(QStringLiteral("pedido_id=%1").arg(id)),
        1);
    // Joining the three columns in SQL lets one comparison cover them all.
    EXPECT_EQ(Escalar(dm.db,
                  QStringLiteral("SELECT tipo_venda || '/' || classif_ped || '/' || desconto FROM conta"))
                  .toString(),
        QStringLiteral("3/4/2.5"));
    // Sorted by colour number so that the two lines come back in a fixed order.
    Query q(dm.db,
        QStringLiteral("SELECT nome, observacao, quant, preco, total, atendente, codigo_cor, codigo_cor_forn,"
                       " nome_cor, tamanho, autoinc FROM conta_itens ORDER BY codigo_cor"));
    QStringList linhas;
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < q.columnCount(); ++i)
            l << q.value(i).toString();
        linhas << l.join(u'|');
    }
    // The one saved item becomes two lines because the quantities come from the colour rows: 2 x
    // 50 = 100 for colour 1 and 3 x 50 = 150 for colour 2. Both repeat the item's note and unit
    // price; the 7 is the order's cod_dig, and the final 2 its autoinc_tam.
    EXPECT_EQ(linhas,
        (QStringList { QStringLiteral("P1-CAMISA LISA|SEM BOLSO|2|50|100|7|1|AZ|AZUL|M|2"),
            QStringLiteral("P1-CAMISA LISA|SEM BOLSO|3|50|150|7|2|VD|VERDE|M|2") }));

    // Edition 'F' has no colour numbers on the working lines.
    Sql(dm.db, QStringLiteral("DELETE FROM conta; DELETE FROM conta_itens"));
    dm.BASE_DADOS = u'F';
    // The same order can be reopened again because reopening copies it and leaves the saved rows
    // in place; only the working order had to be emptied first.
    ASSERT_EQ(ReabrePedidoLocal(dm, id), QString());
    EXPECT_EQ(
        Escalar(dm.db, QStringLiteral("SELECT count(*) FROM conta_itens WHERE codigo_cor IS NULL")).toInt(),
        2);
}

} // namespace
// Why an order waits, kept until it is sent: the back office's refusals are kept, a failure to
// reach it is not one, and the customer's registration comes first.
TEST_F(HistoricoLocal, MotivoDaEsperaAteOPedidoSerEnviado)
{
    const int pedido = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("U"), QVariant(),
        { { QStringLiteral("cod_cli"), 123 } });
    // With a known customer and no refusal stored, the order simply waits for the next run.
    EXPECT_EQ(MotivoEspera(dm.db, pedido).tipo, EsperaEnvio::Tipo::Proxima);

    // Both messages report a connection problem. They go through the same function as real
    // refusals, so it is RegistraRecusaPedido that has to tell them apart and store nothing.
    RegistraRecusaPedido(
        dm.db, pedido, QStringLiteral("Incluir Pedido Tente novamente, Timeout de conexão."));
    RegistraRecusaPedido(
        dm.db, pedido, QStringLiteral("Incluir Pedido Tente novamente, conexão Indisponível."));
    EXPECT_EQ(MotivoEspera(dm.db, pedido).tipo, EsperaEnvio::Tipo::Proxima) << "not reached is no refusal";

    // Same prefix as the two messages above, but this time the server did answer, so the text is
    // kept and MotivoEspera shows it.
    RegistraRecusaPedido(dm.db, pedido, QStringLiteral("Incluir Pedido PRAZO 9 INEXISTENTE."));
    EsperaEnvio e = MotivoEspera(dm.db, pedido);
    EXPECT_EQ(e.tipo, EsperaEnvio::Tipo::Recusado);
    EXPECT_EQ(e.Texto(), QStringLiteral("Recusado pelo servidor: Incluir Pedido PRAZO 9 INEXISTENTE."));
    EXPECT_EQ(e.Marca(), QStringLiteral("recusado"));

    // A refused reservation: the translated text is kept, and the order goes back to 'I'.
    const QString negado
        = QStringLiteral("Incluir Reserva Pedido 2 exception 1 PROC_NEGADO| %1| P1| M| 1| AZUL|"
                         " At trigger 'BI_RESERVA_ESTOQUE'")
              .arg(pedido);
    // The call does more than translate: it finds the order by the id inside the message and
    // stores the text for it, which is why the next MotivoEspera returns the same words.
    const QString traduzido = TraduzNegacaoReserva(dm.db, negado);
    e = MotivoEspera(dm.db, pedido);
    EXPECT_EQ(e.tipo, EsperaEnvio::Tipo::Recusado);
    EXPECT_EQ(e.recusa, traduzido);

    // Sent: nothing to say, and the text is dropped at the end of the run.
    Sql(dm.db,
        QStringLiteral("UPDATE pedidos SET numero = 77, status = 'S', cod_cli = 123 WHERE pedido_id = :id"),
        { { QStringLiteral("id"), pedido } });
    // A sent order has nothing to wait for even while the old refusal is still stored;
    // LimpaRecusasEnviadas then sets the column to NULL.
    EXPECT_EQ(MotivoEspera(dm.db, pedido).tipo, EsperaEnvio::Tipo::Nenhuma);
    LimpaRecusasEnviadas(dm.db);
    EXPECT_TRUE(dm.db.scalar(QStringLiteral("SELECT motivo_envio FROM pedidos")).isNull());
}

TEST_F(HistoricoLocal, PedidoDeClienteNovoAguardaOCadastro)
{
    // A customer created on the device: there is no back-office code yet and the status is 'I', so
    // an order for it cannot go before the registration does.
    Sql(dm.db,
        QStringLiteral(
            "INSERT INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta,"
            " status) VALUES (3, NULL, 'CLIENTE NOVO', 'X', 'SP', 1, 'N', 'I')"));
    const int pedido = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("I"), QVariant(),
        { { QStringLiteral("cod_cli"), 3 } });
    // An order for a customer that already has a code, used at the end to show that the refusal of
    // customer 3 does not spread.
    const int outro = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("I"), QVariant(),
        { { QStringLiteral("cod_cli"), 1 } });
    // Waiting for the registration is a state of its own, with an empty refusal text until the
    // server turns the customer down.
    EsperaEnvio e = MotivoEspera(dm.db, pedido);
    EXPECT_EQ(e.tipo, EsperaEnvio::Tipo::Cliente);
    EXPECT_TRUE(e.recusa.isEmpty());
    EXPECT_EQ(e.Marca(), QStringLiteral("aguarda o cliente"));

    // Stored against the customer, not the order, yet it shows up in the reason of the order that
    // depends on it. The type stays Cliente; only the text grows.
    RegistraRecusaCliente(dm.db, 3, QStringLiteral("CPF JÁ CADASTRADO."));
    e = MotivoEspera(dm.db, pedido);
    EXPECT_EQ(e.tipo, EsperaEnvio::Tipo::Cliente);
    EXPECT_EQ(e.Texto(),
        QStringLiteral("Aguardando o cadastro do cliente no servidor, que o recusou: CPF JÁ CADASTRADO."));
    EXPECT_EQ(MotivoEspera(dm.db, outro).tipo, EsperaEnvio::Tipo::Proxima) << "another customer's order";
}

TEST_F(HistoricoLocal, PedidosEnviadosNaRodadaComNumeroECliente)
{
    const int a = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("U"), QVariant(),
        { { QStringLiteral("cod_cli"), 123 } });
    const int b = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("U"), QVariant(),
        { { QStringLiteral("cod_cli"), 123456789 }, { QStringLiteral("tipo"), QStringLiteral("V") } });
    const int c = Pedido(QStringLiteral("2024-03-15"), 10, QStringLiteral("U"));
    // This one already has a number, so it must appear neither in the list taken before the run
    // nor among the orders reported as sent.
    Pedido(QStringLiteral("2024-03-14"), 10, QStringLiteral("S"), 40); // sent before
    // Must be read before the run: PedidosEnviados reports the ids of this list that have a number
    // by then, so a later reading would miss the ones just sent.
    const QVector<int> antes = IdsSemNumero(dm.db);
    EXPECT_EQ(antes, (QVector<int> { a, b, c }));
    // The run numbers two of them; the third stays.
    Sql(dm.db,
        QStringLiteral(
            "UPDATE pedidos SET numero = pedido_id + 500, status = 'S' WHERE pedido_id IN (:a, :b)"),
        { { QStringLiteral("a"), a }, { QStringLiteral("b"), b } });
    // The third order is in `antes` but got no number, so two come back, in the order of the list.
    const QVector<PedidoEnviado> enviados = PedidosEnviados(dm.db, antes);
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_EQ(enviados[0].id_pedido, a);
    // The number is padded to six digits, so an order with id 1 is numbered 501 and shown as
    // "Pedido 000501".
    EXPECT_EQ(enviados[0].Titulo(), QStringLiteral("Pedido %1").arg(a + 500, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(enviados[0].cliente, QStringLiteral("00000123-LOJA DA ANA"));
    // Type 'V' changes the title from "Pedido" to "Orc.Venda"; the nine-digit code is shown in
    // full without padding.
    EXPECT_EQ(enviados[1].Titulo(), QStringLiteral("Orc.Venda %1").arg(b + 500, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(enviados[1].cliente, QStringLiteral("123456789-MAGAZINE GRANDE"));
}

} // namespace vendas::teste_pedido
