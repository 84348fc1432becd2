// The online order history against the demo back offices through the real middleware: a few
// orders of March 2001 written for a salesperson and a representative of their own (codes 96 and
// 97, which the demo data never uses), then the order list of a date range, open versus closed
// by each edition's rule, the user filter, the items (one row per colour in edition 'N', a single
// space for colour and size in 'S' and 'F'), and "Editar": the token written on the order and the
// web order editor's address, which the vendor-site stand-in answers.

#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "common/HttpCliente.h"
#include "lookups/PedidosOnline.h"
#include "remote/TabelaResultado.h"

#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

struct Edicao {
    const char* nome;
    int empresa;
    QChar letra;
};

class HistoricoOnline : public ::testing::TestWithParam<Edicao> {
protected:
    void SetUp() override
    {
        if (Pilha::valor("MIDDLEWARE") != "sim")
            GTEST_SKIP() << "pilha sem middleware";
        QString erro;
        ASSERT_TRUE(dm.CarregaConfiguracao(&erro, Pilha::valor("CONFIG_APP"))) << erro.toStdString();
        ASSERT_TRUE(dm.Conecta(&erro, dir.filePath("vendas.db"))) << erro.toStdString();
        ASSERT_TRUE(dm.db.exec(
            QStringLiteral("update configuracoes set empresa = %1, filial = 1").arg(GetParam().empresa),
            &erro));
        ASSERT_TRUE(CarregaConfiguracoesLocal(dm, &erro)) << erro.toStdString();
        const ResultadoCarga c = ConsultaDiretorio(dm, GetParam().empresa, 1);
        ASSERT_FALSE(c.offline) << c.erroDiretorio.toStdString();
        ASSERT_EQ(dm.BASE_DADOS, GetParam().letra);
        EscrevePedidos();
    }

    // The orders are written into the stack's own back offices, which the other stack tests read
    // (the open ones count as pending items there): they go at the end, whatever the outcome.
    void TearDown() override
    {
        if (escreveu_)
            ApagaPedidos();
    }

    void ApagaPedidos()
    {
        // Items and colour rows go with the order (on delete cascade).
        Exec(QStringLiteral("delete from pedido where numero between 990001 and 990009"));
        if (GetParam().letra == u'S')
            Exec(QStringLiteral("delete from nfe where nf between 990001 and 990009"));
        EXPECT_EQ(
            Um(QStringLiteral("select count(*) from pedido where numero between 990001 and 990009")).toInt(),
            0);
    }

    void Exec(const QString& sql)
    {
        QString msg;
        EXPECT_TRUE(dm.ExecFB(&msg, sql, 20000)) << sql.toStdString() << " -> " << msg.toStdString();
    }
    QVariant Um(const QString& sql)
    {
        TabelaResultado t;
        QString msg;
        dm.OpenFB(&t, &msg, sql, 20000);
        EXPECT_EQ(msg, QString()) << sql.toStdString();
        return t.linhas.isEmpty() ? QVariant() : t.linhas.first().first();
    }

    // 990001 open and 990002 closed (10/03 and 12/03, salesperson 97, representative 97), 990003
    // of May (outside the range), 990004 of salesperson 96 for representative 96.
    void EscrevePedidos()
    {
        const QChar ed = GetParam().letra;
        escreveu_ = true;
        ApagaPedidos(); // left by a run that was killed before its end
        cliente = Um(QStringLiteral("select min(codigo) from clientes")).toInt();
        produto = Um(QStringLiteral("select min(codigo) from produtos")).toString();
        cor1 = Um(QStringLiteral("select min(numero) from cores")).toInt();
        cor2 = Um(QStringLiteral("select min(numero) from cores where numero > %1").arg(cor1)).toInt();
        nomeCor1
            = Um(QStringLiteral("select nome from cores where numero = %1").arg(cor1)).toString().trimmed();
        nomeCor2
            = Um(QStringLiteral("select nome from cores where numero = %1").arg(cor2)).toString().trimmed();
        ASSERT_GT(cliente, 0);
        ASSERT_FALSE(produto.isEmpty());
        ASSERT_NE(cor1, cor2);

        auto pedido = [&](int n, const char* data, int vend, int guia, int status, const char* entregue) {
            Exec(QStringLiteral(
                "insert into pedido (numero, data, valor, cod_cli, cod_vend, guia, desconto,"
                " valor_frete, status, entregue) values (%1, '%2', 100, %3, %4, %5, 10, 25, %6, '%7')")
                     .arg(n)
                     .arg(QLatin1String(data))
                     .arg(cliente)
                     .arg(vend)
                     .arg(guia)
                     .arg(status)
                     .arg(QLatin1String(entregue)));
            Exec(QStringLiteral(
                "insert into itens_pedido (numero, cod_prod, tamanho, autoinc_tam, quant_ped, preco,"
                " preco_bruto, valor_ipi, valor_icms_subst) values (%1, '%2', 'M', 2, 5, 20, 22, 1.5,"
                " 0.5)")
                     .arg(n)
                     .arg(produto));
            const char* baixado = status == 3 ? "B" : "N";
            for (auto [cor, q] : { std::pair { cor1, 2 }, std::pair { cor2, 3 } })
                Exec(QStringLiteral(
                    "insert into cores_pedido (numero, cod_prod, cod_cor, tamanho, autoinc_tam, quant,"
                    " baixado) values (%1, '%2', %3, 'M', 2, %4, '%5')")
                         .arg(n)
                         .arg(produto)
                         .arg(cor)
                         .arg(q)
                         .arg(QLatin1String(baixado)));
        };
        pedido(990001, "2001-03-10", 97, 97, 1, "N");
        pedido(990002, "2001-03-12", 97, 97, 3, "S");
        pedido(990003, "2001-05-01", 97, 97, 1, "N");
        pedido(990004, "2001-03-11", 96, 96, 1, "N");
        if (ed == u'S')
            Exec(QStringLiteral("insert into nfe (filial, nf, serie, data, orc, canc) values (1, 990002, '1',"
                                " '2001-03-13', 990002, 'N')"));
    }

    QVector<PedidoOnline> Lista(int tipo, int atendente, int usuario)
    {
        dm.estado.tipo_usuario = tipo;
        dm.estado.AtendenteLogin = atendente;
        dm.estado.UsuarioLogin = usuario;
        QVector<PedidoOnline> p;
        FalhaOnline f;
        ContaDoAplicativo conta(dm); // the app's own back-office account
        EXPECT_TRUE(GetPedidos_online(dm, QDate(2001, 3, 1), QDate(2001, 3, 31), &p, &f))
            << f.mensagem.toStdString();
        return p;
    }

    QTemporaryDir dir;
    TDMConta dm;
    bool escreveu_ = false;
    int cliente = 0, cor1 = 0, cor2 = 0;
    QString produto, nomeCor1, nomeCor2;
};

QList<int> Numeros(const QVector<PedidoOnline>& p)
{
    QList<int> n;
    for (const PedidoOnline& x : p)
        n << x.numero;
    return n;
}

TEST_P(HistoricoOnline, IntervaloAbertosEncerradosFiltroItensEToken)
{
    const QChar ed = GetParam().letra;

    // The salesperson's orders of March, newest first; May's and the other salesperson's are out.
    const QVector<PedidoOnline> p = Lista(0, 97, 1);
    ASSERT_EQ(Numeros(p), (QList<int> { 990002, 990001 }));
    EXPECT_FALSE(p[0].Aberto()) << "closed by the edition's rule";
    EXPECT_TRUE(p[1].Aberto());
    EXPECT_EQ(p[1].data, QDate(2001, 3, 10));
    EXPECT_EQ(p[1].qtd_itens, 1);
    EXPECT_EQ(p[1].TextoItens(), QStringLiteral("1 item"));
    EXPECT_DOUBLE_EQ(p[1].quant, 5.0);
    EXPECT_TRUE(p[1].Editavel());
    EXPECT_FALSE(p[0].Editavel());
    EXPECT_FALSE(p[1].status_pedido.isEmpty());
    EXPECT_TRUE(p[1].cliente.endsWith(QStringLiteral(" - ") + p[1].nome));
    // Order value, freight and discount by edition (one line of 5 x 20,00).
    struct Valores {
        double valor, frete, desconto;
    };
    const Valores v = ed == u'N' ? Valores { 100 - 10 + 25, 25, 10 }
        : ed == u'S'             ? Valores { 100 + 1.5 + 0.5 + 25, 25, -1 }
                                 : Valores { 100, 0, 0 };
    EXPECT_DOUBLE_EQ(p[1].valor, v.valor);
    EXPECT_DOUBLE_EQ(p[1].valor_frete, v.frete);
    if (v.desconto >= 0) {
        EXPECT_DOUBLE_EQ(p[1].vlr_desconto, v.desconto);
    }

    // A representative: by GUIA, except in 'F' where the salesperson's code counts.
    const QList<int> repr = Numeros(Lista(1, 96, 97));
    const QList<int> esperadoRepr = ed == u'F' ? QList<int> { 990004 } : QList<int> { 990002, 990001 };
    EXPECT_EQ(repr, esperadoRepr);

    // Items: one row per colour in 'N', a single space for colour and size otherwise.
    QVector<ItemPedidoOnline> itens;
    FalhaOnline f;
    {
        ContaDoAplicativo conta(dm);
        ASSERT_TRUE(GetItensPedido_online(dm, 990001, &itens, &f)) << f.mensagem.toStdString();
    }
    if (ed == u'N') {
        ASSERT_EQ(itens.size(), 2);
        QStringList cores;
        double soma = 0;
        for (const ItemPedidoOnline& it : itens) {
            cores << it.cor + QLatin1Char('=') + QString::number(it.quant_ped);
            EXPECT_EQ(it.tamanho, QStringLiteral("M"));
            soma += it.total;
        }
        cores.sort();
        QStringList esperado = { nomeCor1 + QStringLiteral("=2"), nomeCor2 + QStringLiteral("=3") };
        esperado.sort();
        EXPECT_EQ(cores, esperado);
        EXPECT_DOUBLE_EQ(soma, 100.0) << "the colour rows add up to the order's products";
    } else {
        ASSERT_EQ(itens.size(), 1);
        EXPECT_EQ(itens[0].cor, QStringLiteral(" "));
        EXPECT_EQ(itens[0].tamanho, QStringLiteral(" "));
        EXPECT_DOUBLE_EQ(itens[0].quant_ped, 5.0);
        EXPECT_DOUBLE_EQ(itens[0].total, 100.0);
    }
    EXPECT_EQ(itens[0].cod_prod, produto);
    EXPECT_FALSE(itens[0].unidade.isEmpty());

    // "Editar": a fresh token on the order with today's date, and the editor's address.
    QString token, erro;
    {
        ContaDoAplicativo conta(dm);
        ASSERT_TRUE(GeraTokenPedido(dm, 990001, &token, &erro)) << erro.toStdString();
    }
    EXPECT_EQ(token.size(), 50);
    EXPECT_EQ(Um(QStringLiteral("select token from pedido where numero = 990001")).toString(), token);
    EXPECT_EQ(
        Um(QStringLiteral("select count(*) from pedido where numero = 990001 and data_token = current_date"))
            .toInt(),
        1);
    const QString url = UrlEditorPedido(
        dm.cfg.hostWeb, 990001, token, QString::number(GetParam().empresa), QStringLiteral("1"));
    EXPECT_EQ(url,
        QStringLiteral("https://") + dm.cfg.hostWeb
            + QStringLiteral("/gerencial/pedido_venda/edit.php?id=990001&token=") + token
            + QStringLiteral("&e=%1&f=1").arg(GetParam().empresa));

    // The vendor-site stand-in answers that address (over plain HTTP here): the order read-only
    // for the right token of today, a refusal for a wrong one and for yesterday's.
    const QString site = QStringLiteral("http://127.0.0.1:") + Pilha::valor("PORTA_SITE");
    auto pagina = [&](const QString& tk) {
        return HttpCliente::get(site
            + QUrl(UrlEditorPedido(QStringLiteral("x"), 990001, tk, QString::number(GetParam().empresa),
                       QStringLiteral("1")))
                  .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded));
    };
    const HttpResposta certa = pagina(token);
    EXPECT_EQ(certa.status, 200) << certa.erro.toStdString();
    EXPECT_TRUE(certa.corpo.contains("990001"));
    EXPECT_TRUE(certa.corpo.contains("Somente leitura"));
    const HttpResposta errada = pagina(token.left(49) + (token.endsWith(u'a') ? u'b' : u'a'));
    EXPECT_EQ(errada.status, 403);
    EXPECT_FALSE(errada.corpo.contains(produto.toUtf8() + "</td>"));
    Exec(QStringLiteral("update pedido set data_token = current_date - 1 where numero = 990001"));
    EXPECT_EQ(pagina(token).status, 403) << "yesterday's token";
    EXPECT_EQ(
        HttpCliente::get(site + QStringLiteral("/gerencial/pedido_venda/edit.php?id=1;drop&token=a&e=1&f=1"))
            .status,
        400);
}

INSTANTIATE_TEST_SUITE_P(Edicoes, HistoricoOnline,
    ::testing::Values(Edicao { "N", 1, u'N' }, Edicao { "S", 2, u'S' }, Edicao { "F", 3, u'F' }),
    [](const ::testing::TestParamInfo<Edicao>& i) { return std::string(i.param.nome); });

} // namespace
} // namespace vendas::teste
