// The app's server access against the real stack: the data module set up from the stack's demo
// settings (the directory values enciphered), the directory read, and the gateway's reads and
// writes on the demo back office through the real middleware.

#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "remote/ConexaoCentral.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// A device of company 1, branch 1 with its own database, set up as the app sets itself up.
class PelaPilha : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Pilha::valor("MIDDLEWARE") != "sim")
            GTEST_SKIP() << "pilha sem middleware";
        QString erro;
        ASSERT_TRUE(dm.CarregaConfiguracao(&erro, Pilha::valor("CONFIG_APP"))) << erro.toStdString();
        servidor = dynamic_cast<ServidorMiddleware*>(dm.servidor.get());
        ASSERT_TRUE(servidor);
        ASSERT_TRUE(dm.Conecta(&erro, dir.filePath("vendas.db"))) << erro.toStdString();
        ASSERT_TRUE(dm.db.exec("update configuracoes set empresa = 1, filial = 1", &erro));
        ASSERT_TRUE(CarregaConfiguracoesLocal(dm, &erro)) << erro.toStdString();
    }
    // The directory read of the settings load for this company and branch.
    ResultadoCarga Le(int empresa, int filial = 1) { return ConsultaDiretorio(dm, empresa, filial); }
    QString Um(const QString& sql)
    {
        TabelaResultado t;
        QString msg;
        dm.OpenFB(&t, &msg, sql, 20000);
        EXPECT_EQ(msg, QString()) << sql.toStdString();
        return t.linhas.isEmpty() ? QString() : t.linhas.first().first().toString();
    }

    QTemporaryDir dir;
    TDMConta dm;
    ServidorMiddleware* servidor = nullptr;
};

TEST_F(PelaPilha, ConfiguracaoCifradaDaOsValoresDoDiretorioEOEnderecoDoBackOffice)
{
    EXPECT_EQ(servidor->BuscarDadosMySQL(dm), QString());
    EXPECT_EQ(dm.HostMy, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dm.PortMy, Pilha::valor("PORTA_MARIADB"));
    EXPECT_EQ(dm.BaseMy, QStringLiteral("central"));
    EXPECT_EQ(dm.UserMy, QStringLiteral("vendas_leitura"));
    EXPECT_FALSE(dm.PassMy.isEmpty());
    EXPECT_EQ(dm.IPMy, QStringLiteral("localhost"));

    const ResultadoCarga c = Le(1);
    EXPECT_FALSE(c.offline) << c.erroDiretorio.toStdString();
    EXPECT_EQ(c.nome, QStringLiteral("TALVORA CONFECÇÕES DEMO LTDA"));
    EXPECT_EQ(c.descricao, QStringLiteral("MATRIZ"));
    EXPECT_EQ(dm.HostFB, QStringLiteral("demo-embutido"));
    EXPECT_EQ(dm.BaseFB, Pilha::valor("DADOS") + "/n.fdb");
    EXPECT_EQ(dm.BASE_DADOS, u'N');
    EXPECT_EQ(dm.TimeOut, 6000);
    // The device and the photo host have the same address on loopback: the local photo address.
    EXPECT_EQ(dm.url_fotos, "http://127.0.0.1:" + Pilha::valor("PORTA_SITE") + "/fotos/n/");

    // The probe of the directory's host and port.
    EXPECT_TRUE(servidor->testa_porta(dm, dm.HostMy, dm.PortMy, dm.TimeOut));
}

TEST_F(PelaPilha, LeituraEscritaVaziaMensagensEAsBarrasEPorcentos)
{
    ASSERT_FALSE(Le(1).offline);
    EXPECT_EQ(Um("select nome from produtos where codigo = '10000'"),
        QStringLiteral("CAMISETA DEMONSTRAÇÃO RESERVA"));

    // "/" and "%" reach the database as written, inside and outside string literals.
    TabelaResultado t;
    QString msg;
    ASSERT_TRUE(dm.OpenFB(&t, &msg,
        "select cast('01/02/2024' as varchar(10)) as d, cast('100%' as varchar(4)) as p, 7/2 as q,"
        " (select count(*) from produtos where nome like 'CAMISETA%') as n from rdb$database",
        20000))
        << msg.toStdString();
    EXPECT_EQ(t.valor(0, "d").toString(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(t.valor(0, "p").toString(), QStringLiteral("100%"));
    EXPECT_EQ(t.valor(0, "q").toInt(), 3);
    EXPECT_GT(t.valor(0, "n").toInt(), 0);

    // An empty table: false and no message.
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select codigo from produtos where codigo = 'NAO-EXISTE'", 20000));
    EXPECT_EQ(msg, QString());
    EXPECT_EQ(t.colunas.size(), 1);

    // The database's own message.
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select * from tabela_que_nao_existe", 20000));
    EXPECT_TRUE(msg.contains("TABELA_QUE_NAO_EXISTE")) << msg.toStdString();

    // A write, read back, and a write refused by a trigger with its whole text.
    const QString prod
        = Um("select first 1 cod_prod from estoque_detalhado where quant >= 5 and cod_prod <> '10000'"
             " order by cod_prod");
    const QString cor = Um("select first 1 cor from estoque_detalhado where quant >= 5 and cod_prod = '"
        + prod + "' order by cor, tamanho");
    const QString tam = Um("select first 1 tamanho from estoque_detalhado where quant >= 5 and cod_prod = '"
        + prod + "' and cor = " + cor + " order by tamanho");
    const QString guid = "'{" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + "}'";
    const QString reserva = "UPDATE OR INSERT INTO RESERVA_ESTOQUE(GUID,COD_PROD,TAM,COR,DATA_HORA,QUANT,"
                            "ID_ITEM_CATALOGO) VALUES("
        + guid + ",'" + prod + "','" + tam + "'," + cor + ",'NOW',%1,1)";
    EXPECT_TRUE(dm.ExecFB(&msg, "Execute block as begin \r\n" + reserva.arg("1.000") + ";\r\nend", 5000))
        << msg.toStdString();
    EXPECT_EQ(Um("select count(*) from reserva_estoque where guid = " + guid), "1");
    EXPECT_FALSE(dm.ExecFB(&msg, reserva.arg("999999.000"), 5000));
    EXPECT_TRUE(msg.contains("PROC_NEGADO")) << msg.toStdString();
    EXPECT_TRUE(dm.ExecFB(&msg, "delete from reserva_estoque where guid = " + guid, 5000))
        << msg.toStdString();
    EXPECT_EQ(Um("select count(*) from reserva_estoque where guid = " + guid), "0");
}

TEST_F(PelaPilha, InstrucaoQuePassaDoTempoEFeitaQuatroVezesEDizTimeout)
{
    ASSERT_FALSE(Le(1).offline);
    std::vector<int> pausas;
    servidor->gateway.pausa = [&pausas](int ms) { pausas.push_back(ms); };
    const int antes = servidor->gateway.Requisicoes();
    TabelaResultado t;
    QString msg;
    // Far longer than the 300 ms the middleware allows it: cancelled on the database each time.
    EXPECT_FALSE(dm.OpenFB(&t, &msg,
        "select count(*) from rdb$relations a, rdb$relations b, rdb$relations c, rdb$relations d, "
        "rdb$relations e",
        300));
    EXPECT_EQ(msg, QStringLiteral("Tente novamente, Timeout de conexão."));
    EXPECT_EQ(servidor->gateway.Requisicoes() - antes, 4);
    EXPECT_EQ(pausas, (std::vector<int> { 600, 600, 600 }));
}

TEST_F(PelaPilha, RecusasDoMiddlewareChegamComoMensagem)
{
    ASSERT_FALSE(Le(1).offline);
    TabelaResultado t;
    QString msg;
    // Another installation's token secret: nothing runs, the middleware says why.
    GatewayMiddleware& g = servidor->gateway;
    g.DefineSegredos(QStringLiteral("outro-segredo"), dm.cfg.fraseCifra);
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select 1 from rdb$database", 4500));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Token da requisição inválido"))) << msg.toStdString();
    g.DefineSegredos(dm.cfg.segredoToken, dm.cfg.fraseCifra);

    // Wrong HTTP credentials and a wrong prefix: the status answers, worded for the user.
    g.DSRestConnection1.senha = QStringLiteral("senha-errada");
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select 1 from rdb$database", 4500));
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Acesso ao servidor recusado (HTTP 401)")))
        << msg.toStdString();
    g.DSRestConnection1.senha = dm.cfg.senhaMiddleware;
    g.DSRestConnection1.prefixo = QStringLiteral("outro_prefixo");
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select 1 from rdb$database", 4500));
    EXPECT_EQ(msg, QStringLiteral("Serviço não encontrado no servidor (HTTP 404)."));
    g.DSRestConnection1.prefixo = QStringLiteral("securit_y_11_2");

    // A back office the directory does not list is not opened.
    dm.HostFB = QStringLiteral("outro-host");
    EXPECT_FALSE(dm.OpenFB(&t, &msg, "select 1 from rdb$database", 4500));
    EXPECT_FALSE(msg.isEmpty());
}

} // namespace
} // namespace vendas::teste
