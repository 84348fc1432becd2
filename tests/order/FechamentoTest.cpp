// Order closing: the remembered choices file, the lists, the opening state, the checks, the
// choices written to conta, and the save with printing.

#include "order/Fechamento.h"

#include "FixtureCabecalho.h"

#include <QFile>

namespace vendas::teste_cabecalho {
namespace {

// ---------------------------------------------------------------- f_pergunta.cfg

class ConfigPerguntaTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own empty directory,
    // which QTemporaryDir removes at the end.
    QString Caminho() const { return dir.filePath(QStringLiteral("f_pergunta.cfg")); }
    // The file is opened without text mode, so "\r\n" and binary bytes reach the disk unchanged on
    // any platform. The ASSERT leaves just this helper and not the test that called it. The file
    // is closed when f goes out of scope, before the reader opens it.
    void Escreve(const QByteArray& dados)
    {
        QFile f(Caminho());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dados);
    }
    QTemporaryDir dir;
};

TEST_F(ConfigPerguntaTest, GravaELeDeVolta)
{
    QString erro;
    // The account "0012" must keep its leading zeros, which holds only if the codes are handled as
    // text from end to end.
    ASSERT_TRUE(GravaConfigPergunta(
        Caminho(), { QStringLiteral("0012"), QStringLiteral("20"), QStringLiteral("2") }, &erro))
        << erro.toStdString();
    const ConfigPergunta c = LeConfigPergunta(Caminho());
    EXPECT_EQ(c.conta, QStringLiteral("0012"));
    EXPECT_EQ(c.classPed, QStringLiteral("20"));
    EXPECT_EQ(c.tipoVenda, QStringLiteral("2"));

    QFile f(Caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 3) << "três linhas, cada uma terminada";

    // Empty codes and a value with a line break still give three lines.
    ASSERT_TRUE(GravaConfigPergunta(Caminho(), { QStringLiteral("7\n8"), QString(), QString() }, &erro));
    const ConfigPergunta d = LeConfigPergunta(Caminho());
    // The line break is dropped from "7\n8". Written as it is, the 8 would land on the second line
    // and be read back as the classification.
    EXPECT_EQ(d.conta, QStringLiteral("78"));
    EXPECT_TRUE(d.classPed.isEmpty());
    EXPECT_TRUE(d.tipoVenda.isEmpty());
}

TEST_F(ConfigPerguntaTest, ArquivoAusenteCurtoOuEmbaralhadoCaiNosPadroes)
{
    struct Caso {
        const char* nome;
        bool existe;
        QByteArray dados;
        QString conta, classPed, tipoVenda;
    };
    // The three lines follow different rules. The account is kept as written if it has a digit, so
    // "12a" stays, and becomes "1" if it has none. The other two are reduced to their digits:
    // "x2-0" gives 20 and "abc" gives an empty code. The binary case passes its length because the
    // zero byte would otherwise end the string early.
    const QVector<Caso> casos {
        { "ausente -> conta 1", false, {}, QStringLiteral("1"), {}, {} },
        { "vazio -> conta 1", true, {}, QStringLiteral("1"), {}, {} },
        { "só a primeira linha -> o resto vazio", true, "7", QStringLiteral("7"), {}, {} },
        { "12a e abc -> 12a na conta, sem classificação", true, "12a\nabc\n3\n", QStringLiteral("12a"), {},
            QStringLiteral("3") },
        { "códigos com lixo -> só os dígitos", true, "5\nx2-0\n 1 \n", QStringLiteral("5"),
            QStringLiteral("20"), QStringLiteral("1") },
        { "linha 1 sem dígitos -> conta 1", true, "abc\n10\n", QStringLiteral("1"), QStringLiteral("10"),
            {} },
        { "quebras do Windows -> lidas", true, "44\r\n10\r\n2\r\n", QStringLiteral("44"),
            QStringLiteral("10"), QStringLiteral("2") },
        { "binário -> padrões", true, QByteArray("\xff\xfe\x00\x01\x02\xc3", 6), QStringLiteral("1"), {},
            {} },
        { "linhas a mais -> ignoradas", true, "1\n2\n3\n4\n5\n", QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3") },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The previous case's file is removed first, so the missing-file case works wherever it
        // stands in the table.
        QFile::remove(Caminho());
        if (c.existe)
            Escreve(c.dados);
        const ConfigPergunta lido = LeConfigPergunta(Caminho());
        EXPECT_EQ(lido.conta, c.conta);
        EXPECT_EQ(lido.classPed, c.classPed);
        EXPECT_EQ(lido.tipoVenda, c.tipoVenda);
    }
}

TEST_F(ConfigPerguntaTest, FalhaAoGravarInforma)
{
    QString erro;
    // The folders nao/existe were never created and saving does not create them, so the file
    // cannot be opened for writing. Only the start of the message is compared, leaving the rest
    // free to carry the reason.
    EXPECT_FALSE(GravaConfigPergunta(dir.filePath(QStringLiteral("nao/existe/f_pergunta.cfg")), {}, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível gravar as opções de finalização")))
        << erro.toStdString();
}

// ---------------------------------------------------------------- lists and opening

using FechamentoTest = FixtureCabecalho;

TEST_F(FechamentoTest, ListasDoFechamento)
{
    QVector<ItemLista> classif;
    QString erro;
    ASSERT_TRUE(ListaClassifPed(dm.db, &classif, &erro));
    // The list comes sorted by description and not by code: code 10, VAREJO LOJA, is last.
    ASSERT_EQ(classif.size(), 3);
    EXPECT_EQ(classif[0].descricao, QStringLiteral("ATACADO"));
    EXPECT_EQ(classif[2].descricao, QStringLiteral("VAREJO LOJA"));
    EXPECT_EQ(IndiceDoCodigo(classif, QStringLiteral("10")), 2);
    EXPECT_EQ(IndiceDoCodigo(classif, QStringLiteral("99")), -1) << "código lembrado que sumiu";
    EXPECT_EQ(IndiceDoCodigo(classif, QString()), -1);

    QStringList cartoes;
    ASSERT_TRUE(ListaCartoes(dm.db, &cartoes, &erro));
    EXPECT_EQ(cartoes, (QStringList { QStringLiteral("MASTER DEBITO"), QStringLiteral("VISA CREDITO") }));

    QStringList parcelas;
    // The card decides the list: one marked parc S offers just its own installments, one marked N
    // offers the full list.
    ASSERT_TRUE(ListaParcelas(dm.db, QStringLiteral("VISA CREDITO"), &parcelas, &erro));
    EXPECT_EQ(parcelas, (QStringList { QStringLiteral("1X"), QStringLiteral("3X") }))
        << "parc S: só as do cartão";
    ASSERT_TRUE(ListaParcelas(dm.db, QStringLiteral("MASTER DEBITO"), &parcelas, &erro));
    EXPECT_EQ(parcelas.size(), 4) << "parc N: todas";
    // The quote in this name must reach the query as plain data. It then matches no card, an
    // unknown card gets the full list, and the four rows also show that the table is still there.
    ASSERT_TRUE(
        ListaParcelas(dm.db, QStringLiteral("NAO EXISTE'; drop table parcelas; --"), &parcelas, &erro));
    EXPECT_EQ(parcelas.size(), 4);
}

TEST_F(FechamentoTest, EscolhasLembradasSoComCodigosQueExistem)
{
    QVector<ItemLista> classif, tipos;
    QString erro;
    ASSERT_TRUE(ListaClassifPed(dm.db, &classif, &erro));
    ASSERT_TRUE(ListaTipoVenda(dm.db, &tipos, &erro));

    // The result carries both the code and its position in the list, and the position is -1 when
    // nothing is selected. The at() calls below rely on a valid position.
    EscolhasLembradas e = AplicaConfigPergunta(
        { QStringLiteral("12a"), QStringLiteral("30"), QStringLiteral("2") }, classif, tipos);
    EXPECT_EQ(e.conta, QStringLiteral("12a"));
    EXPECT_EQ(e.classPed, QStringLiteral("30"));
    EXPECT_EQ(classif.at(e.indiceClassPed).descricao, QStringLiteral("FEIRA"));
    EXPECT_EQ(tipos.at(e.indiceTipoVenda).descricao, QStringLiteral("INTERNET"));

    // When a remembered code is no longer in the list, the code is cleared together with the
    // position. Otherwise it could be written to the order while the screen shows nothing
    // selected.
    e = AplicaConfigPergunta({ QStringLiteral("1"), QStringLiteral("99"), QString() }, classif, tipos);
    EXPECT_TRUE(e.classPed.isEmpty()) << "classificação que sumiu não fica escondida no código";
    EXPECT_EQ(e.indiceClassPed, -1);
    EXPECT_TRUE(e.tipoVenda.isEmpty());
    EXPECT_EQ(e.indiceTipoVenda, -1);
}

TEST_F(FechamentoTest, LegendaDependeDasQuatroConfiguracoesDeImpressao)
{
    ConfigImpressao c;
    QString erro;
    ASSERT_TRUE(LeConfigImpressao(dm.db, &c, &erro));
    // A new database has "-" as the ip, so a filled ip alone does not mean that a printer is set
    // up. The caption changes to Imprimir here once ip, port, user and password are all given.
    EXPECT_EQ(c.ip, QStringLiteral("-"));
    EXPECT_EQ(LegendaCompartilhar(c), QStringLiteral("Compartilhar")) << "usuário e senha vazios na criação";
    Executa("update configuracoes set ip = '192.168.0.5', porta = '8080', usuario = 'LOJA', senha = 's3'");
    ASSERT_TRUE(LeConfigImpressao(dm.db, &c, &erro));
    EXPECT_EQ(LegendaCompartilhar(c), QStringLiteral("Imprimir"));

    // An empty port is accepted and read as 0. "80a" is refused as a whole, without taking the
    // leading 80, and 70000 is above 65535, the highest port number there is.
    int porta = -1;
    EXPECT_TRUE(PortaImpressao(QStringLiteral("8080"), &porta));
    EXPECT_EQ(porta, 8080);
    EXPECT_TRUE(PortaImpressao(QString(), &porta));
    EXPECT_EQ(porta, 0);
    EXPECT_FALSE(PortaImpressao(QStringLiteral("80a"), &porta));
    EXPECT_FALSE(PortaImpressao(QStringLiteral("70000"), &porta));
}

TEST_F(FechamentoTest, AberturaDeNovoPedidoTomaAUltimaVenda)
{
    CriaPedidoEmEdicao();
    FechamentoInicial f;
    QString erro;
    // There are no saved orders yet, so there is no last sale to copy. The payment form still
    // comes from the order being edited, but the card group stays off while no process is chosen.
    ASSERT_TRUE(CarregaFechamento(dm, &f, &erro)) << erro.toStdString();
    EXPECT_FALSE(f.reaberto);
    EXPECT_EQ(f.processo, Processo::Nenhum) << "sem pedido gravado nada vem marcado";
    EXPECT_FALSE(f.compartilhar);
    EXPECT_EQ(f.formaPagto, Cartao) << "forma 3 do cabeçalho seleciona Cartão";
    EXPECT_FALSE(f.grupoCartao);

    // The two saved orders differ in type and sharing, so the checks show which one was used:
    // order 2, the latest, gives a direct sale with sharing on. Id and date rise together here, so
    // this test does not tell which of them decides.
    Executa("insert into pedidos (pedido_id, data, tipo, compartilhar, status) values (1, '2024-03-01', 'P', "
            "'N', 'I'),"
            " (2, '2024-03-02', 'V', 'S', 'I')");
    // Cleared so that the last check proves that CarregaFechamento also sets the shared state,
    // besides filling its result.
    dm.estado.Compartilhar = false;
    ASSERT_TRUE(CarregaFechamento(dm, &f, &erro));
    EXPECT_EQ(f.processo, Processo::Venda);
    EXPECT_TRUE(f.compartilhar);
    EXPECT_TRUE(f.aplicaRegrasRadio);
    EXPECT_TRUE(dm.estado.Compartilhar);
}

TEST_F(FechamentoTest, AberturaDePedidoReabertoUsaOsProprios)
{
    // Order 9 is a decoy: its type P and sharing S are the opposite of what the edited order
    // holds, so copying from the last saved order would fail the checks below.
    Executa("insert into pedidos (pedido_id, data, tipo, compartilhar, status) values (9, '2024-03-02', 'P', "
            "'S', 'I')");
    // The filled pedido_id is what marks the order as reopened. Card 5 and installment 3 are
    // stored as codes, and the opening turns them back into the names VISA CREDITO and 3X.
    Executa("insert into conta (data, cod_cli, pedido_id, tipo, recebimento, forma_pagto, cartao, parcela,"
            " autorizacao_cc, compartilhar) values ('2024-03-01', 1, 3, 'V', 'S', 3, 5, 3, '0012', 'N')");
    FechamentoInicial f;
    QString erro;
    ASSERT_TRUE(CarregaFechamento(dm, &f, &erro)) << erro.toStdString();
    EXPECT_TRUE(f.reaberto);
    // The rules for the radio buttons are applied to a new order but not to a reopened one, whose
    // own stored choices must stay as they were.
    EXPECT_FALSE(f.aplicaRegrasRadio);
    EXPECT_EQ(f.processo, Processo::Venda);
    EXPECT_TRUE(f.recebimento);
    EXPECT_EQ(f.formaPagto, Cartao);
    EXPECT_EQ(f.nomeCartao, QStringLiteral("VISA CREDITO"));
    EXPECT_EQ(f.nomeParcela, QStringLiteral("3X"));
    EXPECT_EQ(f.autorizacao, QStringLiteral("0012"));
    EXPECT_TRUE(f.grupoCartao);
    EXPECT_FALSE(f.grupoConta);
    EXPECT_FALSE(f.compartilhar) << "o do próprio pedido, não o do último gravado";
}

// ---------------------------------------------------------------- checks and write

EscolhasFechamento VendaComCartao()
{
    // A sale that passes the checks; the cases below start from it and change a few fields. The
    // card and installment names differ in letter case from the tables, so writing them must find
    // the codes regardless of case. The classification has a code but is hidden, so it must be
    // stored as null.
    EscolhasFechamento e;
    e.venda = true;
    e.recebimento = true;
    e.formaPagto = Cartao;
    e.cartao = QStringLiteral("Visa Credito");
    e.parcela = QStringLiteral("3x");
    e.autorizacao = QStringLiteral("000123");
    e.tipoVenda = QStringLiteral("2");
    e.tipoVendaVisivel = true;
    e.classPed = QStringLiteral("10");
    e.classPedVisivel = false;
    return e;
}

TEST(FechamentoValidacao, ChecagensNaOrdem)
{
    struct Caso {
        const char* nome;
        // It changes a fresh copy of the valid sale, so one case cannot affect the next.
        std::function<void(EscolhasFechamento&)> ajusta;
        QString mensagem;
    };
    // The first failing check gives the message, and an empty message means accepted. The two
    // payment forms differ: cash needs an account with digits even without a receipt, while the
    // card and its installments are required only with one. In the case without a card the
    // installments are still filled, so the message names both.
    const QVector<Caso> casos {
        { "nenhum processo -> escolher pedido ou venda", [](EscolhasFechamento& e) { e.venda = false; },
            QStringLiteral("Selecione a opção pedido ou venda direta.") },
        { "recebimento sem forma -> escolher forma", [](EscolhasFechamento& e) { e.formaPagto = SemForma; },
            QStringLiteral("Selecione a forma de pagamento.") },
        { "dinheiro sem dígitos na conta -> conta válida",
            [](EscolhasFechamento& e) {
                e.formaPagto = Dinheiro;
                e.conta = QStringLiteral("abc");
            },
            QStringLiteral("Favor definir uma conta válida.") },
        { "dinheiro sem recebimento e conta vazia -> conta válida também",
            [](EscolhasFechamento& e) {
                e.recebimento = false;
                e.formaPagto = Dinheiro;
            },
            QStringLiteral("Favor definir uma conta válida.") },
        { "cartão sem cartão -> cartão e parcelas", [](EscolhasFechamento& e) { e.cartao.clear(); },
            QStringLiteral("Selecione o cartão e parcelas.") },
        { "cartão sem parcela -> parcelas", [](EscolhasFechamento& e) { e.parcela.clear(); },
            QStringLiteral("Selecione as parcelas.") },
        { "cartão sem cartão e sem recebimento -> aceito",
            [](EscolhasFechamento& e) {
                e.recebimento = false;
                e.cartao.clear();
                e.parcela.clear();
            },
            QString() },
        { "tudo escolhido -> aceito", [](EscolhasFechamento&) {}, QString() },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EscolhasFechamento e = VendaComCartao();
        c.ajusta(e);
        EXPECT_EQ(ValidaFechamento(e), c.mensagem);
    }
}

TEST_F(FechamentoTest, EscolhasGravadasNoPedidoEmEdicao)
{
    struct Caso {
        const char* nome;
        std::function<void(EscolhasFechamento&)> ajusta;
        QString esperado; // tipo|classif|tipo_venda|recebimento|forma|cartao|parcela|autorizacao|compartilhar
    };
    // In the first case the hidden classification is empty, VISA CREDITO becomes code 5 and 3X
    // becomes code 3, giving V||2|S|3|5|3|000123|N. Without a receipt the payment form keeps the 8
    // already in conta, although the authorization is still written. A plain order also keeps the
    // 8, and its hidden sale type is stored as null.
    const QVector<Caso> casos {
        { "venda com cartão -> forma 3, cartão e parcela pelo nome, classificação escondida nula",
            [](EscolhasFechamento&) {}, QStringLiteral("V||2|S|3|5|3|000123|N") },
        { "venda com dinheiro -> forma 1",
            [](EscolhasFechamento& e) {
                e.formaPagto = Dinheiro;
                e.conta = QStringLiteral("1");
                e.cartao.clear();
                e.parcela.clear();
                e.autorizacao.clear();
            },
            QStringLiteral("V||2|S|1||||N") },
        { "venda sem recebimento -> forma do cabeçalho fica",
            [](EscolhasFechamento& e) {
                e.recebimento = false;
                e.formaPagto = SemForma;
                e.cartao.clear();
                e.parcela.clear();
                e.compartilhar = true;
            },
            QStringLiteral("V||2|N|8|||000123|S") },
        { "pedido -> nunca grava forma; tipo de venda escondido nulo",
            [](EscolhasFechamento& e) {
                // The sale is replaced by an empty set of choices, so nothing of the card or the
                // receipt is left over. The sale type gets a code but is not made visible.
                e = EscolhasFechamento();
                e.pedido = true;
                e.classPed = QStringLiteral("20");
                e.classPedVisivel = true;
                e.tipoVenda = QStringLiteral("2");
            },
            QStringLiteral("P|20||N|8||||N") },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from conta");
        // Form 8 is used by none of the choices, so finding it afterwards means that the payment
        // form was left alone.
        Executa("insert into conta (data, cod_cli, forma_pagto) values ('2024-03-01', 1, 8)");
        EscolhasFechamento e = VendaComCartao();
        c.ajusta(e);
        QString erro;
        ASSERT_TRUE(GravaEscolhasFechamento(dm.db, e, &erro)) << erro.toStdString();
        // In SQL, joining text with a null gives null, so coalesce turns each null into an empty
        // field. Null and empty text therefore look the same in this comparison.
        EXPECT_EQ(Valor(QStringLiteral("select coalesce(tipo,'')||'|'||coalesce(classif_ped,'')||'|'||"
                                       "coalesce(tipo_venda,'')||'|'||coalesce(recebimento,'')||'|'||"
                                       "coalesce(forma_pagto,'')||'|'||coalesce(cartao,'')||'|'||"
                                       "coalesce(parcela,'')||'|'||coalesce(autorizacao_cc,'')||'|'||"
                                       "coalesce(compartilhar,'') from conta"))
                      .toString(),
            c.esperado);
    }
}

TEST_F(FechamentoTest, CartaoOuParcelaQueSumiuParaAntesDeGravar)
{
    Executa("insert into conta (data, cod_cli, forma_pagto) values ('2024-03-01', 1, 8)");
    // Each lambda has its own type, so both are wrapped in std::function to fit in one list. AMEX
    // and 12X do not exist in the tables.
    for (const auto& ajusta : { std::function<void(EscolhasFechamento&)>(
                                    [](EscolhasFechamento& e) { e.cartao = QStringLiteral("AMEX"); }),
             std::function<void(EscolhasFechamento&)>(
                 [](EscolhasFechamento& e) { e.parcela = QStringLiteral("12X"); }) }) {
        EscolhasFechamento e = VendaComCartao();
        ajusta(e);
        QString erro;
        // Both names must be looked up before the first write. The null type and the untouched
        // form 8 show that no half-written choices stay in conta.
        EXPECT_FALSE(GravaEscolhasFechamento(dm.db, e, &erro));
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_TRUE(Valor(QStringLiteral("select tipo from conta")).isNull());
        EXPECT_EQ(Valor(QStringLiteral("select forma_pagto from conta")).toInt(), 8);
    }
}

// ---------------------------------------------------------------- confirmation with save and print

// Records which receipt was asked for (the confirmation builds it; the sheet sends it).
struct ImpressoraGravadora : ReciboPedido {
    bool MontaImpressao(int pedidoId, QString* texto, QString* erro) override
    {
        // The order is recorded before the failure check, so a test can see which receipt was
        // asked for even when building it fails.
        pedidoRecibo = pedidoId;
        if (!falha.isEmpty()) {
            *erro = falha;
            return false;
        }
        *texto = QStringLiteral("RECIBO %1").arg(pedidoId);
        return true;
    }
    // It stays at -1 until a receipt is asked for, which is how a test proves that none was.
    int pedidoRecibo = -1;
    // When filled, MontaImpressao fails with this text as the reason; when empty, it succeeds.
    QString falha;
};

// Used where printing is off. It is shared between tests and keeps its last recorded order, so a
// test that checks pedidoRecibo creates its own.
ImpressoraGravadora semRecibo;

// A complete set of printing settings; tests copy it and change the port to try a single problem.
const ConfigImpressao kImpressora { QStringLiteral("192.168.0.5"), QStringLiteral("8080"),
    QStringLiteral("LOJA"), QStringLiteral("s3") };

TEST_F(FechamentoTest, ConfirmarPedidoOuVendaGravaEEsvazia)
{
    struct Caso {
        const char* nome;
        bool pedido;
        QString mensagem;
        QString tipo;
    };
    const QVector<Caso> casos {
        { "pedido -> Pedido registrado", true, QStringLiteral("Pedido registrado com sucesso.\r\n"),
            QStringLiteral("P") },
        { "venda -> Orçamento registrado", false,
            QStringLiteral("Orçamento de venda registrado com sucesso.\r\n"), QStringLiteral("V") },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each turn has to end with one saved order, because the query below reads pedidos without
        // a where clause.
        Executa("delete from pedidos");
        CriaPedidoEmEdicao();
        // Real values are set first, so the -1 found at the end proves that saving the order
        // cleared the current client and payment term.
        dm.estado.CodigoCliente = kAlfa;
        dm.estado.CodigoPrazo = 2;
        EscolhasFechamento e;
        e.pedido = c.pedido;
        e.venda = !c.pedido;

        // With the print argument false the printer settings are not needed, so an empty set is
        // passed.
        const ResultadoFechamento r = ConfirmaFechamento(dm, e, false, {}, semRecibo);

        EXPECT_TRUE(r.salvo);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_TRUE(r.irParaMenu);
        EXPECT_FALSE(r.abrirHistorico);
        EXPECT_EQ(Conta(QStringLiteral("conta")), 0);
        EXPECT_EQ(Conta(QStringLiteral("conta_itens")), 0);
        // The joined text is PIN3 for the order and VIN3 for the sale: type, status I, sharing N
        // and the payment form 3 taken from the header. A null in one of these columns would make
        // the whole text null and fail the check.
        EXPECT_EQ(Valor(QStringLiteral("select tipo || status || compartilhar || forma_pagto from pedidos"))
                      .toString(),
            c.tipo + QStringLiteral("IN3"));
        EXPECT_EQ(Conta(QStringLiteral("pedidos_cores")), 1);
        EXPECT_EQ(dm.estado.CodigoCliente, -1);
        EXPECT_EQ(dm.estado.CodigoPrazo, -1);
    }
}

TEST_F(FechamentoTest, ErroAoGravarMantemPedidoComAsEscolhas)
{
    // The second argument is the quantity. Zero passes the checks of the choices but is refused
    // when the order is saved.
    CriaPedidoEmEdicao(kAlfa, 0);
    EscolhasFechamento e;
    e.pedido = true;
    e.compartilhar = true;
    const ResultadoFechamento r = ConfirmaFechamento(dm, e, false, {}, semRecibo);
    EXPECT_FALSE(r.salvo);
    EXPECT_EQ(r.mensagem,
        QStringLiteral("ERRO!! Ao gravar pedido\r\n\r\nErro, quantidade zerada do produto 123, verifique."));
    // The choices are written to conta before the save is tried, so after the failure the order is
    // still open with its item, its type P and sharing S. The user can correct the quantity and
    // confirm again without choosing everything anew.
    EXPECT_EQ(Conta(QStringLiteral("pedidos")), 0);
    EXPECT_EQ(Conta(QStringLiteral("conta_itens")), 1);
    EXPECT_EQ(
        Valor(QStringLiteral("select tipo || compartilhar from conta")).toString(), QStringLiteral("PS"));
}

TEST_F(FechamentoTest, ImprimirEnviaOReciboDoPedidoGravado)
{
    CriaPedidoEmEdicao();
    EscolhasFechamento e;
    e.pedido = true;
    e.compartilhar = true;
    ImpressoraGravadora imp;

    // With printing on, the order is saved first, because the receipt is built from the saved id.
    // The text and the port come back in the result for the caller to send, and no success message
    // is given.
    const ResultadoFechamento r = ConfirmaFechamento(dm, e, true, kImpressora, imp);

    ASSERT_TRUE(r.salvo);
    EXPECT_TRUE(r.imprimir);
    EXPECT_TRUE(r.mensagem.isEmpty());
    const int id = Valor(QStringLiteral("select max(pedido_id) from pedidos")).toInt();
    EXPECT_EQ(r.pedidoId, id);
    EXPECT_EQ(imp.pedidoRecibo, id);
    EXPECT_EQ(r.recibo, QStringLiteral("RECIBO %1").arg(id));
    EXPECT_EQ(r.portaImpressao, 8080);
    EXPECT_EQ(Valor(QStringLiteral("select compartilhar from pedidos")).toString(), QStringLiteral("S"))
        << "impresso e ainda marcado para compartilhar";
    EXPECT_TRUE(r.abrirHistorico);
}

TEST_F(FechamentoTest, PedidoReabertoImprimeOProprioNaoOMaisNovo)
{
    // Order 8 is newer than the reopened order 3, so code that takes the highest id after saving
    // would print the wrong receipt.
    Executa("insert into pedidos (pedido_id, data, tipo, status) values (3, '2024-03-01', 'P', 'I'),"
            " (8, '2024-03-02', 'P', 'I')");
    CriaPedidoEmEdicao();
    // Linking the edited order to 3 makes this a reopening: the save must update that order
    // instead of adding a third one.
    Executa("update conta set pedido_id = 3");
    EscolhasFechamento e;
    e.pedido = true;
    e.compartilhar = true;
    ImpressoraGravadora imp;
    ConfigImpressao semPorta = kImpressora;
    semPorta.porta.clear();

    const ResultadoFechamento r = ConfirmaFechamento(dm, e, true, semPorta, imp);

    ASSERT_TRUE(r.salvo) << r.mensagem.toStdString();
    EXPECT_EQ(r.pedidoId, 3);
    EXPECT_EQ(imp.pedidoRecibo, 3);
    EXPECT_EQ(r.portaImpressao, 0) << "porta vazia imprime na porta 0";
    EXPECT_EQ(Conta(QStringLiteral("pedidos")), 2);
}

TEST_F(FechamentoTest, ReciboQueNaoSaiAvisaMasOPedidoFicaGravado)
{
    struct Caso {
        const char* nome;
        QString porta;
        QString falha;
        QString mensagem;
    };
    // The first case fails while the receipt is being built, the second because the port is not a
    // number. Both put the reason after the same heading.
    const QVector<Caso> casos {
        { "recibo não montado -> Erro ao Imprimir com o motivo", QStringLiteral("8080"),
            QStringLiteral("no such table: pedidos_cores"),
            QStringLiteral("Erro ao Imprimir\r\nno such table: pedidos_cores") },
        { "porta que não é número -> avisado, nada enviado", QStringLiteral("80a"), QString(),
            QStringLiteral("Erro ao Imprimir\r\nPorta do servidor de impressão inválida: 80a") },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A successful save empties conta, so each case needs a new order to confirm.
        CriaPedidoEmEdicao();
        EscolhasFechamento e;
        e.venda = true;
        e.compartilhar = true;
        ImpressoraGravadora imp;
        imp.falha = c.falha;
        ConfigImpressao impressora = kImpressora;
        impressora.porta = c.porta;
        const ResultadoFechamento r = ConfirmaFechamento(dm, e, true, impressora, imp);
        // Printing comes after the save and cannot undo it: the order counts as saved and conta is
        // emptied, while imprimir stays false so that nothing is sent.
        EXPECT_TRUE(r.salvo);
        EXPECT_FALSE(r.imprimir);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(Conta(QStringLiteral("conta")), 0);
        EXPECT_EQ(Conta(QStringLiteral("conta_itens")), 0);
    }
    // The saved orders are not deleted between the cases, so one from each must be there.
    EXPECT_EQ(Conta(QStringLiteral("pedidos")), 2);
}

TEST_F(FechamentoTest, CompartilharSemImpressoraSoMarcaParaOHistorico)
{
    CriaPedidoEmEdicao();
    EscolhasFechamento e;
    e.pedido = true;
    e.compartilhar = true;
    ImpressoraGravadora imp;
    // The printer settings are complete, but the print argument is false, and that alone decides:
    // no receipt is asked for. The order is marked for sharing and the history opens instead.
    const ResultadoFechamento r = ConfirmaFechamento(dm, e, false, kImpressora, imp);
    EXPECT_TRUE(r.salvo);
    EXPECT_TRUE(r.mensagem.isEmpty());
    EXPECT_FALSE(r.imprimir);
    EXPECT_EQ(imp.pedidoRecibo, -1);
    EXPECT_TRUE(r.abrirHistorico);
    // The saved id is also left in the shared state, where it matches the one in the result.
    EXPECT_EQ(dm.estado.vpedido_id, r.pedidoId);
}

TEST_F(FechamentoTest, ValidacaoRecusadaNaoTocaNoPedido)
{
    CriaPedidoEmEdicao();
    // Neither order nor sale is chosen, so the first check already refuses it.
    EscolhasFechamento e;
    const ResultadoFechamento r = ConfirmaFechamento(dm, e, false, {}, semRecibo);
    EXPECT_FALSE(r.salvo);
    EXPECT_EQ(r.mensagem, QStringLiteral("Selecione a opção pedido ou venda direta."));
    // The choices are validated before they are written, so unlike a failed save this refusal
    // leaves the type in conta null.
    EXPECT_TRUE(Valor(QStringLiteral("select tipo from conta")).isNull());
    EXPECT_EQ(Conta(QStringLiteral("pedidos")), 0);
}

} // namespace
} // namespace vendas::teste_cabecalho
