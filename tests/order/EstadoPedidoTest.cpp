// The saved-order state machine: situation, who may be reopened, who holds stock, the number
// shown and the upload count.

#include "order/EstadoPedido.h"

#include "OrderFixture.h"

namespace vendas::teste_pedido {
namespace {

using EstadoPedido::Situacao;

// A default QVariant stands for SQL NULL in both status and enviarReceb, and a null enviarReceb
// means that no receipt is waiting.
struct CasoSituacao {
    // It becomes part of the GoogleTest test name, so it must be unique and hold just letters,
    // digits and underscores.
    const char* nome;
    QVariant status;
    bool linhasAEnviar;
    QVariant enviarReceb;
    Situacao esperada;
    bool podeReabrir;
};

class SituacaoTeste : public ::testing::TestWithParam<CasoSituacao> { };

// Situation and reopening are separate questions: a null status is classified like "I", yet only
// "I" may be reopened.
TEST_P(SituacaoTeste, Classifica)
{
    const CasoSituacao& c = GetParam();
    EXPECT_EQ(EstadoPedido::SituacaoDe(c.status, c.linhasAEnviar, c.enviarReceb), c.esperada);
    EXPECT_EQ(EstadoPedido::PodeReabrir(c.status), c.podeReabrir);
}

// For status "S" the order of the checks matters: when lines and a receipt are both pending, the
// lines win. The receipt counts once no lines are left, and with neither the order is concluded.
INSTANTIATE_TEST_SUITE_P(EstadoPedido, SituacaoTeste,
    ::testing::Values(
        CasoSituacao { "I__incluido_reabre", QStringLiteral("I"), false, {}, Situacao::Incluido, true },
        CasoSituacao { "nulo__incluido_nao_reabre", QVariant(), false, {}, Situacao::Incluido, false },
        CasoSituacao {
            "U__cliente_enviado", QStringLiteral("U"), false, {}, Situacao::ClienteEnviado, false },
        CasoSituacao { "S_com_linhas__linhas_a_enviar", QStringLiteral("S"), true, QStringLiteral("S"),
            Situacao::LinhasAEnviar, false },
        CasoSituacao { "S_so_recebimento__recebimento_a_enviar", QStringLiteral("S"), false,
            QStringLiteral("S"), Situacao::RecebimentoAEnviar, false },
        CasoSituacao {
            "S_nada_pendente__concluido", QStringLiteral("S"), false, {}, Situacao::Concluido, false }),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(EstadoPedido, RegrasSimples)
{
    // An order with status "I" or null holds stock. One with status "S" does so only while the
    // second argument has a value.
    EXPECT_TRUE(EstadoPedido::SeguraEstoque(QStringLiteral("I"), QVariant()));
    EXPECT_TRUE(EstadoPedido::SeguraEstoque(QVariant(), QVariant()));
    EXPECT_TRUE(EstadoPedido::SeguraEstoque(QStringLiteral("S"), 123));
    EXPECT_FALSE(EstadoPedido::SeguraEstoque(QStringLiteral("S"), QVariant()));

    // Null and empty types both fall back to 'P', so old or blank rows are not taken for direct
    // sales.
    EXPECT_EQ(EstadoPedido::TipoEfetivo(QVariant()), QLatin1Char('P'));
    EXPECT_EQ(EstadoPedido::TipoEfetivo(QString()), QLatin1Char('P'));
    EXPECT_EQ(EstadoPedido::TipoEfetivo(QStringLiteral("V")), QLatin1Char('V'));
    EXPECT_TRUE(EstadoPedido::EhVendaDireta(QStringLiteral("V")));
    EXPECT_FALSE(EstadoPedido::EhVendaDireta(QStringLiteral("P")));

    EXPECT_EQ(EstadoPedido::TextoNumero(QVariant()), QStringLiteral("A enviar"));
    EXPECT_EQ(EstadoPedido::TextoNumero(qlonglong(42)), QStringLiteral("000042"));
}

class AEnviarTeste : public BancoPedido { };

TEST_F(AEnviarTeste, ContaPedidosQueEsperamOEnvio)
{
    // Starting at -1 shows that the 0 really came from the query.
    int n = -1;
    ASSERT_TRUE(EstadoPedido::PedidosAEnviar(dm.db, &n));
    EXPECT_EQ(n, 0);

    InsereProduto(dm.db, Produto { QStringLiteral("1") });
    // This "S" order has neither lines nor a receipt pending, so it must not count; the next one
    // counts because of its line.
    InserePedidoSalvo(dm.db, QStringLiteral("S"), 10);
    const int comLinha = InserePedidoSalvo(dm.db, QStringLiteral("S"), 11);
    InsereLinhaSalva(dm.db, comLinha, QStringLiteral("1"), 0, QString(), 1, 11);
    ASSERT_TRUE(EstadoPedido::PedidosAEnviar(dm.db, &n));
    EXPECT_EQ(n, 1);

    InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InserePedidoSalvo(dm.db, QStringLiteral("I"));
    InserePedidoSalvo(dm.db, QStringLiteral("U"));
    // Three orders were added but the count rises by one: the two "I" orders do not wait for
    // upload, and the "U" order does.
    ASSERT_TRUE(EstadoPedido::PedidosAEnviar(dm.db, &n));
    EXPECT_EQ(n, 2);
}

} // namespace
} // namespace vendas::teste_pedido
