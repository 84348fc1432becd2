// The company-data lookup of the customer registration against the real vendor-site stand-in:
// the filled reply, the HTTP error status, the service's own error object, a wrong account and a
// service nobody answers.

#include "ServicosDocumentos.h"
#include "customers/ConsultaCnpj.h"
#include "support/HttpServidorTeste.h"

#include <gtest/gtest.h>

namespace vendas::teste {

namespace {

// Gives the settings of the test site with the right account. Each call returns a new object, so a
// test can spoil one field, such as senha, porta or host, without affecting the other tests.
ServicoCnpj Servico()
{
    ServicoCnpj s;
    s.host = QStringLiteral("127.0.0.1");
    s.porta = Servicos::portaSite();
    s.usuario = Servicos::usuarioCnpj();
    s.senha = Servicos::senhaCnpj();
    return s;
}

struct Caso {
    const char* nome;
    const char* cnpj;
    const char* senha; // null: the right one
    const char* mensagem; // prefix; "" for success
    // Exact number of entries in the reply's map; the cases that expect a message all expect 0.
    int campos;
};

class ConsultaCnpjSite : public ::testing::TestWithParam<Caso> { };

} // namespace

TEST_P(ConsultaCnpjSite, RespostaDoServico)
{
    const Caso& c = GetParam();
    ServicoCnpj s = Servico();
    if (c.senha)
        s.senha = QString::fromUtf8(c.senha);
    const RespostaCnpj r = ConsultaCnpj(s, QString::fromLatin1(c.cnpj));
    const QString esperada = QString::fromUtf8(c.mensagem);
    // Success needs its own branch: startsWith() is true for every text when the prefix is empty,
    // so an error message would pass as well.
    if (esperada.isEmpty())
        EXPECT_TRUE(r.mensagem.isEmpty()) << r.mensagem.toStdString();
    else
        EXPECT_TRUE(r.mensagem.startsWith(esperada)) << r.mensagem.toStdString();
    EXPECT_EQ(r.campos.size(), c.campos);
}

// The last argument turns nome into the test name, so nome may hold only letters, digits and
// underscores and must be unique. The first and fourth cases differ just in the final digits, 81
// against 99.
INSTANTIATE_TEST_SUITE_P(Cnpj, ConsultaCnpjSite,
    ::testing::Values(Caso { "empresa_completa", "55.666.777/0001-81", nullptr, "", 13 },
        Caso { "empresa_com_membros_faltando", "66.777.888/0001-81", nullptr, "", 5 },
        Caso { "empresa_desconhecida_500", "77.888.999/0001-81", nullptr, "Erro: Código de resposta HTTP 500",
            0 },
        Caso {
            "digitos_errados_erro_da_api", "55.666.777/0001-99", nullptr, "Erro da API: CNPJ inválido", 0 },
        Caso { "senha_errada_401", "55.666.777/0001-81", "outra", "Erro: Código de resposta HTTP 401", 0 }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(ConsultaCnpjSite, ValoresDaEmpresaEServicoForaDoAr)
{
    const RespostaCnpj r = ConsultaCnpj(Servico(), QStringLiteral("66.777.888/0001-81"));
    EXPECT_EQ(r.campos.value(QStringLiteral("Nome")), QStringLiteral("CONFECÇÕES JOÃO & FILHOS LTDA"));
    EXPECT_EQ(r.campos.value(QStringLiteral("Cidade")), QStringLiteral("SÃO JOÃO DEL REI"));
    // A member that the reply lacks has no entry at all; value() alone could not tell this from an
    // empty one.
    EXPECT_FALSE(r.campos.contains(QStringLiteral("Fantasia")));

    // A port nobody listens on: the connection is refused.
    PortaFechada fechada;
    ServicoCnpj s = Servico();
    s.porta = fechada.porta();
    const RespostaCnpj f = ConsultaCnpj(s, QStringLiteral("55.666.777/0001-81"));
    EXPECT_EQ(f.mensagem,
        QStringLiteral("Erro inesperado: Não foi possível conectar com o serviço de consulta de CNPJ: a "
                       "conexão foi recusada. Verifique se ele está ligado e se o endereço e a porta estão "
                       "corretos."));
    EXPECT_TRUE(f.campos.isEmpty());

    // porta is still the closed one, so this message in place of the refusal shows that an empty
    // host is reported ahead of a connection failure.
    s.host.clear();
    EXPECT_EQ(ConsultaCnpj(s, QStringLiteral("55.666.777/0001-81")).mensagem,
        QString::fromUtf8(kMsgCnpjNaoConfigurado));
}

} // namespace vendas::teste
