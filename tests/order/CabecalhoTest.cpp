// Order header: customer search queries, customer defaults, loading and confirming the header.

#include "order/Cabecalho.h"

#include "FixtureCabecalho.h"
#include "order/MemTable.h"

#include <functional>

namespace vendas::teste_cabecalho {
namespace {

using CabecalhoTest = FixtureCabecalho;

// A page as a user fills it for a new order: customer chosen, retail price, nothing else.
PaginaCabecalho PaginaNova(
    const QString& documento = kCnpjAlfa, const QString& nome = QStringLiteral("ALFA CONFECCOES"))
{
    // Delivery date, payment term and payment form stay at their defaults here. Other tests depend
    // on that: the insert test expects the confirmation to fill in term and date, and the edition
    // F refusal needs a page without a payment form.
    PaginaCabecalho p;
    p.documento = documento;
    p.nome = nome;
    p.varejo = true;
    // The freight index is set on purpose, because the position in the list is not what gets
    // stored. A new order confirmed with this index ends up with freight code 9 in the conta row.
    p.indiceFrete = kIndiceSemFrete;
    return p;
}

// Keeps the rows in the order the query returned them, so comparing this list with an expected one
// checks the sorting as well as which customers were found.
QStringList Nomes(const MemTable& t)
{
    QStringList l;
    for (int i = 0; i < t.linhas(); ++i)
        l << t.texto(i, QStringLiteral("nome"));
    return l;
}

// ---------------------------------------------------------------- refusals

struct Recusa {
    // Shown through SCOPED_TRACE when an expectation fails, so it can be a free sentence with
    // spaces and accents.
    const char* nome;
    QChar edicao;
    // Goes straight into the session's CodigoCliente. The value -1 means that no customer is
    // chosen.
    int cliente;
    // When true, a conta row exists before the confirmation, which makes it an update of that
    // header instead of an insert.
    bool comConta;
    // Spoils the page after PaginaNova has filled it. A case that is refused because of the
    // session alone passes an empty function.
    std::function<void(PaginaCabecalho&)> ajusta;
    QString mensagem;
};

// Each case starts from a page that could be confirmed and adds one reason for refusal, so the
// exact message tells which check stopped it. The number of conta rows is compared as well, since
// a refusal must leave the table as it was.
TEST_F(CabecalhoTest, ConfirmacaoRecusadaMostraMensagemENaoGrava)
{
    // The blocked cases differ in how the message is built. With a reason there is one line break,
    // the "Motivo:" line and then a blank line; with a blank reason the "Motivo:" line is dropped
    // and the two breaks stay. One of them runs with a conta row present, to show that an update
    // is refused for a blocked customer too.
    const QVector<Recusa> casos {
        { "sem cliente -> Cliente indefinido", u'N', -1, false, [](PaginaCabecalho&) {},
            QStringLiteral("Cliente indefinido, selecione um cliente.") },
        { "edição F sem forma de pagamento -> pede forma válida", u'F', kAlfa, false, [](PaginaCabecalho&) {},
            QStringLiteral("Favor escolher uma forma de pagamento válida.") },
        { "bloqueado com motivo -> motivo em linha própria", u'N', kBloqueadoMotivo, false,
            [](PaginaCabecalho&) {},
            QStringLiteral(
                "Cliente bloqueado!\nMotivo: Títulos em atraso\n\nVerifique com a central e sincronize "
                "novamente.") },
        { "bloqueado com motivo em branco -> duas quebras e o aviso", u'N', kBloqueadoSemMotivo, false,
            [](PaginaCabecalho&) {},
            QStringLiteral("Cliente bloqueado!\n\nVerifique com a central e sincronize novamente.") },
        { "bloqueado também numa atualização -> recusado", u'N', kBloqueadoSemMotivo, true,
            [](PaginaCabecalho&) {},
            QStringLiteral("Cliente bloqueado!\n\nVerifique com a central e sincronize novamente.") },
        { "novo sem nome -> Selecione um cliente.", u'N', kAlfa, false,
            [](PaginaCabecalho& p) { p.nome.clear(); }, QStringLiteral("Selecione um cliente.") },
        { "novo sem tipo de preço -> Selecione o tipo de preço.", u'N', kAlfa, false,
            [](PaginaCabecalho& p) { p.varejo = false; }, QStringLiteral("Selecione o tipo de preço.") },
        { "novo com documento de dígito errado -> CPF/CNPJ inválido", u'N', kAlfa, false,
            [](PaginaCabecalho& p) { p.documento = QStringLiteral("11222333000182"); },
            QStringLiteral("CPF/CNPJ inválido") },
    };
    for (const Recusa& c : casos) {
        SCOPED_TRACE(c.nome);
        // A row left by one case would turn the next confirmation into an update, and the three
        // checks on new orders (name, price type, document) would then be tested on the wrong
        // path.
        Executa("delete from conta");
        if (c.comConta)
            Executa("insert into conta (data, cod_cli, opcao_preco) values ('2024-01-02', 1, 'A')");
        // Edition and customer are set in each round because dm lives through the whole loop.
        // Without this the F of the second case would carry over to the cases after it.
        dm.BASE_DADOS = c.edicao;
        dm.estado.CodigoCliente = c.cliente;
        PaginaCabecalho p = PaginaNova();
        // Has to run after PaginaNova and before the confirmation, as it overwrites single fields
        // of a page that is already filled.
        c.ajusta(p);

        const ResultadoCabecalho r = ConfirmaCabecalho(dm, p);

        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.mensagem, c.mensagem);
        EXPECT_EQ(Conta(QStringLiteral("conta")), c.comConta ? 1 : 0);
        // Counting rows cannot show that an update was held back, because the count is 1 either
        // way. The date can: a confirmed update moves it to the current day, so finding 2024-01-02
        // proves the row was not written.
        if (c.comConta) {
            EXPECT_EQ(
                Valor(QStringLiteral("select data from conta")).toString(), QStringLiteral("2024-01-02"));
        }
    }
}

// The confirmation fills defaults before it reaches the document check, so a refusal can still
// change the page and the session. The caller has to show these values even though gravado is
// false.
TEST_F(CabecalhoTest, DocumentoInvalidoDevolveFocoEMantemPadroesPreenchidos)
{
    dm.estado.CodigoCliente = kAlfa;
    // The valid number ends in 81. Changing the last digit to 2 breaks the check digit and keeps
    // the length of fourteen, so the text can still be punctuated as a CNPJ.
    PaginaCabecalho p = PaginaNova(QStringLiteral("11222333000182"));
    const ResultadoCabecalho r = ConfirmaCabecalho(dm, p);
    EXPECT_TRUE(r.focoDocumento);
    // The document comes back punctuated even though its check digits are wrong.
    EXPECT_EQ(r.documento, QStringLiteral("11.222.333/0001-82"));
    // The term 1 and today's date were already put on the page and stay there.
    EXPECT_TRUE(r.prazoPadrao);
    EXPECT_EQ(r.descricaoPrazo, QStringLiteral("A VISTA"));
    // The default term also reaches the session, not just the result. A second attempt with a
    // corrected document therefore starts with term 1 already chosen.
    EXPECT_EQ(dm.estado.CodigoPrazo, 1);
    EXPECT_TRUE(r.entregaPadrao);
    EXPECT_EQ(r.entrega, kHoje);
    // Defaults were applied to page and session, yet no header row may exist after a refusal.
    EXPECT_EQ(Conta(QStringLiteral("conta")), 0);
}

// ---------------------------------------------------------------- insert

TEST_F(CabecalhoTest, NovoPedidoSemPrazoNemEntregaTomaPrazo1EHoje)
{
    // No term is put in the session and no delivery date on the page, which is what makes the
    // confirmation choose term 1 and today. Representative 7 and carrier 3 are set here to be
    // found again in the row as guia and cod_transp.
    dm.estado.CodigoCliente = kAlfa;
    dm.estado.CodigoRepresentante = 7;
    dm.estado.CodigoTransportadora = 3;
    PaginaCabecalho p = PaginaNova(QStringLiteral("11222333000181"));
    // The combo position is zero based and the stored code is one higher, so index 2 is written as
    // forma_pagto 3, which is checked further down in both the row and the session.
    p.indiceFormaPagto = 2; // Cartão

    const ResultadoCabecalho r = ConfirmaCabecalho(dm, p);

    ASSERT_TRUE(r.gravado) << r.mensagem.toStdString();
    EXPECT_TRUE(r.inserido);
    // Set when the header is inserted. The update test expects false for the same field, so the
    // caller can tell from it whether the customer search should be emptied.
    EXPECT_TRUE(r.limpaBusca);
    // The page held the document as bare digits. It comes back punctuated, in the form kept in the
    // customer table, and the same text is used for the header caption.
    EXPECT_EQ(r.documento, kCnpjAlfa);
    EXPECT_EQ(r.cabecalhoDocumento, kCnpjAlfa);
    EXPECT_EQ(r.cabecalhoNome, QStringLiteral("ALFA CONFECCOES"));
    // Reads the row back with plain SQL instead of CarregaCabecalho, so that an error made in the
    // same way by writing and loading cannot hide itself.
    Query q(dm.db,
        QStringLiteral("select data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia, frete,"
                       " cod_dig, cod_vend, cod_transp, forma_pagto, imei, tipo, desconto, valor_frete,"
                       " pedido_id from conta"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("data")).toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(q.value(QStringLiteral("data_entr")).toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(q.value(QStringLiteral("cod_cli")).toInt(), kAlfa);
    // An empty observation is stored as null and not as an empty string. The same holds for
    // pedido_id, which stays null on a fresh header.
    EXPECT_TRUE(q.value(QStringLiteral("obs_ped")).isNull());
    EXPECT_EQ(q.value(QStringLiteral("cod_prazo")).toInt(), 1);
    EXPECT_EQ(q.value(QStringLiteral("opcao_preco")).toString(), QStringLiteral("V"));
    EXPECT_EQ(q.value(QStringLiteral("guia")).toInt(), 7);
    EXPECT_EQ(q.value(QStringLiteral("frete")).toInt(), 9);
    // The typist and the seller come from two separate session fields, the logged user and the
    // attendant. The different numbers 21 and 31 would reveal a swap.
    EXPECT_EQ(q.value(QStringLiteral("cod_dig")).toInt(), 21);
    EXPECT_EQ(q.value(QStringLiteral("cod_vend")).toInt(), 31);
    EXPECT_EQ(q.value(QStringLiteral("cod_transp")).toInt(), 3);
    EXPECT_EQ(q.value(QStringLiteral("forma_pagto")).toInt(), 3);
    EXPECT_EQ(q.value(QStringLiteral("imei")).toString(), QStringLiteral("1A2B3C4D"));
    EXPECT_TRUE(q.value(QStringLiteral("tipo")).isNull()) << "edição N: tipo fica nulo até o fechamento";
    EXPECT_EQ(q.value(QStringLiteral("desconto")).toDouble(), 0.0);
    EXPECT_EQ(q.value(QStringLiteral("valor_frete")).toDouble(), 0.0);
    EXPECT_TRUE(q.value(QStringLiteral("pedido_id")).isNull());
    // The confirmation also copies the chosen codes into the session. Freight and payment form
    // were given on the page as list positions, and here they are already the stored codes 9 and
    // 3.
    EXPECT_EQ(dm.estado.CodigoFrete, 9);
    EXPECT_EQ(dm.estado.CodigoFormaPagto, 3);
    EXPECT_EQ(dm.estado.Juros, 0.0) << "prazo 1 sem juros";
}

// The same customer and page are confirmed under different editions and kinds of login, and the
// columns that depend on them are compared: typist, seller, order type, representative and price
// option.
TEST_F(CabecalhoTest, ValoresGravadosPorEdicaoETipoDeUsuario)
{
    struct Caso {
        const char* nome;
        QChar edicao;
        // A 0 is an ordinary user and a 1 a representative. For a representative the logged user's
        // id is also the value expected in guia.
        int tipoUsuario;
        // A value of -1 stands for nobody logged in and must reach the columns as null, not as the
        // number -1.
        int usuario, atendente;
        // An empty QVariant in these columns means that the database column is expected to be
        // null.
        QVariant codDig, codVend, tipo;
    };
    const QVector<Caso> casos {
        { "usuário em N -> digitador e vendedor do login, tipo nulo", u'N', 0, 21, 31, 21, 31, QVariant() },
        { "usuário sem login -> digitador e vendedor nulos", u'N', 0, -1, -1, QVariant(), QVariant(),
            QVariant() },
        { "usuário em S -> tipo P", u'S', 0, 21, 31, 21, 31, QStringLiteral("P") },
        { "representante em N -> nulos", u'N', 1, 8, 31, QVariant(), QVariant(), QVariant() },
        { "representante em S -> nulos, tipo P", u'S', 1, 8, 31, QVariant(), QVariant(),
            QStringLiteral("P") },
        { "representante em F -> o representante nos dois", u'F', 1, 8, 31, 8, 8, QStringLiteral("P") },
    };
    // For a representative, 8 is the login and 31 the attendant. Edition F writes 8 into both
    // cod_dig and cod_vend, while N and S leave both null, so 31 must not appear in any of the
    // representative cases.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from conta");
        dm.BASE_DADOS = c.edicao;
        dm.estado.tipo_usuario = c.tipoUsuario;
        dm.estado.UsuarioLogin = c.usuario;
        dm.estado.AtendenteLogin = c.atendente;
        // The position of this call matters. It has to follow the edition and login fields,
        // because it works out the representative and the price type from them. It has to come
        // before the customer is set, because it resets CodigoCliente to -1 and the confirmation
        // would then be refused for lack of a customer.
        const CabecalhoLimpo limpo = LimpaCabecalho(dm);
        dm.estado.CodigoCliente = kBeta;
        PaginaCabecalho p = PaginaNova(kCpfBeta, QStringLiteral("BETA MODAS"));
        // Index 0 is the first payment form. Edition F refuses a header without one, so leaving it
        // unset would stop the last case before anything is written.
        p.indiceFormaPagto = 0;
        // The price type is taken from the cleared header instead of being fixed, as a page would
        // do. That leads to V in edition N and to A in S and F, where the cleared header
        // preselects wholesale.
        p.atacado = limpo.atacado;
        p.varejo = !limpo.atacado;

        const ResultadoCabecalho r = ConfirmaCabecalho(dm, p);

        ASSERT_TRUE(r.gravado) << r.mensagem.toStdString();
        EXPECT_EQ(Valor(QStringLiteral("select cod_dig from conta")), c.codDig);
        EXPECT_EQ(Valor(QStringLiteral("select cod_vend from conta")), c.codVend);
        EXPECT_EQ(Valor(QStringLiteral("select tipo from conta")), c.tipo);
        // LimpaCabecalho leaves the representative at -1 for an ordinary user, which is stored as
        // null. For a representative it puts in the login id, so guia must be 8.
        const QVariant guia = Valor(QStringLiteral("select guia from conta"));
        if (c.tipoUsuario == 1) {
            EXPECT_EQ(guia.toInt(), c.usuario) << "o representante é o do login";
        } else {
            EXPECT_TRUE(guia.isNull());
        }
        EXPECT_EQ(Valor(QStringLiteral("select opcao_preco from conta")).toString(),
            c.edicao == u'N' ? QStringLiteral("V") : QStringLiteral("A"));
    }
}

// Clearing resets the session as well as giving the page its starting values. Customer, term and
// carrier are filled beforehand so that the -1 found afterwards can only come from the call.
TEST_F(CabecalhoTest, LimpaCabecalhoDeRepresentanteFixaOProprio)
{
    dm.estado.tipo_usuario = 1;
    dm.estado.UsuarioLogin = 8;
    dm.estado.AtendenteNome = QStringLiteral("MARIA REPRESENTANTE");
    dm.estado.CodigoCliente = kAlfa;
    dm.estado.CodigoPrazo = 2;
    dm.estado.CodigoTransportadora = 3;
    CabecalhoLimpo c = LimpaCabecalho(dm);
    EXPECT_TRUE(c.representanteFixo);
    EXPECT_EQ(c.nomeRepresentante, QStringLiteral("MARIA REPRESENTANTE"));
    // The representative box is not emptied for this kind of user: it takes the login id 8, and
    // the displayed name comes from the attendant's name.
    EXPECT_EQ(dm.estado.CodigoRepresentante, 8);
    EXPECT_EQ(dm.estado.CodigoCliente, -1);
    EXPECT_EQ(dm.estado.CodigoPrazo, -1);
    EXPECT_EQ(dm.estado.CodigoTransportadora, -1);
    EXPECT_EQ(c.entrega, kHoje);
    EXPECT_TRUE(c.tipoPrecoVisivel);
    EXPECT_FALSE(c.atacado);

    // The session still holds representative 8 from the first half. Finding -1 after the second
    // call shows that an ordinary user does not inherit the previous choice.
    dm.estado.tipo_usuario = 0;
    dm.BASE_DADOS = QLatin1Char('F');
    c = LimpaCabecalho(dm);
    EXPECT_FALSE(c.representanteFixo);
    EXPECT_EQ(dm.estado.CodigoRepresentante, -1);
    EXPECT_FALSE(c.tipoPrecoVisivel) << "S e F escondem o tipo de preço";
    EXPECT_TRUE(c.atacado);
}

// ---------------------------------------------------------------- update

TEST_F(CabecalhoTest, AtualizacaoSemNomeNemTipoDePrecoGravaMesmoAssim)
{
    // The row is given values unlike those the confirmation will write, such as customer 4, price
    // A and term 2. Each column then shows whether it was overwritten or left alone.
    Executa("insert into conta (data, data_entr, cod_cli, opcao_preco, cod_prazo, desconto, valor_frete, "
            "tipo, imei)"
            " values ('2024-01-02', '2024-01-20', 4, 'A', 2, 10, 5, 'P', 'OUTRO')");
    dm.estado.CodigoCliente = kAlfa;
    // On an insert a missing term becomes 1. On an update it is written as null, replacing the 2
    // that was stored, so the user can remove a term from an existing header.
    dm.estado.CodigoPrazo = -1;
    // A bare page instead of PaginaNova: it has neither a name nor a price type, and each of these
    // would be refused on a new order. The delivery date is the one field filled in.
    PaginaCabecalho p;
    p.entrega = QDate(2024, 4, 1);

    const ResultadoCabecalho r = ConfirmaCabecalho(dm, p);

    ASSERT_TRUE(r.gravado) << r.mensagem.toStdString();
    EXPECT_FALSE(r.inserido);
    EXPECT_FALSE(r.limpaBusca);
    EXPECT_FALSE(r.prazoPadrao) << "a atualização não toma o prazo 1";
    EXPECT_EQ(Conta(QStringLiteral("conta")), 1);
    Query q(dm.db,
        QStringLiteral("select data, data_entr, cod_cli, opcao_preco, cod_prazo, frete, forma_pagto,"
                       " desconto, valor_frete, tipo, imei from conta"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-15"))
        << "data passa ao dia da última confirmação";
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2024-04-01"));
    // An update may change the customer of the order: the stored 4 becomes the customer chosen in
    // the session.
    EXPECT_EQ(q.value(2).toInt(), kAlfa);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("V")) << "nenhum tipo marcado grava V";
    EXPECT_TRUE(q.value(4).isNull());
    EXPECT_TRUE(q.value(5).isNull()) << "nenhum frete escolhido";
    EXPECT_EQ(q.value(6).toInt(), 0) << "nenhuma forma grava 0";
    // Columns the header does not own stay as they were.
    EXPECT_EQ(q.value(7).toDouble(), 10.0);
    EXPECT_EQ(q.value(8).toDouble(), 5.0);
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("P"));
    EXPECT_EQ(q.value(10).toString(), QStringLiteral("OUTRO"));
}

// The same page is confirmed twice. The first call inserts and the second finds the row and
// updates it, and the two paths prepare the observation differently.
TEST_F(CabecalhoTest, ObservacaoComPercentualEApostrofo)
{
    // The two spaces at each end, the percent sign and the apostrophe each take part in one of the
    // rules. The accented capital must come through the upper-casing unchanged.
    const QString obs = QStringLiteral("  entregar 50% na d'ÁGUA  ");
    dm.estado.CodigoCliente = kAlfa;
    PaginaCabecalho p = PaginaNova();
    p.observacao = obs;
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_EQ(Valor(QStringLiteral("select obs_ped from conta")).toString(),
        QStringLiteral("  ENTREGAR 50% NA D\"ÁGUA  "))
        << "inclusão: maiúsculas e aspas duplas, nada mais";

    // The conta row from the first confirmation makes this one an update. The sign "%" turns into
    // " perc." with its leading space, so "50%" reads "50 PERC.", and the outer spaces kept by the
    // insert are now trimmed.
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_EQ(Valor(QStringLiteral("select obs_ped from conta")).toString(),
        QStringLiteral("ENTREGAR 50 PERC. NA D\"ÁGUA"))
        << "atualização: % vira PERC., aspas duplas, aparado";
}

TEST_F(CabecalhoTest, ObservacaoDaAtualizacaoCortadaEm500EVaziaViraNulo)
{
    // Cut after "%" grows into " perc.", then trimmed: the cut may leave a space at the end.
    EXPECT_EQ(PreparaObsAtualizacao(QString(490, u'a') + QStringLiteral("%%%")),
        QString(490, u'A') + QStringLiteral(" PERC. PER"));
    // The 499 letters plus " perc." make 505 characters. The cut at 500 keeps the letters and one
    // space, and trimming removes that space, which leaves 499. In the case above, 490 plus three
    // times 6 makes 508, and the ten characters kept after the letters are " PERC. PER".
    EXPECT_EQ(PreparaObsAtualizacao(QString(499, u'a') + QStringLiteral("%")), QString(499, u'A'));
    // The insert path has no length limit: 600 characters go in and 600 come out.
    EXPECT_EQ(PreparaObsInclusao(QString(600, u'x')).size(), 600);

    Executa("insert into conta (data, cod_cli, obs_ped) values ('2024-01-02', 1, 'ANTIGA')");
    dm.estado.CodigoCliente = kAlfa;
    PaginaCabecalho p = PaginaNova();
    // Spaces alone become an empty text after trimming, and the update stores that as null. The
    // old text 'ANTIGA' must not survive, or the user could never erase an observation.
    p.observacao = QStringLiteral("    ");
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_TRUE(Valor(QStringLiteral("select obs_ped from conta")).isNull());
}

// ---------------------------------------------------------------- load

TEST_F(CabecalhoTest, FreteSemFreteIdaEVolta)
{
    dm.estado.CodigoCliente = kAlfa;
    dm.estado.CodigoPrazo = 2;
    PaginaCabecalho p = PaginaNova();
    p.indiceFrete = kIndiceSemFrete;
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_EQ(Valor(QStringLiteral("select frete from conta")).toInt(), 9);

    // Wipes the freight code that the confirmation left in the session, so that the 9 checked at
    // the end must have been put there by the load.
    dm.estado.CodigoFrete = -1;
    CabecalhoCarregado c;
    QString erro;
    ASSERT_TRUE(CarregaCabecalho(dm, &c, &erro)) << erro.toStdString();
    EXPECT_EQ(c.codigoFrete, 9);
    // The load turns the stored code 9 back into the list position. Using the code itself as a
    // position would select the wrong entry or none.
    EXPECT_EQ(c.indiceFrete, kIndiceSemFrete);
    EXPECT_EQ(TiposFrete().at(c.indiceFrete), QStringLiteral("9 - Sem frete"));
    EXPECT_EQ(dm.estado.CodigoFrete, 9);
}

// Every lookup of the load is exercised at once: the row holds codes, and the result must hold
// names from the customer, representative, carrier and term tables. The session is filled from the
// same row.
TEST_F(CabecalhoTest, CarregaCabecalhoLeNomesEJuros)
{
    Executa("insert into conta (data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia, frete, "
            "cod_transp,"
            " forma_pagto) values ('2024-03-10', '2024-03-30', 1, 'OBS', 2, 'A', 7, 2, 3, 10)");
    CabecalhoCarregado c;
    QString erro;
    ASSERT_TRUE(CarregaCabecalho(dm, &c, &erro)) << erro.toStdString();
    EXPECT_TRUE(c.existe);
    EXPECT_EQ(c.codigoCliente, kAlfa);
    EXPECT_EQ(c.documento, kCnpjAlfa);
    EXPECT_EQ(c.nome, QStringLiteral("ALFA CONFECCOES"));
    EXPECT_EQ(c.nomeRepresentante, QStringLiteral("JOAO REPRESENTANTE"));
    EXPECT_EQ(c.nomeTransportadora, QStringLiteral("TRANSLOG"));
    EXPECT_EQ(c.descricaoPrazo, QStringLiteral("30/60 DIAS"));
    EXPECT_EQ(c.entrega, QDate(2024, 3, 30));
    EXPECT_EQ(c.observacao, QStringLiteral("OBS"));
    // The reverse of the rule used when writing: stored code 10 is position 9, which is "Pix" in
    // the list of edition N.
    EXPECT_EQ(c.indiceFormaPagto, 9);
    EXPECT_EQ(FormasPagamento(u'N').at(c.indiceFormaPagto), QStringLiteral("Pix"));
    EXPECT_EQ(c.indiceFrete, 2);
    EXPECT_TRUE(c.atacado);
    EXPECT_DOUBLE_EQ(c.juros, 2.5);
    // The interest of term 2 must arrive both in the result and in the session, because the
    // catalogue works out its prices from the session's value.
    EXPECT_DOUBLE_EQ(dm.estado.Juros, 2.5);
    EXPECT_EQ(dm.estado.CodigoRepresentante, 7);
    EXPECT_EQ(dm.estado.CodigoTransportadora, 3);
    EXPECT_EQ(dm.estado.CodigoPrazo, 2);
    EXPECT_EQ(dm.estado.CodigoFormaPagto, 10);
    EXPECT_EQ(dm.estado.OpcaoPreco, QStringLiteral("A"));
}

TEST_F(CabecalhoTest, JurosDePrazoAusenteOuNuloContaComoZero)
{
    struct Caso {
        const char* nome;
        // Kept as SQL text and pasted into the insert, so that the word null can be used as well
        // as a number.
        QString codPrazo;
        // A code missing from the term table is still returned as it is, here 99; what counts as
        // zero is its interest. A null code in the row becomes -1.
        int codigoEsperado;
    };
    const QVector<Caso> casos {
        { "prazo com juros nulo -> 0", QStringLiteral("4"), 4 },
        { "prazo que não existe mais -> 0", QStringLiteral("99"), 99 },
        { "pedido sem prazo -> nenhum prazo e 0", QStringLiteral("null"), -1 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Executa("delete from conta");
        Executa(QStringLiteral(
            "insert into conta (data, cod_cli, cod_prazo, guia, cod_transp, frete, opcao_preco)"
            " values ('2024-03-10', 4, %1, null, null, null, null)")
                    .arg(c.codPrazo));
        // A leftover interest that is not zero. If the load skipped the field when it found no
        // rate, the 7 would stay and the prices of this order would be raised by another order's
        // term.
        dm.estado.Juros = 7.0;
        CabecalhoCarregado cab;
        QString erro;
        ASSERT_TRUE(CarregaCabecalho(dm, &cab, &erro)) << erro.toStdString();
        EXPECT_EQ(cab.codigoPrazo, c.codigoEsperado);
        EXPECT_EQ(dm.estado.Juros, 0.0);
        // Null codes in the row become -1, the mark for "nothing chosen". Zero would not do for
        // the freight, whose code 0 has its own place in the list.
        EXPECT_EQ(cab.codigoRepresentante, -1);
        EXPECT_EQ(cab.codigoTransportadora, -1);
        EXPECT_EQ(cab.codigoFrete, -1);
        EXPECT_EQ(cab.indiceFrete, -1);
        EXPECT_FALSE(cab.atacado) << "opção nula mostra Varejo";
    }

    // The confirmation reads the chosen term's interest the same way.
    Executa("delete from conta");
    dm.estado.CodigoCliente = kAlfa;
    dm.estado.CodigoPrazo = 2;
    PaginaCabecalho p = PaginaNova();
    p.prazo = QStringLiteral("30/60 DIAS");
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_DOUBLE_EQ(dm.estado.Juros, 2.5);
    // The page still shows the text of the old term while the session has code 4, whose interest
    // is null. The rate must follow the code, so Juros falls from 2.5 to 0.
    dm.estado.CodigoPrazo = 4;
    ASSERT_TRUE(ConfirmaCabecalho(dm, p).gravado);
    EXPECT_EQ(dm.estado.Juros, 0.0);
}

// With no conta row the load still returns true and reports the absence through existe. The
// customer 42 in the session must remain, so a caller has to check existe before using the other
// fields.
TEST_F(CabecalhoTest, CarregaSemPedidoNaoMexeNaSessao)
{
    dm.estado.CodigoCliente = 42;
    CabecalhoCarregado c;
    QString erro;
    ASSERT_TRUE(CarregaCabecalho(dm, &c, &erro));
    EXPECT_FALSE(c.existe);
    EXPECT_EQ(dm.estado.CodigoCliente, 42);
}

// ---------------------------------------------------------------- customer search

TEST_F(CabecalhoTest, GetClienteFiltraPorNomeDocumentoUfECidade)
{
    // The three filters are passed on their own and combined, and an empty string switches a
    // filter off.
    struct Caso {
        const char* nome;
        QString valor, uf, cidade;
        QStringList esperado;
    };
    // A document matches only as a whole and with its punctuation, since the search compares it
    // with the stored text. The bare digits of a registered CPF find nothing. The quote case
    // expects an empty list and no error, because the typed text must not end the SQL string.
    const QVector<Caso> casos {
        { "texto vazio -> todos menos o de asteriscos, por nome", QString(), QString(), QString(),
            { QStringLiteral("ALFA CONFECCOES"), QStringLiteral("BETA MODAS"),
                QStringLiteral("BLOQUEADA COM MOTIVO"), QStringLiteral("BLOQUEADA SEM MOTIVO"),
                QStringLiteral("CONSUMIDOR") } },
        { "parte do nome -> os que contêm", QStringLiteral("MOTIVO"), QString(), QString(),
            { QStringLiteral("BLOQUEADA COM MOTIVO"), QStringLiteral("BLOQUEADA SEM MOTIVO") } },
        { "documento exato com pontuação -> o cliente", kCpfBeta, QString(), QString(),
            { QStringLiteral("BETA MODAS") } },
        { "documento sem pontuação -> nada", QStringLiteral("52998224725"), QString(), QString(), {} },
        { "UF -> só daquela UF", QString(), QStringLiteral("PR"), QString(),
            { QStringLiteral("BETA MODAS"), QStringLiteral("BLOQUEADA SEM MOTIVO") } },
        { "UF e cidade -> os dois filtros", QString(), QStringLiteral("SP"), QStringLiteral("CAMPINAS"),
            { QStringLiteral("BLOQUEADA COM MOTIVO") } },
        { "aspa no texto -> procurada literalmente", QStringLiteral("D'AGUA"), QString(), QString(), {} },
        { "asteriscos -> o marcador nunca aparece", QStringLiteral("*****"), QString(), QString(), {} },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MemTable t;
        QString erro;
        ASSERT_TRUE(GetCliente(dm, c.valor, c.uf, c.cidade, &t, &erro)) << erro.toStdString();
        EXPECT_EQ(Nomes(t), c.esperado);
    }
}

TEST_F(CabecalhoTest, GetClienteDevolveAsColunasDaPesquisaNoMaximo50)
{
    // Sixty matching customers, more than the limit. The number is padded to two digits so that
    // alphabetical and numerical order agree and the first row is certain to be "ZETA 00".
    for (int i = 0; i < 60; ++i)
        Executa(QStringLiteral("insert into clientes (nome, cidade, uf, func_cadastro, mala_direta)"
                               " values ('ZETA %1', 'X', 'MG', 1, 'N')")
                    .arg(i, 2, 10, QLatin1Char('0')));
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetCliente(dm, QStringLiteral("ZETA"), QString(), QString(), &t, &erro));
    EXPECT_EQ(t.linhas(), 50);
    EXPECT_EQ(t.texto(0, QStringLiteral("nome")), QStringLiteral("ZETA 00"));

    // The same table is reused after holding fifty rows. The single row expected shows that a new
    // search replaces the old contents instead of adding to them.
    ASSERT_TRUE(GetCliente(dm, kCnpjAlfa, QString(), QString(), &t, &erro));
    ASSERT_EQ(t.linhas(), 1);
    // Names and order of the columns are compared as one joined text, so an added, dropped or
    // moved column fails the test at once.
    QStringList colunas;
    for (const Campo& c : t.campos())
        colunas << c.nome;
    EXPECT_EQ(colunas.join(u','),
        QStringLiteral("cliente_id,codigo,nome,cnpj_cpf,guia,cod_transp,cod_prazo,forma,"
                       "opcao_preco,bloqueado,motivo,fantasia"));
    // The column codigo is a separate number from the customer id, and it is the id that goes into
    // the session and into conta.
    EXPECT_EQ(t.inteiro(0, QStringLiteral("codigo")), 100);
    EXPECT_EQ(t.texto(0, QStringLiteral("fantasia")), QStringLiteral("ALFA"));
    EXPECT_EQ(t.texto(0, QStringLiteral("bloqueado")), QStringLiteral("N"));
}

TEST_F(CabecalhoTest, GetClienteDoRepresentanteSoVeOsSeus)
{
    struct Caso {
        const char* nome;
        QChar edicao;
        int usuario, atendente;
        QStringList esperado;
    };
    // Both cases use the same two ids, so the edition alone decides the list: N filters by the
    // logged user 8, F by the attendant 7. The asterisk entry is left in here, unlike in
    // GetCliente, and sorts before the letters.
    const QVector<Caso> casos {
        { "edição N -> pelo usuário do login; o marcador aparece", u'N', 8, 7,
            { QStringLiteral("**************************************************"),
                QStringLiteral("BETA MODAS") } },
        { "edição F -> pelo atendente", u'F', 8, 7,
            { QStringLiteral("ALFA CONFECCOES"), QStringLiteral("BLOQUEADA COM MOTIVO"),
                QStringLiteral("BLOQUEADA SEM MOTIVO") } },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm.BASE_DADOS = c.edicao;
        dm.estado.UsuarioLogin = c.usuario;
        dm.estado.AtendenteLogin = c.atendente;
        MemTable t;
        QString erro;
        ASSERT_TRUE(GetClienteDoRepresentante(dm, QString(), QString(), QString(), &t, &erro))
            << erro.toStdString();
        EXPECT_EQ(Nomes(t), c.esperado);
    }
}

// ---------------------------------------------------------------- document box

TEST_F(CabecalhoTest, SaidaDoDocumentoAplicaOsPadroesDoCliente)
{
    // Starts without a payment form, so the code 3 found later must come from the customer's
    // defaults.
    dm.estado.CodigoFormaPagto = 0;
    ResultadoDocumento r;
    QString erro;
    ASSERT_TRUE(SaiDocumentoCliente(dm, QStringLiteral("11222333000181"), false, &r, &erro))
        << erro.toStdString();
    EXPECT_EQ(r.saida, SaidaDocumento::Encontrado);
    EXPECT_EQ(r.documento, kCnpjAlfa);
    EXPECT_EQ(r.padroes.nome, QStringLiteral("ALFA CONFECCOES"));
    EXPECT_EQ(r.padroes.nomeRepresentante, QStringLiteral("JOAO REPRESENTANTE"));
    EXPECT_EQ(r.padroes.nomeTransportadora, QStringLiteral("TRANSLOG"));
    EXPECT_EQ(r.padroes.descricaoPrazo, QStringLiteral("30/60 DIAS"));
    // The result carries the list position 2 for the page, while the session gets the code 3 for
    // the same payment form.
    EXPECT_EQ(r.padroes.indiceFormaPagto, 2);
    EXPECT_EQ(r.padroes.opcaoPreco, QStringLiteral("V"));
    EXPECT_EQ(dm.estado.CodigoCliente, kAlfa);
    EXPECT_EQ(dm.estado.CodigoRepresentante, 7);
    EXPECT_EQ(dm.estado.CodigoTransportadora, 3);
    EXPECT_EQ(dm.estado.CodigoPrazo, 2);
    EXPECT_EQ(dm.estado.CodigoFormaPagto, 3);

    // A customer without defaults clears them; a representative keeps his own box.
    dm.estado.tipo_usuario = 1;
    // The customer looked up next has no defaults, and his lookup must not empty this field for a
    // representative. For an ordinary user the first half showed it being replaced.
    dm.estado.CodigoRepresentante = 8;
    ASSERT_TRUE(SaiDocumentoCliente(dm, kCpfBeta, false, &r, &erro));
    EXPECT_EQ(r.saida, SaidaDocumento::Encontrado);
    EXPECT_FALSE(r.padroes.aplicaRepresentante);
    EXPECT_EQ(dm.estado.CodigoCliente, kBeta);
    EXPECT_EQ(dm.estado.CodigoRepresentante, 8);
    EXPECT_EQ(dm.estado.CodigoTransportadora, -1);
    // Term 2 was left by the previous customer. It has to be cleared, otherwise the new customer
    // would be given the terms of someone else.
    EXPECT_EQ(dm.estado.CodigoPrazo, -1);
    EXPECT_EQ(r.padroes.indiceFormaPagto, -1);
    EXPECT_TRUE(r.padroes.opcaoPreco.isEmpty());
}

TEST_F(CabecalhoTest, SaidaDoDocumentoSemClienteOuInvalido)
{
    struct Caso {
        const char* nome;
        QString documento;
        // Tells the lookup that a question about the document is still open. The document is then
        // not looked up at all, even though it belongs to a registered customer.
        bool pendente;
        SaidaDocumento saida;
        int codigoCliente;
    };
    // One of the documents found belongs to a blocked customer. The lookup accepts him, since
    // blocking is checked by the confirmation and not here.
    const QVector<Caso> casos {
        { "vazio -> nenhum cliente", QString(), false, SaidaDocumento::Limpo, -1 },
        { "pergunta pendente -> nenhum cliente, sem consulta", kCnpjAlfa, true, SaidaDocumento::Limpo, -1 },
        { "dígito errado -> pergunta, nenhum cliente", QStringLiteral("11222333000182"), false,
            SaidaDocumento::Invalido, -1 },
        { "CPF cadastrado digitado sem pontuação -> encontrado", QStringLiteral("11144477735"), false,
            SaidaDocumento::Encontrado, kBloqueadoMotivo },
        { "CPF válido sem cadastro -> nenhum cliente (nem o consumidor)", QStringLiteral("39053344705"),
            false, SaidaDocumento::NaoEncontrado, -1 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A customer and a term are in the session beforehand. An outcome without a customer must
        // take them out, or the order would silently go to the previously chosen one.
        dm.estado.CodigoCliente = kAlfa;
        dm.estado.CodigoPrazo = 2;
        ResultadoDocumento r;
        QString erro;
        ASSERT_TRUE(SaiDocumentoCliente(dm, c.documento, c.pendente, &r, &erro)) << erro.toStdString();
        EXPECT_EQ(r.saida, c.saida);
        EXPECT_EQ(dm.estado.CodigoCliente, c.codigoCliente);
        if (c.saida == SaidaDocumento::NaoEncontrado) {
            EXPECT_EQ(r.documento, QStringLiteral("390.533.447-05"));
            EXPECT_FALSE(r.aviso.isEmpty());
            EXPECT_EQ(dm.estado.CodigoPrazo, -1);
            // An existing header is then not moved to the walk-in customer.
            Executa("delete from conta");
            Executa("insert into conta (data, cod_cli) values ('2024-03-01', 1)");
            PaginaCabecalho p;
            // Continues with the session as the failed lookup left it. With the customer at -1 the
            // confirmation is refused, even as an update, and the row keeps customer 1.
            EXPECT_EQ(ConfirmaCabecalho(dm, p).mensagem,
                QStringLiteral("Cliente indefinido, selecione um cliente."));
            EXPECT_EQ(Valor(QStringLiteral("select cod_cli from conta")).toInt(), kAlfa);
        }
    }
}

// A registered customer is taken over by id, without passing through the document box. The call
// must fill both the defaults for the page and the customer in the session, or the confirmation
// that follows would be refused.
TEST_F(CabecalhoTest, ClienteRecemCadastradoJaPodeSerConfirmado)
{
    Executa(
        "insert into clientes (cliente_id, nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta, status,"
        " cod_prazo, opcao_preco) values (40, 'GAMA NOVA', '390.533.447-05', 'X', 'SP', 21, 'N', 'I', 2, "
        "'A')");
    PadroesCliente p;
    QString erro;
    ASSERT_TRUE(TomaClienteRegistrado(dm, 40, &p, &erro)) << erro.toStdString();
    EXPECT_EQ(dm.estado.CodigoCliente, 40);
    EXPECT_EQ(p.descricaoPrazo, QStringLiteral("30/60 DIAS"));
    EXPECT_EQ(p.opcaoPreco, QStringLiteral("A"));
    PaginaCabecalho pagina = PaginaNova(p.documento, p.nome);
    EXPECT_TRUE(ConfirmaCabecalho(dm, pagina).gravado);
    EXPECT_EQ(Valor(QStringLiteral("select cod_cli from conta")).toInt(), 40);

    // For an unknown id the call returns false with a message. The session is checked afterwards,
    // because it must keep customer 40 and not be left half changed.
    EXPECT_FALSE(TomaClienteRegistrado(dm, 999, &p, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(dm.estado.CodigoCliente, 40) << "um id sem cadastro não troca o cliente";
}

// These functions depend on their arguments alone, so the test uses no fixture and opens no
// database.
TEST(CabecalhoListas, FormasDePagamentoEFretes)
{
    EXPECT_EQ(FormasPagamento(u'N').size(), 10);
    EXPECT_EQ(FormasPagamento(u'S').size(), 10);
    ASSERT_EQ(FormasPagamento(u'F').size(), 11);
    EXPECT_EQ(FormasPagamento(u'F').last(), QStringLiteral("Plano"));
    // Codes are the position plus one, so position 10 gives 11. The same sum turns "nothing
    // selected", -1, into 0, which is what an update stores when no form is chosen.
    EXPECT_EQ(CodigoFormaPagtoDoIndice(10), 11);
    EXPECT_EQ(CodigoFormaPagtoDoIndice(-1), 0);
    // Starts at -1 so that "nothing selected" is also carried through the conversion and back.
    // Code 5 is tried separately after the loop, since it belongs to no position.
    for (int i = -1; i <= 5; ++i)
        EXPECT_EQ(IndiceDoCodigoFrete(CodigoFreteDoIndice(i)), i) << i;
    EXPECT_EQ(IndiceDoCodigoFrete(5), -1);
    // An empty message means that the customer may be edited. Both -1, nobody chosen, and 0, the
    // walk-in customer, give a reason why not.
    EXPECT_EQ(MensagemAlterarCliente(-1), QStringLiteral("Escolha um cliente primeiro para ser alterado."));
    EXPECT_EQ(MensagemAlterarCliente(0), QStringLiteral("Cliente Consumidor não deve ser alterado."));
    EXPECT_TRUE(MensagemAlterarCliente(kAlfa).isEmpty());
}

} // namespace
} // namespace vendas::teste_cabecalho
