// Customer registration data work: required fields, the values as stored, insert versus update
// (status 'I' / 'U' for the next synchronisation), the already-registered check, and the pick-list
// queries.

#include "customers/CadastroCliente.h"

#include "common/Clock.h"
#include "customers/ConsultaCnpj.h"
#include "customers/ListasEscolha.h"
#include "order/OrderFixture.h"

namespace vendas::teste_pedido {

namespace {

// Saves, loads and looks up customers in the database that the BancoPedido fixture offers as
// dm.db, and checks the text helpers without one. Most save and validation cases start from one
// complete, valid form and change what they test, so a failure points at that change. After a save
// the row is read back as a single joined text and compared whole. The lookup and list tests
// insert their own rows first. The CNPJ tests use no network: replies are passed in as a status
// and a body, and the request is checked as text.
FormCliente FormCompleto()
{
    FormCliente f;
    f.documento = QStringLiteral("123.456.789-09");
    f.nome = QStringLiteral("MARIA D'ÁVILA");
    f.endereco = QStringLiteral("RUA DO CAMPO");
    f.numero = QStringLiteral("S/N");
    f.cidade = QStringLiteral("LONDRINA");
    f.uf = QStringLiteral("PR");
    f.celular = QStringLiteral("(43)99876-5432");
    f.cep = QStringLiteral("86010000");
    f.dataNasc = QStringLiteral("03/04/1990");
    return f;
}

// In SQL, || with a NULL gives NULL, so the columns these tests leave empty go through coalesce; a
// NULL in one of the others would blank the whole line and fail the comparison. The trade name is
// not wrapped, so a '-' in its place is the stored text itself.
QString Linha(Db& db, int id)
{
    return Escalar(db,
        QStringLiteral(
            "select nome || '|' || fantasia || '|' || numero || '|' || cep || '|' || data_nasc || '|'"
            " || status || '|' || func_cadastro || '|' || coalesce(guia, '-') || '|' || mala_direta"
            " || '|' || coalesce(simples_nacional, '-') || '|' || data_alt_reg || '|'"
            " || coalesce(data_cad, '-') from clientes where cliente_id = :id"),
        { { QStringLiteral("id"), id } })
        .toString();
}

} // namespace

struct CasoObrigatorio {
    const char* nome;
    // Pointer to member, which lets one test body blank a different field of the form for each
    // row.
    QString FormCliente::*campo;
    CampoCliente esperado;
    const char* mensagem;
};

class ObrigatoriosTeste : public ::testing::TestWithParam<CasoObrigatorio> { };

TEST_P(ObrigatoriosTeste, CampoVazioDaSuaMensagem)
{
    // Empty, and nothing but spaces (what would be stored is the trimmed text): the same answer.
    for (const QString& valor : { QString(), QStringLiteral("    ") }) {
        FormCliente f = FormCompleto();
        // The form is rebuilt on each pass and just this field changes, so the answer can only
        // come from it.
        f.*(GetParam().campo) = valor;
        const CampoFaltando c = CampoObrigatorioFaltando(f);
        EXPECT_EQ(c.campo, GetParam().esperado) << '"' << valor.toStdString() << '"';
        EXPECT_EQ(c.mensagem, QString::fromUtf8(GetParam().mensagem));
    }
}

// The last row blanks an optional field and expects Nenhum with an empty message, which shows that
// the check does not demand more than it should.
INSTANTIATE_TEST_SUITE_P(Cadastro, ObrigatoriosTeste,
    ::testing::Values(CasoObrigatorio { "nome", &FormCliente::nome, CampoCliente::Nome,
                          "Favor digitar o nome do cliente." },
        CasoObrigatorio { "documento", &FormCliente::documento, CampoCliente::Documento,
            "Favor digitar o CNPJ/CPF do cliente." },
        CasoObrigatorio {
            "endereco", &FormCliente::endereco, CampoCliente::Endereco, "Favor digitar o endereço." },
        CasoObrigatorio { "numero", &FormCliente::numero, CampoCliente::Numero,
            "Favor digitar o numero do endereço do cliente" },
        CasoObrigatorio {
            "cidade", &FormCliente::cidade, CampoCliente::Cidade, "Favor digitar o nome da cidade." },
        CasoObrigatorio { "uf", &FormCliente::uf, CampoCliente::UF, "Favor digitar o estado." },
        CasoObrigatorio {
            "celular", &FormCliente::celular, CampoCliente::Celular, "Favor digitar o celular do cliente." },
        CasoObrigatorio { "opcional_vazio", &FormCliente::bairro, CampoCliente::Nenhum, "" }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(CadastroValores, NumeroCepEDataComoGravados)
{
    // Leading digits are kept and the rest ignored: "120A" gives 120. Text that does not start
    // with a digit gives 0, so "S/N" and an empty field are stored alike.
    const struct {
        const char* numero;
        int esperado;
    } numeros[] = { { "S/N", 0 }, { "", 0 }, { "ABC", 0 }, { "120A", 120 }, { "999999999", 999999999 } };
    for (const auto& n : numeros)
        EXPECT_EQ(NumeroEndereco(QString::fromLatin1(n.numero)), n.esperado) << n.numero;
    // Eight bare digits get a hyphen after the fifth. A masked value and an incomplete one pass
    // through unchanged.
    EXPECT_EQ(CepGravado(QStringLiteral("86010000")), QStringLiteral("86010-000"));
    EXPECT_EQ(CepGravado(QStringLiteral("86010-000")), QStringLiteral("86010-000"));
    EXPECT_EQ(CepGravado(QStringLiteral("8601")), QStringLiteral("8601"));
    // A single quote becomes one double-quote character, which is why the saved names below read
    // D"ÁVILA and not D'ÁVILA.
    EXPECT_EQ(AspasSimplesEmDuplas(QStringLiteral("D'ÁVILA")), QStringLiteral("D\"ÁVILA"));
    bool ok = false;
    EXPECT_EQ(DataDoForm(QStringLiteral("03/04/1990"), &ok).toDate(), QDate(1990, 4, 3));
    EXPECT_TRUE(ok);
    // An empty date is allowed: the result holds no date, but ok stays true. Only text that names
    // no real day, such as 31 February, sets ok to false, so callers must look at ok and not just
    // at the result.
    EXPECT_FALSE(DataDoForm(QString(), &ok).isValid());
    EXPECT_TRUE(ok);
    DataDoForm(QStringLiteral("31/02/1990"), &ok);
    EXPECT_FALSE(ok);
}

TEST_F(BancoPedido, NovoClienteGravadoComStatusIEAlteracaoComStatusU)
{
    // With user type 0 the row is credited to UsuarioLogin, and guia stays null, shown as '-'
    // below.
    dm.estado.tipo_usuario = 0;
    dm.estado.UsuarioLogin = 21;
    // An id of -1 asks for an insert; the new id comes back in idCliente.
    const ResultadoGravacao novo = GravaCliente(dm, FormCompleto(), -1);
    ASSERT_TRUE(novo.ok) << novo.mensagem.toStdString();
    ASSERT_GT(novo.idCliente, 0);
    EXPECT_EQ(novo.nome, QStringLiteral("MARIA D\"ÁVILA"));
    EXPECT_EQ(novo.cpf, QStringLiteral("123.456.789-09"));
    // The stored row differs from the form in several places: "S/N" became 0, the CEP gained its
    // hyphen, the date is in ISO order, and the empty trade name was saved as '-'. Both record
    // dates are the same on an insert.
    EXPECT_EQ(Linha(dm.db, novo.idCliente),
        QStringLiteral("MARIA D\"ÁVILA|-|0|86010-000|1990-04-03|I|21|-|S|-|2024-05-02|2024-05-02"));

    // Edited by a representative in edition 'F' as a company under MEI, mailing off.
    FormCliente f;
    // The edit starts from the stored row, as a form opened for editing would, so fields left
    // alone are saved again from what was loaded.
    ASSERT_TRUE(CarregaCliente(dm.db, novo.idCliente, &f, nullptr));
    EXPECT_EQ(f.dataNasc, QStringLiteral("03/04/1990"));
    EXPECT_FALSE(f.pessoaJuridica);
    f.pessoaJuridica = true;
    f.documento = QStringLiteral("11.222.333/0001-81");
    f.mei = true;
    f.malaDireta = false;
    f.fantasia = QStringLiteral("  D'ÁVILA MODAS ");
    // In this setting AtendenteLogin, 31, is written both as the registering user and as guia,
    // replacing the 21 and the null of the first save.
    dm.BASE_DADOS = u'F';
    dm.estado.tipo_usuario = 1;
    dm.estado.AtendenteLogin = 31;
    // Moving the clock to June before the second save separates the two dates: the change date
    // must follow it, while the registration date must stay in May.
    Clock::setFixed(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    const ResultadoGravacao alt = GravaCliente(dm, f, novo.idCliente);
    ASSERT_TRUE(alt.ok) << alt.mensagem.toStdString();
    // An update returns -1 here and not the customer's id, so a caller that edits has to keep the
    // id it already had.
    EXPECT_EQ(alt.idCliente, -1);
    EXPECT_EQ(Linha(dm.db, novo.idCliente),
        QStringLiteral(
            "MARIA D\"ÁVILA|D\"ÁVILA MODAS|0|86010-000|1990-04-03|U|31|31|N|M|2024-06-01|2024-05-02"));
    // Still one row, so the second save changed the record in place and did not add another.
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("select count(*) from clientes")).toInt(), 1);
    ASSERT_TRUE(CarregaCliente(dm.db, novo.idCliente, &f, nullptr));
    EXPECT_TRUE(f.pessoaJuridica);
    EXPECT_TRUE(f.mei);
}

TEST_F(BancoPedido, DataInvalidaNaoGravaNada)
{
    FormCliente f = FormCompleto();
    // Right in shape but not a calendar date. It has to be refused before anything is written,
    // hence the count of zero below.
    f.dataNasc = QStringLiteral("99/99/9999");
    const ResultadoGravacao r = GravaCliente(dm, f, -1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensagem, QString::fromUtf8(kMsgDataInvalida));
    EXPECT_EQ(Escalar(dm.db, QStringLiteral("select count(*) from clientes")).toInt(), 0);
}

TEST_F(BancoPedido, DocumentoJaCadastradoSoQuandoEDeOutroCliente)
{
    // Each row sets up one question: ALFA owns a document and has a code, BETA merely has GAMA's
    // document inside its name, and GAMA is blocked with a reason.
    Sql(dm.db,
        QStringLiteral(
            "insert into clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro,"
            " mala_direta, bloqueado, motivo) values"
            " (1, 123, 'ALFA MODAS', '11.222.333/0001-81', 'X', 'SP', 1, 'S', 'N', null),"
            " (2, null, 'BETA 123.456.789-09 LTDA', '987.654.321-00', 'X', 'SP', 1, 'S', 'N', null),"
            " (3, 7, 'GAMA', '123.456.789-09', 'X', 'SP', 1, 'S', 'S', 'DEVE 3 DUPLICATAS')"));
    ClienteRegistrado c;
    QString erro;
    // The third argument is the document the customer being edited already has; it is empty when a
    // new customer is registered.
    ASSERT_TRUE(ProcuraDocumento(dm, QStringLiteral("11.222.333/0001-81"), QString(), &c, &erro));
    EXPECT_TRUE(c.registrado);
    EXPECT_EQ(c.clienteId, 1);
    // The code is padded to eight digits, so 123 shows as 00000123 and a customer without a code
    // shows eight zeros.
    EXPECT_EQ(
        MensagemJaCadastrado(c.codigo), QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nNo código 00000123."));
    EXPECT_EQ(
        MensagemJaCadastrado(QVariant()), QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nNo código 00000000."));
    // The customer being edited keeps its own document.
    ASSERT_TRUE(ProcuraDocumento(
        dm, QStringLiteral("11.222.333/0001-81"), QStringLiteral("11.222.333/0001-81"), &c, &erro));
    EXPECT_FALSE(c.registrado);
    // A name that contains the document is not the document's owner; the blocked owner is found.
    ASSERT_TRUE(ProcuraDocumento(dm, QStringLiteral("123.456.789-09"), QString(), &c, &erro));
    EXPECT_TRUE(c.registrado);
    EXPECT_EQ(c.clienteId, 3);
    EXPECT_TRUE(c.bloqueado);
    EXPECT_EQ(MensagemJaCadastradoBloqueado(c.nome, c.motivo),
        QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nGAMA\r\nCLIENTE BLOQUADO!\r\nMOTIVO: DEVE 3 DUPLICATAS"));
    // The result still holds GAMA from the previous lookup, so this also proves that a miss clears
    // the flag.
    ASSERT_TRUE(ProcuraDocumento(dm, QStringLiteral("529.982.247-25"), QString(), &c, &erro));
    EXPECT_FALSE(c.registrado);
    // The digits decide, as in the back office: the same document typed without its mask, or a
    // stored document without one, is the same customer.
    ASSERT_TRUE(ProcuraDocumento(dm, QStringLiteral("11222333000181"), QString(), &c, &erro));
    EXPECT_TRUE(c.registrado);
    EXPECT_EQ(c.clienteId, 1);
    // Inserted only now because the lookup above needs this document to be absent.
    Sql(dm.db,
        QStringLiteral("insert into clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro,"
                       " mala_direta) values (4, null, 'DELTA', '52998224725', 'X', 'SP', 1, 'S')"));
    ASSERT_TRUE(ProcuraDocumento(dm, QStringLiteral("529.982.247-25"), QString(), &c, &erro));
    EXPECT_TRUE(c.registrado);
    EXPECT_EQ(c.clienteId, 4);
    // The exemption for the customer's own document also goes by digits: the masked form typed
    // here matches the bare one it already has.
    ASSERT_TRUE(
        ProcuraDocumento(dm, QStringLiteral("529.982.247-25"), QStringLiteral("52998224725"), &c, &erro));
    EXPECT_FALSE(c.registrado) << "o próprio cliente em edição";
}

TEST_F(BancoPedido, ListasDeEscolha)
{
    // Row 2, a name made of asterisks, is the placeholder that the list must leave out. Row 3 is
    // blocked, yet has to stay listed with its flag.
    Sql(dm.db,
        QStringLiteral(
            "insert into guias (codigo, nome, cidade, uf, comissao, cpf, bloqueado, motivo) values"
            " (1, 'JOÃO REPRESENTAÇÕES', 'X', 'SP', 0, '111.111.111-11', 'N', null),"
            " (2, '**************************************************', 'X', 'SP', 0, null, null, null),"
            " (3, 'ANA VENDAS', 'X', 'SP', 0, '222.222.222-22', 'S', 'SUSPENSA')"));
    Sql(dm.db,
        QStringLiteral(
            "insert into transportadora (codigo, nome, cidade, uf, cnpj) values"
            " (1, 'TRANSLOG', 'X', 'SP', '11.222.333/0001-81'), (2, 'RÁPIDO SUL', 'X', 'SP', null)"));
    // Sixty terms, of which code 9 must be left out, give the 59 expected below.
    for (int i = 1; i <= 60; ++i)
        Sql(dm.db, QStringLiteral("insert into prazo (codigo, descricao, tipo) values (:c, :d, 0)"),
            { { QStringLiteral("c"), i },
                { QStringLiteral("d"), QStringLiteral("PRAZO %1").arg(i, 2, 10, QLatin1Char('0')) } });
    MemTable t;
    QString erro;
    ASSERT_TRUE(GetRepresentante(dm, QString(), QString(), QString(), &t, &erro)) << erro.toStdString();
    ASSERT_EQ(t.linhas(), 2); // the placeholder is never listed
    // ANA has code 3 and JOÃO code 1, so the rows do not come in code order.
    EXPECT_EQ(t.texto(0, QStringLiteral("nome")), QStringLiteral("ANA VENDAS"));
    EXPECT_EQ(t.texto(0, QStringLiteral("bloqueado")), QStringLiteral("S"));
    // The search ignores case and accents and accepts part of the name.
    ASSERT_TRUE(GetRepresentante(dm, QStringLiteral("joao repre"), QString(), QString(), &t, &erro));
    ASSERT_EQ(t.linhas(), 1);
    // The table's column is cpf, but the list returns it as cnpj_cpf, the name used to read it
    // here.
    EXPECT_EQ(t.texto(0, QStringLiteral("cnpj_cpf")), QStringLiteral("111.111.111-11"));

    // The same search argument takes a document as well as a name.
    ASSERT_TRUE(GetTransportadora(dm, QStringLiteral("11.222.333/0001-81"), QString(), QString(), &t, &erro));
    ASSERT_EQ(t.linhas(), 1);
    EXPECT_EQ(t.texto(0, QStringLiteral("nome")), QStringLiteral("TRANSLOG"));
    ASSERT_TRUE(GetTransportadora(dm, QStringLiteral("rapido"), QString(), QString(), &t, &erro));
    ASSERT_EQ(t.linhas(), 1);
    // Quotes and SQL in the search text are treated as text to look for: the call succeeds and
    // finds no rows.
    ASSERT_TRUE(GetTransportadora(
        dm, QStringLiteral("'; drop table transportadora; --"), QString(), QString(), &t, &erro));
    EXPECT_EQ(t.linhas(), 0);

    ASSERT_TRUE(GetPrazo(dm, QString(), &t, &erro));
    EXPECT_EQ(t.linhas(), 59); // no row limit, and never the term with code 9
    for (int i = 0; i < t.linhas(); ++i)
        EXPECT_NE(t.inteiro(i, QStringLiteral("codigo")), 9);
}

struct CasoResposta {
    const char* nome;
    int status;
    const char* corpo;
    // The beginning of the expected message, since the end can vary; an empty one means that no
    // message may appear.
    const char* mensagem;
    // How many fields must have been read from the reply.
    int campos;
};

class RespostaCnpjTeste : public ::testing::TestWithParam<CasoResposta> { };

TEST_P(RespostaCnpjTeste, LeituraDaResposta)
{
    const RespostaCnpj r = LeRespostaCnpj(GetParam().status, QByteArray(GetParam().corpo));
    const QString esperada = QString::fromUtf8(GetParam().mensagem);
    // The empty case needs its own check, because startsWith is true for an empty string whatever
    // the message says.
    if (esperada.isEmpty())
        EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    else
        EXPECT_TRUE(r.mensagem.startsWith(esperada)) << r.mensagem.toStdString();
    EXPECT_EQ(r.campos.size(), GetParam().campos);
}

// The entry in "result" is a string that itself contains JSON, so it is parsed a second time. The
// first row has five members but counts 3, because the number and the null are skipped and only
// the text ones are kept. An empty list, or an entry that is not an object, gives no fields and no
// message. With status 500 the message reports the status, not the body's error.
INSTANTIATE_TEST_SUITE_P(Cnpj, RespostaCnpjTeste,
    ::testing::Values(
        CasoResposta { "membros_de_texto", 200,
            R"({"result":["{\"Nome\":\"A\",\"UF\":\"PR\",\"Numero\":12,\"X\":\"y\",\"Bairro\":null}"]})", "",
            3 },
        CasoResposta { "lista_vazia", 200, R"({"result":[]})", "", 0 },
        CasoResposta { "primeiro_nao_e_objeto", 200, R"({"result":["[1,2]"]})", "", 0 },
        CasoResposta { "status_500", 500, R"({"error":"x"})", "Erro: Código de resposta HTTP 500", 0 },
        CasoResposta { "erro_da_api", 200, R"({"error":"CNPJ inválido"})", "Erro da API: CNPJ inválido", 0 },
        CasoResposta { "texto_que_nao_e_json", 200, "<html>", "Erro inesperado: ", 0 }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ConsultaCnpjPedido, EnderecoEAutorizacao)
{
    ServicoCnpj s;
    s.host = QStringLiteral("cnpj.exemplo");
    // The slash inside the document has to be sent as %2F; left as it is, it would split the last
    // part of the path in two.
    EXPECT_EQ(UrlConsultaCnpj(s, QStringLiteral("11.222.333/0001-81")),
        QStringLiteral(
            "http://cnpj.exemplo:212/datasnap/rest/TServerMethods1/pega_cnpj/11.222.333%2F0001-81"));
    // Basic authorisation joins user and password with a colon before Base64: 4 + 1 + 8 = 13 bytes
    // become 20 characters, two of them padding.
    EXPECT_EQ(AutorizacaoBasica(QStringLiteral("abcd"), QStringLiteral("12345678")),
        QByteArray("Basic YWJjZDoxMjM0NTY3OA=="));
}

} // namespace vendas::teste_pedido
