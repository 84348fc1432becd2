// The app's road through the stack's middleware, as the app will take it: the directory reads of
// provisioning and connection set-up, the login on the company's back office, an order header
// sent twice, and a reservation refused by the trigger with the fields the sync run reads.

#include "PilhaTeste.h"
#include "common/Ini.h"
#include "remote/CifraCredencial.h"
#include "remote/ProtocoloMiddleware.h"

#include <QDateTime>
#include <QUuid>
#include <gtest/gtest.h>
#include <httplib.h>

namespace vendas::teste {
namespace {

// A minimal client of the middleware built from the shared protocol code and the demo settings.
class Middleware {
public:
    Middleware()
    {
        QString erro;
        ok_ = Ini::Le(Pilha::valor("CONFIG_APP"), &ini_, &erro);
    }
    bool ok() const { return ok_ && Pilha::valor("MIDDLEWARE") == "sim"; }
    QString cfg(const char* secao, const char* chave) const { return ini_.valor(secao, chave); }
    // A value the app keeps enciphered in its settings (the directory's), deciphered.
    QString decifrado(const char* secao, const char* chave) const
    {
        QString v;
        EXPECT_TRUE(descriptografa(cfg(secao, chave), cfg("servidor", "frase_cifra"), &v)) << chave;
        return v;
    }

    // m_select with the directory values of the settings.
    bool mSelect(const QString& sql, TabelaResultado* t, QString* msg)
    {
        const QString frase = cfg("servidor", "frase_cifra");
        return chama(protocolo::Metodo::MSelect,
            { protocolo::prepara_sql(sql, cfg("servidor", "segredo_token")), "",
                criptografa("localhost", frase), criptografa(decifrado("diretorio", "base"), frase),
                criptografa(decifrado("diretorio", "usuario"), frase),
                criptografa(decifrado("diretorio", "senha"), frase), decifrado("diretorio", "porta"),
                "6000" },
            t, nullptr, msg);
    }
    // f_select2 / f_execute2 on a back office named by the directory.
    bool fb(bool select, const QString& sql, const QString& host, const QString& porta,
        const QString& arquivo, TabelaResultado* t, bool* executou, QString* msg)
    {
        const QString frase = cfg("servidor", "frase_cifra");
        return chama(select ? protocolo::Metodo::FSelect2 : protocolo::Metodo::FExecute2,
            { protocolo::prepara_sql(sql, cfg("servidor", "segredo_token")), criptografa(host, frase),
                criptografa(porta, frase), criptografa(arquivo, frase),
                criptografa(cfg("backoffice", "usuario"), frase),
                criptografa(cfg("backoffice", "senha"), frase), "", "20000" },
            t, executou, msg);
    }

private:
    bool chama(protocolo::Metodo m, const QStringList& args, TabelaResultado* t, bool* executou, QString* msg)
    {
        httplib::Client c("127.0.0.1", Pilha::valor("PORTA_MIDDLEWARE").toInt());
        c.set_read_timeout(60, 0);
        c.set_basic_auth(cfg("servidor", "usuario_middleware").toStdString(),
            cfg("servidor", "senha_middleware").toStdString());
        const QByteArray caminho = protocolo::MontaCaminho(cfg("servidor", "prefixo"), m, args);
        auto r = c.Get(caminho.toStdString());
        if (!r || r->status != 200) {
            *msg = QStringLiteral("HTTP %1").arg(r ? r->status : -1);
            return false;
        }
        QString erro;
        const QByteArray corpo = QByteArray::fromStdString(r->body);
        if (m == protocolo::Metodo::FExecute2) {
            bool ok = false;
            if (!protocolo::LeRespostaExecucao(corpo, msg, &ok, &erro)) {
                *msg = erro;
                return false;
            }
            if (executou)
                *executou = ok;
            return msg->isEmpty() && ok;
        }
        bool temTabela = false;
        if (!protocolo::LeRespostaTabela(corpo, msg, t, &temTabela, &erro)) {
            *msg = erro;
            return false;
        }
        return msg->isEmpty() && temTabela;
    }

    Ini ini_;
    bool ok_ = false;
};

class PeloMiddleware : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mw.ok())
            GTEST_SKIP() << "pilha sem middleware";
        // The directory row of company 1, branch 1, as the connection set-up reads it.
        TabelaResultado t;
        QString msg;
        ASSERT_TRUE(mw.mSelect(
            "select a.empresa, a.filial, a.descricao, a.ip, a.arquivo, a.porta, a.fiscal, a.ip_local, "
            "b.nome, e.path_fotos, e.path_fotos_local, a.fiscal from ips_filiais a inner join "
            "export_produtos_notas_filiais b on (b.empresa = a.empresa and b.filial = a.filial) "
            "inner join aluguel e on (e.codigo = a.empresa) where a.empresa = 1 and a.filial = 1",
            &t, &msg))
            << msg.toStdString();
        ASSERT_EQ(t.linhas.size(), 1);
        host = t.valor(0, "ip").toString();
        porta = t.valor(0, "porta").toString();
        arquivo = t.valor(0, "arquivo").toString();
        EXPECT_EQ(t.valor(0, "fiscal").toString(), "N");
        EXPECT_TRUE(t.valor(0, "path_fotos").toString().endsWith("/fotos/n/"));
    }
    QString um(const QString& sql)
    {
        TabelaResultado t;
        QString msg;
        EXPECT_TRUE(mw.fb(true, sql, host, porta, arquivo, &t, nullptr, &msg))
            << sql.toStdString() << msg.toStdString();
        return t.linhas.isEmpty() ? QString() : t.linhas.first().first().toString();
    }
    Middleware mw;
    QString host, porta, arquivo;
};

TEST_F(PeloMiddleware, ProvisionamentoELogin)
{
    TabelaResultado t;
    QString msg;
    ASSERT_TRUE(
        mw.mSelect("select * from export_produtos_notas_filiais where cnpj = '11.222.333/0001-81'", &t, &msg))
        << msg.toStdString();
    EXPECT_EQ(t.linhas.size(), 1);
    ASSERT_TRUE(mw.mSelect(
        "select * from export_produtos_notas_filiais where cnpj = '55.666.777/0001-81'", &t, &msg));
    EXPECT_EQ(t.linhas.size(), 2) << "Configurações solicitadas inválidas 1.";
    ASSERT_TRUE(mw.mSelect(
        "select * from ips_filiais where empresa = 6 and filial = 1 and ip is not null and ip <> ''", &t,
        &msg));
    EXPECT_EQ(t.linhas.size(), 2);
    EXPECT_EQ(um("select login from app_efetua_login('DEMO','DEMO123',0)"), "S");
    EXPECT_EQ(um("select vendedor_nome from app_efetua_login('DEMO','DEMO123',0)"),
        QStringLiteral("CARLOS ALBERTO VENDAS"));
    EXPECT_EQ(um("select login from app_efetua_login('DEMO','ERRADA',0)"), "N");
    // Accents of the WIN1252 database come back whole.
    EXPECT_EQ(um("select nome from guias where codigo = 1"), QStringLiteral("ANA PAULA REPRESENTAÇÕES"));
    // The directory is read-only for the app's account.
    EXPECT_FALSE(mw.mSelect("delete from aluguel", &t, &msg));
}

TEST_F(PeloMiddleware, CabecalhoReenviadoEReservaRecusada)
{
    const QString imei = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString salvo = QDateTime::currentDateTime().toString("dd.MM.yyyy hh:mm:ss");
    const QString hoje = QDate::currentDate().toString("dd.MM.yyyy");
    const QString bloco = "Execute block\r\nreturns (vnumero int)\r\n as begin \r\nselect numero from "
                          "app_pedido_insert_v2('"
        + hoje + "','10.00','" + hoje + "','5','','1','A','1','9','1','1','1','17','" + salvo + "','" + imei
        + "','1','0.000000000','0.00','Talvora Vendas') into vnumero;\r\nsuspend;\r\nend";
    const QString n1 = um(bloco);
    ASSERT_FALSE(n1.isEmpty());
    EXPECT_EQ(um(bloco), n1);
    EXPECT_EQ(um("select count(*) from pedido where imei = '" + imei + "'"), "1");

    // The demo product's last units: reserving more than is free is refused through the
    // middleware with the trigger's whole text.
    const QString prod = um("select codigo from produtos where nome = 'CAMISETA DEMONSTRAÇÃO RESERVA'");
    const QString cor = um("select min(cod_cor) from cores_prod where cod_prod = '" + prod + "'");
    const QString tam
        = um("select tamanho from tamanho_prod where cod_prod = '" + prod + "' and autoinc = 2");
    const QString guid = "'{" + imei + "}'";
    TabelaResultado t;
    QString msg;
    bool executou = true;
    EXPECT_FALSE(mw.fb(false,
        "Execute block as begin \r\ndelete from reserva_estoque where data_hora<=CAST('TODAY' AS DATE)-2;\r\n"
        "UPDATE OR INSERT INTO RESERVA_ESTOQUE(GUID,COD_PROD,TAM,COR,DATA_HORA,QUANT,ID_ITEM_CATALOGO) "
        "VALUES("
            + guid + ",'" + prod + "','" + tam + "',0" + cor + ",'NOW',999.000,042);\r\nend",
        host, porta, arquivo, &t, &executou, &msg));
    EXPECT_TRUE(msg.contains("PROC_NEGADO") && msg.contains("BI_RESERVA_ESTOQUE")
        && msg.contains("| 42| " + prod + "| "))
        << msg.toStdString();
    EXPECT_EQ(um("select count(*) from reserva_estoque where guid = " + guid), "0")
        << "o bloco recusado não grava nada";
}

// The README's road to a refused reservation: 3 units taken on the device, 2 sold at the back
// office's counter meanwhile (servers.sh balcao), the reservation of the 3 refused.
TEST_F(PeloMiddleware, RoteiroDoReadmeReservaRecusada)
{
    const QString estoque
        = "select quant from estoque_detalhado where cod_prod = '10000' and cor = 1 and tamanho = 'M'";
    TabelaResultado t;
    QString msg;
    bool executou = false;
    // The stack's data outlives a run: start from the demo's 3 units whatever an earlier run left.
    ASSERT_TRUE(mw.fb(false,
        "update estoque_detalhado set quant = 3 where cod_prod = '10000' and cor = 1 and tamanho = 'M'", host,
        porta, arquivo, &t, &executou, &msg))
        << msg.toStdString();
    ASSERT_TRUE(mw.fb(false, "DELETE FROM RESERVA_ESTOQUE WHERE GUID='{LEIA-ME}'", host, porta, arquivo, &t,
        &executou, &msg));
    const QString reserva
        = "Execute block as begin \r\nUPDATE OR INSERT INTO RESERVA_ESTOQUE(GUID,COD_PROD,TAM,COR,"
          "DATA_HORA,QUANT,ID_ITEM_CATALOGO) VALUES('{LEIA-ME}','10000','M',01,'NOW',3.000,01);\r\nend";
    QString saida;
    ASSERT_EQ(Pilha::servers({ "balcao", "10000", "1", "M", "2" }, &saida), 0) << saida.toStdString();
    EXPECT_FALSE(mw.fb(false, reserva, host, porta, arquivo, &t, nullptr, &msg));
    EXPECT_TRUE(msg.contains("PROC_NEGADO| 1| 10000| M| 1| BRANCO|")) << msg.toStdString();
    // Back as it was: the 2 units return, and the 3 can be reserved (then released).
    ASSERT_EQ(Pilha::servers({ "balcao", "10000", "1", "M", "-2" }, &saida), 0) << saida.toStdString();
    EXPECT_EQ(um(estoque), "3.0000");
    EXPECT_TRUE(mw.fb(false, reserva, host, porta, arquivo, &t, &executou, &msg)) << msg.toStdString();
    EXPECT_TRUE(mw.fb(false, "DELETE FROM RESERVA_ESTOQUE WHERE GUID='{LEIA-ME}'", host, porta, arquivo, &t,
        &executou, &msg))
        << msg.toStdString();
}

} // namespace
} // namespace vendas::teste
