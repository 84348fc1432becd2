// The order upload (EnviaPedidos) of a real device file through the stack's middleware into the
// demo back office of edition 'N': what arrives there, refusals of blocks and of reservations,
// and a loop that stops the upload after each accepted call and checks that the next run leaves
// every order, quantity and receipt in the back office exactly once.

#include "upload/EnviaPedidos.h"

#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "lookups/PedidosLocais.h"
#include "remote/CifraCredencial.h"
#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/NegacaoReserva.h"
#include "sync/ProgressoSync.h"
#include "upload/BlocoEnvio.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// A product, colour and size with stock in the demo back office.
struct Grade {
    QString prod, tam;
    qint64 cor = 0;
};

struct Cor {
    qint64 cor;
    double quant;
};

struct Item {
    QString prod, tam;
    double quant = 0, preco = 0;
    QVector<Cor> cores;
    QString obs;
};

struct Pedido {
    QChar tipo = u'P';
    QVector<Item> itens;
    QString obs = QStringLiteral("PEDIDO DE TESTE");
    int forma = 1;
    bool recebido = false;
    double desconto = 0, frete = 0;
};

// Back-office grid rows (product, size, colour) shared by the tests; their stock is made ample
// once, so that tests never refuse one another's reservations.
const QVector<Grade>& Grades()
{
    static QVector<Grade> g;
    return g;
}

// A device: its own encrypted file, the stack's deployment settings, company 1 branch 1.
class Aparelho {
public:
    Aparelho()
    {
        imei = QStringLiteral("TESTE-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(18);
        QString erro;
        ok = dm.CarregaConfiguracao(&erro, Pilha::valor(QStringLiteral("CONFIG_APP")))
            && dm.Conecta(&erro, pasta.filePath(QStringLiteral("vendas.db")));
        this->erro = erro;
        dm.DefineEmpresaFilial(1, 1);
        // As the settings load does: the directory, then company 1's back office.
        if (ok) {
            // The demo settings keep the directory values in the clear; an installed device
            // keeps them ciphered with the settings' phrase.
            auto cifra = [&](QString* v) {
                QString claro;
                if (!descriptografa(*v, dm.cfg.fraseCifra, &claro))
                    *v = criptografa(*v, dm.cfg.fraseCifra);
            };
            cifra(&dm.cfg.diretorioCifrado.host);
            cifra(&dm.cfg.diretorioCifrado.porta);
            cifra(&dm.cfg.diretorioCifrado.base);
            cifra(&dm.cfg.diretorioCifrado.usuario);
            cifra(&dm.cfg.diretorioCifrado.senha);
            erro = dm.servidor->BuscarDadosMySQL(dm);
            if (erro.isEmpty())
                erro = dm.servidor->BuscarDadosFirebird(dm, 1, 1);
            ok = erro.isEmpty();
            this->erro = erro;
        }
        dm.BASE_DADOS = u'N';
        dm.versao_store_procedure = QDate(2022, 4, 10);
        dm.estado.empenha = true;
        // The customer, registered in the back office (code 5) and known on the device.
        ok = ok
            && dm.db.exec(
                QStringLiteral("INSERT INTO clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro,"
                               " mala_direta, status) VALUES (77, 5, 'CLIENTE TESTE', 'CIDADE', 'SP', 1,"
                               " 'N', 'S')"),
                &erro);
        if (!erro.isEmpty())
            this->erro = erro;
    }

    // Saves an order as the order screens do: status 'I', customer by local id.
    qint64 Grava(const Pedido& p)
    {
        const qint64 id = ++proximo;
        // Today, and a save time of its own for each order (the header's retry key).
        const QDateTime agora(QDate::currentDate(), QTime::currentTime().addSecs(-int(id - proximoInicial)));
        Query q(dm.db,
            QStringLiteral(
                "INSERT INTO pedidos (pedido_id, data, valor, data_entr, cod_cli, obs_ped, cod_prazo,"
                " opcao_preco, guia, frete, cod_dig, cod_vend, cod_transp, forma_pagto, data_alt_reg,"
                " status, tipo, recebimento, cartao, parcela, imei, classif_ped, tipo_venda, desconto,"
                " valor_frete) VALUES (:id, :data, :valor, :data, 77, :obs, 1, 'A', 1, 9, 1, 1, 1, :forma,"
                " :salvo, 'I', :tipo, :receb, NULL, 1, :imei, 1, 1, :desc, :frete)"));
        double valor = 0;
        for (const Item& i : p.itens)
            valor += i.quant * i.preco;
        q.bind("id", id)
            .bind("data", QDate::currentDate())
            .bind("valor", valor)
            .bind("obs", p.obs)
            .bind("forma", p.forma);
        q.bind("salvo", agora).bind("tipo", QString(p.tipo)).bind("receb", p.recebido ? "S" : "");
        q.bind("imei", imei).bind("desc", p.desconto).bind("frete", p.frete);
        EXPECT_TRUE(q.exec()) << q.error().toStdString();
        int autoinc = 0;
        for (const Item& i : p.itens) {
            Query qi(dm.db,
                QStringLiteral("INSERT INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                               " autoinc_tam, obs) VALUES (:id, :prod, :tam, :q, :preco, :a, :obs)"));
            qi.bind("id", id)
                .bind("prod", i.prod)
                .bind("tam", i.tam)
                .bind("q", i.quant)
                .bind("preco", i.preco);
            qi.bind("a", ++autoinc).bind("obs", i.obs);
            EXPECT_TRUE(qi.exec()) << qi.error().toStdString();
            for (const Cor& c : i.cores) {
                Query qc(dm.db,
                    QStringLiteral("INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant,"
                                   " autoinc_tam) VALUES (:id, :prod, :cor, :tam, :q, :a)"));
                qc.bind("id", id)
                    .bind("prod", i.prod)
                    .bind("cor", c.cor)
                    .bind("tam", i.tam)
                    .bind("q", c.quant);
                qc.bind("a", autoinc);
                EXPECT_TRUE(qc.exec()) << qc.error().toStdString();
            }
        }
        return id;
    }

    // The upload as the app makes it, with the app's own back-office account.
    QString Envia()
    {
        ProgressoSync p;
        email.clear();
        ContaDoAplicativo conta(dm);
        const QString e = EnviaPedidos(dm, &email, p);
        log = p.Texto();
        return e;
    }

    QString local(const QString& sql) { return dm.db.scalar(sql).toString(); }

    // First column of the first row of a back-office read ("" when none).
    QString fb(const QString& sql)
    {
        TabelaResultado t;
        QString msg;
        dm.OpenFB(&t, &msg, sql, 20000);
        EXPECT_TRUE(msg.isEmpty()) << sql.toStdString() << "\n" << msg.toStdString();
        return t.linhas.isEmpty() ? QString() : t.linhas.first().first().toString();
    }
    bool exec(const QString& sql, QString* msg) { return dm.ExecFB(msg, sql, 20000); }

    QTemporaryDir pasta;
    TDMConta dm;
    bool ok = false;
    QString erro, imei, email, log;
    // Local order ids of the tests: from 700000 up, apart from one run to the next.
    static constexpr qint64 kPrimeiroId = 700000;
    inline static qint64 proximo = kPrimeiroId + (QDateTime::currentSecsSinceEpoch() % 100000) * 10;
    inline static const qint64 proximoInicial = proximo;
};

class EnviaPedidosPilha : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Aparelho a;
        if (!a.ok) {
            erroGrades = a.erro;
            return;
        }
        TabelaResultado t;
        QString msg;
        // Grid rows of products with at least two sizes and colours, away from the demo's
        // reservation products.
        a.dm.OpenFB(&t, &msg,
            QStringLiteral("select first 80 e.cod_prod, e.tamanho, e.cor from estoque_detalhado e"
                           " join produtos p on p.codigo = e.cod_prod where e.cod_prod <> '10000'"
                           " and p.nome not containing 'RESERVA' and e.cor > 0 order by e.cod_prod desc, "
                           "e.tamanho, e.cor"),
            20000);
        erroGrades = msg;
        auto& g = const_cast<QVector<Grade>&>(Grades());
        for (const auto& l : t.linhas)
            g.append({ l.at(0).toString(), l.at(1).toString(), l.at(2).toLongLong() });
        for (const Grade& r : g)
            a.exec(QStringLiteral("update estoque_detalhado set quant = 100000 where cod_prod = '%1' and"
                                  " tamanho = '%2' and cor = %3")
                       .arg(r.prod, r.tam)
                       .arg(r.cor),
                &msg);
    }

    // Interrupted uploads leave their reservations behind (the back office purges them after two
    // days); other tests copy this back office and expect none, so they go now, with the orders.
    static void TearDownTestSuite()
    {
        Aparelho a;
        QString msg;
        if (!a.ok)
            return;
        a.exec(
            QStringLiteral("delete from reserva_estoque where id_item_catalogo = 0 or id_item_catalogo >= %1")
                .arg(Aparelho::kPrimeiroId),
            &msg);
        // The orders and sales of these tests go too: kept, they would count as pending stock in
        // every later reservation check of the stack.
        for (const char* sql :
            { "delete from cheques_nota_publ where numero_nota in (select numero from nota_publ"
              " where imei starting with 'TESTE-')",
                "delete from tit_receb where numero_nota in (select numero from nota_publ where imei "
                "starting with"
                " 'TESTE-')",
                "delete from recebimentos where imei starting with 'TESTE-'",
                "delete from nota_publ where imei starting with 'TESTE-'",
                "delete from pedido where imei starting with 'TESTE-'" })
            a.exec(QString::fromUtf8(sql), &msg);
    }

    void SetUp() override
    {
        if (Pilha::valor(QStringLiteral("MIDDLEWARE")) != QLatin1String("sim"))
            GTEST_SKIP() << "pilha sem middleware";
        ASSERT_TRUE(a.ok) << a.erro.toStdString();
        ASSERT_GE(Grades().size(), 40) << erroGrades.toStdString();
        InterrompeEnvioApos(0);
    }
    void TearDown() override { InterrompeEnvioApos(0); }

    // `n` items over distinct product-and-size pairs starting at grid row `de`, each with the
    // colours of that pair (at most `cores` colour rows in all).
    static QVector<Item> Itens(int n, int cores, int de = 0)
    {
        QVector<Item> itens;
        int nCores = 0;
        const auto& g = Grades();
        for (int i = de; i < g.size() && itens.size() < n; ++i) {
            if (!itens.isEmpty() && itens.last().prod == g[i].prod && itens.last().tam == g[i].tam) {
                if (nCores < cores) {
                    itens.last().cores.append({ g[i].cor, 2 });
                    itens.last().quant += 2;
                    ++nCores;
                }
                continue;
            }
            Item it { g[i].prod, g[i].tam, 0, 12.3456 + i, {}, QString() };
            if (nCores < cores) {
                it.cores.append({ g[i].cor, 1.5 });
                it.quant = 1.5;
                ++nCores;
            } else {
                it.quant = 3;
            }
            itens.append(it);
        }
        return itens;
    }

    // A refusal's heading followed by the stock hint, as a refused line or reservation begins.
    static QString ComDica(const char* cabecalho)
    {
        return QString::fromUtf8(cabecalho)
            + QStringLiteral(
                "\r\nSE TIVER ESTOQUE INSUFICIENTE REMOVA O ITEM DO PEDIDO EDITANDO O MESMO.\r\n");
    }

    // Gives a grid row its ample stock back when it goes.
    struct RestauraEstoque {
        Aparelho& a;
        Grade g;
        ~RestauraEstoque()
        {
            QString m;
            a.exec(QStringLiteral("update estoque_detalhado set quant = 100000 where cod_prod = '%1' and"
                                  " tamanho = '%2' and cor = %3")
                       .arg(g.prod, g.tam)
                       .arg(g.cor),
                &m);
        }
    };

    // Leaves `livre` units of a grid row free, whatever earlier runs left pending or reserved there.
    static void DeixaLivre(Aparelho& a, const Grade& g, int livre)
    {
        QString msg;
        ASSERT_TRUE(a.exec(
            QStringLiteral("update estoque_detalhado e set quant = %4"
                           " + (select coalesce(sum(a.quant), 0) from itens_pedido_pendente a join pedido c"
                           " on c.numero = a.numero where a.cod_prod = e.cod_prod and a.cod_cor = e.cor"
                           " and a.tamanho = e.tamanho and c.flag_feira is distinct from 'S')"
                           " + (select coalesce(sum(r.quant), 0) from reserva_estoque r where r.cod_prod ="
                           " e.cod_prod and r.cor = e.cor and r.tam = e.tamanho)"
                           " - (select coalesce(sum(o.quant), 0) from estoque_producao o where o.cod_prod ="
                           " e.cod_prod and o.cor = e.cor and o.tamanho = e.tamanho)"
                           " where cod_prod = '%1' and tamanho = '%2' and cor = %3")
                .arg(g.prod, g.tam)
                .arg(g.cor)
                .arg(livre),
            &msg))
            << msg.toStdString();
    }

    // The grid's product-and-size pairs, each with its colours, in grid order.
    static QVector<Item> Pares()
    {
        QVector<Item> pares;
        for (const Grade& g : Grades()) {
            if (pares.isEmpty() || pares.last().prod != g.prod || pares.last().tam != g.tam)
                pares.append({ g.prod, g.tam, 0, 7.5, {}, QString() });
            pares.last().cores.append({ g.cor, 1 });
            pares.last().quant += 1;
        }
        return pares;
    }

    // Reservation rows the back office still holds for these local orders.
    static QString Reservados(Aparelho& d, const QVector<qint64>& ids)
    {
        QStringList lista;
        for (qint64 id : ids)
            lista << QString::number(id);
        return d.fb(
            "select count(*) from reserva_estoque where id_item_catalogo in (" + lista.join(',') + ")");
    }

    static QString numero(Aparelho& d, qint64 id)
    {
        return d.local(QStringLiteral("select numero from pedidos where pedido_id = %1").arg(id));
    }
    QString numero(qint64 id) { return numero(a, id); }
    int marcados()
    {
        return a
            .local(
                "select (select count(*) from pedidos_itens where enviar is not null) + (select count(*) from"
                " pedidos_cores where enviar is not null) + (select count(*) from pedidos where enviar_receb"
                " is not null or status <> 'S')")
            .toInt();
    }

    // The back office holds order `id` once, with exactly the device's lines.
    void ConfereNoBackOffice(qint64 id) { ConfereNoBackOffice(a, id); }
    static void ConfereNoBackOffice(Aparelho& a, qint64 id)
    {
        const QString n = numero(a, id);
        ASSERT_FALSE(n.isEmpty()) << "pedido " << id << " sem número";
        const bool venda
            = a.local(QStringLiteral("select tipo from pedidos where pedido_id = %1").arg(id)) == "V";
        const QString itens = venda ? "itens_nf_saida" : "itens_pedido";
        const QString qItem = venda ? "quant" : "quant_ped";
        const QString cores = venda ? "itens_saida_cor" : "cores_pedido";
        EXPECT_EQ(a.fb(QStringLiteral("select count(*) from %1 where numero = %2").arg(itens, n)),
            a.local(QStringLiteral("select count(*) from pedidos_itens where pedido_id = %1").arg(id)));
        EXPECT_EQ(a.fb(QStringLiteral("select cast(sum(%1) * 1000 as bigint) from %2 where numero = %3")
                           .arg(qItem, itens, n)),
            a.local(
                QStringLiteral("select cast(round(sum(quant_ped) * 1000) as integer) from pedidos_itens where"
                               " pedido_id = %1")
                    .arg(id)));
        const QString locCores
            = a.local(QStringLiteral("select count(*) from pedidos_cores where pedido_id = %1").arg(id));
        EXPECT_EQ(a.fb(QStringLiteral("select count(*) from %1 where numero = %2").arg(cores, n)), locCores);
        if (locCores.toInt() > 0) {
            EXPECT_EQ(
                a.fb(QStringLiteral("select cast(sum(quant) * 1000 as bigint) from %1 where numero = %2")
                         .arg(cores, n)),
                a.local(
                    QStringLiteral("select cast(round(sum(quant) * 1000) as integer) from pedidos_cores where"
                                   " pedido_id = %1")
                        .arg(id)));
        }
    }

    Aparelho a;
    inline static QString erroGrades;
};

TEST_F(EnviaPedidosPilha, PedidoEVendaRecebidaChegamComNumerosExatos)
{
    Pedido p;
    p.itens = Itens(17, 20); // 16 + 1 items, 16 + 4 colours (reservation blocks too)
    p.obs = QStringLiteral("ENTREGAR NA D'ÁGUA");
    p.forma = 10;
    p.desconto = 2.5;
    p.frete = 10;
    const qint64 pedido = a.Grava(p);
    Pedido v;
    v.tipo = u'V';
    v.recebido = true;
    v.itens = Itens(2, 3, 50);
    const qint64 venda = a.Grava(v);

    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_EQ(marcados(), 0)
        << a.log.toStdString()
        << a.local("select group_concat(pedido_id || ':' || status || ':' || cod_cli) from pedidos")
               .toStdString();
    ConfereNoBackOffice(pedido);
    ConfereNoBackOffice(venda);
    const QString n = numero(pedido);
    EXPECT_EQ(a.fb("select obs_ped from pedido where numero = " + n), QStringLiteral("ENTREGAR NA D'ÁGUA"));
    EXPECT_EQ(a.fb("select forma_pagto from pedido where numero = " + n), "17") << "10 vai como 17";
    EXPECT_EQ(a.fb("select aplicativo from pedido where numero = " + n), "Talvora Vendas");
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "1");
    EXPECT_EQ(
        a.fb("select count(*) from itens_pedido where numero = " + n + " and reserva starting with '{'"),
        "17")
        << "os itens _V2 recebem o id da reserva";
    EXPECT_EQ(
        a.fb("select count(*) from reserva_estoque where id_item_catalogo = " + QString::number(pedido)), "0")
        << "as linhas gravadas liberam a reserva";
    // The direct sale: numbered, its receipt stored once, the flag cleared.
    const QString nv = numero(venda);
    EXPECT_EQ(a.fb("select count(*) from recebimentos where imei = '" + a.imei + "'"), "1");
    EXPECT_EQ(a.fb("select count(distinct id_baixa) from tit_receb where numero_nota = " + nv), "1");
    EXPECT_EQ(a.fb("select count(*) from tit_receb where id_baixa is null and numero_nota = " + nv), "0");
    EXPECT_TRUE(a.local(QStringLiteral("select enviar_receb from pedidos where pedido_id = %1").arg(venda))
                    .isEmpty());

    EXPECT_TRUE(a.email.startsWith("Pedido: " + n.rightJustified(6, u'0') + " de ")) << a.email.toStdString();
    EXPECT_TRUE(a.email.contains("Nome: 00000001-CLIENTE TESTE\r\n")) << a.email.toStdString();
    for (const char* linha : { "pedidos: 1 registro incluído.", "itens pedidos: 17 registros incluídos.",
             "cores pedidos: 20 registros incluídos.", "Vendas: 1 registro incluído.",
             "itens orçamentos: 2 registros incluídos.", "recebimentos: 1 registro incluído.",
             "Reservando estoque: 20 registros incluídos.", "Pedidos Pendentes: " })
        EXPECT_TRUE(a.log.contains(QString::fromUtf8(linha))) << linha << "\n" << a.log.toStdString();
    EXPECT_GT(a.local("select count(*) from pedido_pend").toInt(), 0);

    // A second run has nothing to send and stores nothing again.
    ASSERT_EQ(a.Envia(), QString());
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "1");
    EXPECT_EQ(a.fb("select count(*) from recebimentos where imei = '" + a.imei + "'"), "1");
}

// The e-mail lists each new order; the discount is taken to cents with ties to even:
// 10.10 x 5 % = 0.505 -> 0.50, so the total reads 9,60 (9,59 if ties went away from zero).
TEST_F(EnviaPedidosPilha, EmailListaOsPedidosComODescontoArredondadoParaOPar)
{
    Pedido p;
    p.itens = Itens(1, 1, 40);
    p.desconto = 5;
    const qint64 id1 = a.Grava(p);
    p.desconto = 0;
    p.frete = 1.25;
    const qint64 id2 = a.Grava(p);
    ASSERT_TRUE(a.dm.db.exec(QStringLiteral("update pedidos set valor = 10.10")));
    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString esperado = "Pedido: " + numero(id1).rightJustified(6, u'0') + " de " + hoje
        + "\r\nNome: 00000001-CLIENTE TESTE\r\nValor: 9,60 \r\n \r\nPedido: "
        + numero(id2).rightJustified(6, u'0') + " de " + hoje
        + "\r\nNome: 00000001-CLIENTE TESTE\r\nValor: 11,35";
    EXPECT_EQ(a.email, esperado);
}

TEST_F(EnviaPedidosPilha, SegundoBlocoDeItensRecusadoDeixaSo17Marcado)
{
    Pedido p;
    p.itens = Itens(16, 4);
    p.itens.append({ QStringLiteral("NAOEXISTE"), QStringLiteral("U"), 1, 1, {}, QString() });
    const qint64 id = a.Grava(p);
    const QString e = a.Envia();
    EXPECT_TRUE(e.startsWith(ComDica("Incluir Itens Pedido 2 "))) << e.toStdString();
    EXPECT_EQ(
        a.local(QStringLiteral("select count(*) from pedidos_itens where pedido_id = %1 and enviar is null")
                    .arg(id)),
        "16");
    EXPECT_EQ(a.local("select cod_prod from pedidos_itens where enviar is not null"), "NAOEXISTE");
    EXPECT_EQ(a.fb("select count(*) from itens_pedido where numero = " + numero(id)), "16");
    EXPECT_EQ(
        a.fb("select count(*) from reserva_estoque where id_item_catalogo = " + QString::number(id)), "0")
        << "a limpeza remove as reservas da rodada";
}

// Two devices want the last units of one product, colour and size: the second is refused by the
// back office's trigger, reads which product, size and colour is short, edits and sends again.
TEST_F(EnviaPedidosPilha, ReservaRecusadaVoltaParaEdicaoEDepoisSegue)
{
    // The short row sorts after every other row of the order (grid rows come by product code
    // descending), so that it falls in the second reservation block.
    const Grade g = Grades().first();
    int outros = 0;
    while (outros < Grades().size() && Grades()[outros].prod == g.prod)
        ++outros;
    const RestauraEstoque restaura { a, g };
    DeixaLivre(a, g, 3);
    auto pedidoDe = [&](double quant) {
        Pedido p;
        p.itens = Itens(16, 19, outros); // 19 colour rows of other products, then the short one: 16 + 4
        p.itens.append({ g.prod, g.tam, quant, 5, { { g.cor, quant } }, QString() });
        return p;
    };
    Aparelho b;
    ASSERT_TRUE(b.ok) << b.erro.toStdString();
    const qint64 idA = a.Grava(pedidoDe(2));
    ASSERT_EQ(a.Envia(), QString());
    const qint64 idB = b.Grava(pedidoDe(2));
    const QString e = b.Envia();
    EXPECT_TRUE(e.startsWith(ComDica("Incluir Reserva Pedido 2 "))) << e.toStdString();
    EXPECT_TRUE(e.contains("PROC_NEGADO")) << e.toStdString();
    EXPECT_EQ(
        b.local(QStringLiteral("select status || '/' || cod_cli from pedidos where pedido_id = %1").arg(idB)),
        "I/77")
        << "volta a 'I' com o cliente local";
    EXPECT_EQ(
        b.fb("select count(*) from reserva_estoque where id_item_catalogo = " + QString::number(idB)), "0")
        << "o primeiro bloco (16 linhas) também é removido";
    const QString texto = TraduzNegacaoReserva(b.dm.db, e);
    EXPECT_TRUE(texto.contains(
        QStringLiteral("do Produto %1 do Tamanho %2 na cor %3-").arg(g.prod, g.tam).arg(g.cor)))
        << texto.toStdString();
    // "Consultar" says why the order waits: refused, with the refusal's text.
    const EsperaEnvio espera = MotivoEspera(b.dm.db, int(idB));
    EXPECT_EQ(espera.tipo, EsperaEnvio::Tipo::Recusado);
    EXPECT_EQ(espera.Texto(), QStringLiteral("Recusado pelo servidor: ") + texto);

    // The user edits the quantity to what is free; the next run sends it.
    ASSERT_TRUE(b.dm.db.exec(
        QStringLiteral("update pedidos_cores set quant = 1 where pedido_id = %1 and cod_prod = '%2';"
                       " update pedidos_itens set quant_ped = 1 where pedido_id = %1 and cod_prod = '%2'")
            .arg(idB)
            .arg(g.prod)));
    ASSERT_EQ(b.Envia(), QString()) << b.log.toStdString();
    ConfereNoBackOffice(idA);
    b.dm.db.exec("select 1");
    EXPECT_FALSE(
        b.local(QStringLiteral("select numero from pedidos where pedido_id = %1").arg(idB)).isEmpty());
    EXPECT_EQ(MotivoEspera(b.dm.db, int(idB)).tipo, EsperaEnvio::Tipo::Nenhuma) << "sent: nothing to say";
}

// Two orders alike in every argument and saved in the same second are two orders: each carries its
// own resend key (given at save time), and the back office tells them apart by it.
TEST_F(EnviaPedidosPilha, PedidosIguaisSalvosNoMesmoSegundoTemNumerosELinhasProprios)
{
    Pedido p;
    p.itens = Itens(2, 3, 10);
    const qint64 a1 = a.Grava(p);
    const qint64 a2 = a.Grava(p);
    ASSERT_TRUE(
        a.dm.db.exec(QStringLiteral("update pedidos set data_alt_reg = (select min(data_alt_reg) from"
                                    " pedidos), chave_envio = '{' || upper(hex(randomblob(16))) || '}'")));
    ASSERT_EQ(
        a.local("select count(distinct data_alt_reg) || '/' || count(distinct chave_envio) from pedidos"),
        "1/2");
    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_NE(numero(a1), numero(a2));
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "2");
    ConfereNoBackOffice(a1);
    ConfereNoBackOffice(a2);
    for (qint64 id : { a1, a2 })
        EXPECT_EQ(a.fb("select chave_app from pedido where numero = " + numero(id)),
            a.local(QStringLiteral("select chave_envio from pedidos where pedido_id = %1").arg(id)));
}

// A header stored by an app that sent no key, whose reply was lost: the device, now with keys,
// sends it again with one, and gets the first number (the back office recognises it the old way
// and keeps the key from then on).
TEST_F(EnviaPedidosPilha, CabecalhoDeUmAppSemChaveAindaRecebeOPrimeiroNumero)
{
    Pedido p;
    p.itens = Itens(1, 1, 12);
    const qint64 id = a.Grava(p);
    InterrompeEnvioApos(2); // the reservation block, then the header: its reply lost
    ASSERT_EQ(a.Envia(), TextoEnvioInterrompido());
    InterrompeEnvioApos(0);
    const QString primeiro = a.fb("select numero from pedido where imei = '" + a.imei + "'");
    ASSERT_FALSE(primeiro.isEmpty());
    QString msg;
    ASSERT_TRUE(a.exec("update pedido set chave_app = null where numero = " + primeiro, &msg))
        << msg.toStdString();
    ASSERT_TRUE(a.dm.db.exec(QStringLiteral("update pedidos set chave_envio = null")));

    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_EQ(numero(id), primeiro);
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "1");
    const QString chave
        = a.local(QStringLiteral("select chave_envio from pedidos where pedido_id = %1").arg(id));
    EXPECT_EQ(chave.size(), 38);
    EXPECT_EQ(a.fb("select chave_app from pedido where numero = " + primeiro), chave);
    ConfereNoBackOffice(id);
}

// Several orders in one upload, their calls in flight together: with products of their own, and
// all with the same products (their reservations and colour lines then touch the same stock rows
// and must not meet in the back office). Every order numbered once, with exactly its lines, and
// no reservation left behind.
class VariosPedidosPilha : public EnviaPedidosPilha, public ::testing::WithParamInterface<bool> { };

TEST_P(VariosPedidosPilha, TodosNumeradosUmaVezComAsLinhasExatasESemReservaRestante)
{
    const bool compartilham = GetParam();
    const QVector<Item> pares = Pares();
    constexpr int kPedidos = 5, kItens = 4;
    ASSERT_GE(pares.size(), kPedidos * kItens);
    QVector<qint64> ids;
    for (int k = 0; k < kPedidos; ++k) {
        Pedido p;
        p.itens = pares.mid(compartilham ? 0 : k * kItens, kItens);
        p.obs = QStringLiteral("PEDIDO %1").arg(k);
        ids << a.Grava(p);
    }
    Pedido v; // and a sale, with the first order's products
    v.tipo = u'V';
    v.itens = pares.mid(0, 2);
    ids << a.Grava(v);

    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), QString::number(kPedidos));
    EXPECT_EQ(a.fb("select count(distinct numero) from pedido where imei = '" + a.imei + "'"),
        QString::number(kPedidos));
    for (int k = 0; k < kPedidos; ++k)
        EXPECT_EQ(a.fb("select obs_ped from pedido where numero = " + numero(ids[k])),
            QStringLiteral("PEDIDO %1").arg(k));
    for (qint64 id : ids)
        ConfereNoBackOffice(id);
    EXPECT_EQ(Reservados(a, ids), "0");
    EXPECT_EQ(a.local("select count(*) from reservas_envio"), "0");
}

INSTANTIATE_TEST_SUITE_P(Envio, VariosPedidosPilha, ::testing::Bool(),
    [](const auto& i) { return std::string(i.param ? "mesmosProdutos" : "produtosProprios"); });

// A reservation refused in the middle of a stream of orders, while the header before it is in
// flight: the orders before it numbered, it back to editing with the refusal's text, the ones
// after it untouched, nothing left reserved; once edited, the next run sends everything once.
TEST_F(EnviaPedidosPilha, ReservaRecusadaNoMeioDosPedidosParaAliENadaFicaReservado)
{
    const QVector<Item> pares = Pares();
    ASSERT_GE(pares.size(), 12);
    const Item curto = pares[11];
    const Grade g { curto.prod, curto.tam, curto.cores.first().cor };
    const RestauraEstoque restaura { a, g };
    DeixaLivre(a, g, 1);
    QVector<qint64> ids;
    for (int k = 0; k < 5; ++k) {
        Pedido p;
        p.itens = pares.mid(k * 2, 2);
        if (k == 2)
            p.itens.append({ g.prod, g.tam, 2, 5, { { g.cor, 2 } }, QString() });
        ids << a.Grava(p);
    }
    const QString e = a.Envia();
    EXPECT_TRUE(e.startsWith(ComDica("Incluir Reserva Pedido 2 "))) << e.toStdString();
    EXPECT_TRUE(e.contains("PROC_NEGADO")) << e.toStdString();
    EXPECT_FALSE(numero(ids[0]).isEmpty());
    EXPECT_FALSE(numero(ids[1]).isEmpty());
    EXPECT_EQ(
        a.local(
            QStringLiteral("select status || '/' || cod_cli from pedidos where pedido_id = %1").arg(ids[2])),
        "I/77");
    for (int k : { 3, 4 })
        EXPECT_EQ(a.local(QStringLiteral("select status || '/' || coalesce(numero, '-') from pedidos where"
                                         " pedido_id = %1")
                              .arg(ids[k])),
            "U/-");
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "2");
    EXPECT_EQ(Reservados(a, ids), "0") << "the reservations of the orders after it went too";

    // The user removes the short line; the next run sends the rest, each once.
    ASSERT_TRUE(
        a.dm.db.exec(QStringLiteral("delete from pedidos_cores where pedido_id = %1 and cod_prod = '%2' "
                                    "and tamanho = '%3'; delete from pedidos_itens where pedido_id = %1"
                                    " and cod_prod = '%2' and tamanho = '%3'")
                         .arg(ids[2])
                         .arg(g.prod, g.tam)));
    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(a.fb("select count(*) from pedido where imei = '" + a.imei + "'"), "5");
    for (qint64 id : ids)
        ConfereNoBackOffice(id);
    EXPECT_EQ(Reservados(a, ids), "0");
}

// A block of lines refused while the blocks after it are in flight: the block before it
// recorded, the refused one still marked, those after it recorded when the back office took them
// (still marked when they never went), today's message; the next run leaves every line once.
TEST_F(EnviaPedidosPilha, BlocoDeItensRecusadoComOutrosEmVooGuardaOsAnterioresESegueDepois)
{
    // Product-and-size pairs of their own for each block, so that the blocks go together.
    TabelaResultado t;
    QString msg;
    a.dm.OpenFB(&t, &msg,
        QStringLiteral("select first 62 cod_prod, tamanho from estoque_detalhado where cod_prod <> '10000'"
                       " and cod_prod <> '%1' group by cod_prod, tamanho order by cod_prod, tamanho")
            .arg(Grades().first().prod),
        20000);
    ASSERT_TRUE(msg.isEmpty()) << msg.toStdString();
    ASSERT_EQ(t.linhas.size(), 62);
    QVector<qint64> ids;
    int linha = 0;
    for (int k = 0; k < 4; ++k) {
        Pedido p;
        if (k == 0) // one colour row: the upload has a reservation id (the stock hint)
            p.itens = Pares().mid(0, 1);
        while (p.itens.size() < 16) {
            if (k == 1 && p.itens.size() == 8)
                p.itens.append({ QStringLiteral("NAOEXISTE"), QStringLiteral("U"), 1, 1, {}, QString() });
            else {
                p.itens.append({ t.linhas[linha].at(0).toString(), t.linhas[linha].at(1).toString(), 2, 3, {},
                    QString() });
                ++linha;
            }
        }
        ids << a.Grava(p);
    }
    const QString e = a.Envia();
    EXPECT_TRUE(e.startsWith(ComDica("Incluir Itens Pedido 1 "))) << e.toStdString();
    auto marcadosDe = [&](qint64 id) {
        return a.local(
            QStringLiteral("select count(*) from pedidos_itens where pedido_id = %1 and enviar is not null")
                .arg(id));
    };
    EXPECT_EQ(marcadosDe(ids[0]), "0") << "the block before the refused one is recorded";
    EXPECT_EQ(marcadosDe(ids[1]), "16");
    EXPECT_EQ(a.fb("select count(*) from itens_pedido where numero = " + numero(ids[0])), "16");
    EXPECT_EQ(a.fb("select count(*) from itens_pedido where numero = " + numero(ids[1])), "0");
    // A block after the refused one went or not, depending on the moment the refusal came back;
    // either way the device agrees with the back office: taken there means recorded here.
    for (int k = 2; k < 4; ++k) {
        const QString noBackOffice
            = a.fb("select count(*) from itens_pedido where numero = " + numero(ids[k]));
        EXPECT_EQ(marcadosDe(ids[k]), noBackOffice == "16" ? "0" : "16")
            << k << " " << noBackOffice.toStdString();
        EXPECT_TRUE(noBackOffice == "16" || noBackOffice == "0") << k;
    }
    EXPECT_EQ(
        a.fb("select count(*) from reserva_estoque where id_item_catalogo = " + QString::number(ids[0])), "0")
        << "the clean-up removes the run's reservations";

    ASSERT_TRUE(a.dm.db.exec(QStringLiteral("delete from pedidos_itens where cod_prod = 'NAOEXISTE'")));
    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    EXPECT_EQ(marcados(), 0);
    for (qint64 id : ids)
        ConfereNoBackOffice(id);
}

// Edition, procedure level and reservation switch: what reaches the back office.
struct CasoEdicao {
    const char* nome;
    QChar edicao;
    QDate nivel;
    bool empenha;
    int forma;
    const char* formaEsperada;
    bool coresEnviadas;
    bool reservaNosItens;
    const char* aplicativo;
    bool pendenteFica; // the pending-quantity table is not refreshed
};

class EdicoesPilha : public EnviaPedidosPilha, public ::testing::WithParamInterface<CasoEdicao> { };

TEST_P(EdicoesPilha, Cabecalho)
{
    const CasoEdicao c = GetParam();
    a.dm.BASE_DADOS = c.edicao;
    a.dm.versao_store_procedure = c.nivel;
    a.dm.estado.empenha = c.empenha;
    ASSERT_TRUE(a.dm.db.exec(
        "INSERT INTO pedido_pend (cod_prod, cor, tamanho, quant, flag) VALUES ('X', 1, 'M', 1, 'S')"));
    Pedido p;
    p.itens = Itens(3, 4, 20);
    p.forma = c.forma;
    const qint64 id = a.Grava(p);
    ASSERT_EQ(a.Envia(), QString()) << a.log.toStdString();
    const QString n = numero(id);
    EXPECT_EQ(a.fb("select forma_pagto from pedido where numero = " + n), c.formaEsperada);
    EXPECT_EQ(a.fb("select count(*) from cores_pedido where numero = " + n), c.coresEnviadas ? "4" : "0");
    EXPECT_EQ(a.local("select count(*) from pedidos_cores where enviar is not null"), "0");
    EXPECT_EQ(a.fb("select count(*) from itens_pedido where numero = " + n + " and reserva is not null"),
        c.reservaNosItens ? "3" : "0");
    EXPECT_EQ(a.fb("select coalesce(aplicativo, '-') from pedido where numero = " + n), c.aplicativo);
    EXPECT_EQ(a.log.contains("Reservando estoque"), c.reservaNosItens);
    EXPECT_EQ(a.local("select count(*) from pedido_pend where cod_prod = 'X'"), c.pendenteFica ? "1" : "0");
    if (c.edicao == u'S') {
        EXPECT_EQ(a.local("select count(*) from pedido_pend"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Envio, EdicoesPilha,
    ::testing::Values(CasoEdicao { "N_forma11_vai11", u'N', QDate(2022, 4, 10), true, 11, "11", true, true,
                          "Talvora Vendas", false },
        CasoEdicao { "F_forma11_vai31", u'F', QDate(2022, 4, 10), true, 11, "31", false, true,
            "Talvora Vendas", false },
        CasoEdicao { "S_coresLimpasSemEnvio", u'S', QDate(2022, 4, 10), false, 10, "17", false, false,
            "Talvora Vendas", false },
        CasoEdicao { "nivel2020_semReservaNemV2NosItens", u'N', QDate(2020, 1, 24), true, 1, "1", true, false,
            "Talvora Vendas", true },
        CasoEdicao { "nivelAntigo_cabecalhoSemAplicativo", u'N', QDate(2019, 1, 1), false, 1, "1", true,
            false, "-", true },
        CasoEdicao { "reservaDesligada_nadaReservado", u'N', QDate(2022, 4, 10), false, 1, "1", true, false,
            "Talvora Vendas", false }),
    [](const auto& i) { return std::string(i.param.nome); });

// Crash loop: the upload is stopped right after the N-th accepted back-office call, before its
// local statements ran (a device that dies there, or loses the reply); the next run must leave
// every order and sale once in the back office, every quantity exact, every receipt once, and
// nothing marked on the device.
TEST_F(EnviaPedidosPilha, InterrompidoEmCadaChamadaNadaSePerdeNemDuplica)
{
    int chamadas = 0;
    for (int n = 1; n < 60; ++n) {
        Aparelho d;
        ASSERT_TRUE(d.ok) << d.erro.toStdString();
        Pedido p1;
        p1.itens = Itens(17, 18);
        Pedido p2;
        p2.itens = Itens(3, 5, 30);
        Pedido v;
        v.tipo = u'V';
        v.recebido = true;
        v.itens = Itens(2, 3, 60);
        const QVector<qint64> ids { d.Grava(p1), d.Grava(p2), d.Grava(v) };

        InterrompeEnvioApos(n);
        const QString e1 = d.Envia();
        InterrompeEnvioApos(0);
        if (e1.isEmpty()) {
            chamadas = n - 1;
            break;
        }
        ASSERT_EQ(e1, TextoEnvioInterrompido()) << "n=" << n;
        ASSERT_EQ(d.Envia(), QString()) << "n=" << n << "\n" << d.log.toStdString();

        SCOPED_TRACE("interrompido após a chamada " + std::to_string(n));
        EXPECT_EQ(
            d.local(
                "select (select count(*) from pedidos_itens where enviar is not null) + (select count(*) from"
                " pedidos_cores where enviar is not null) + (select count(*) from pedidos where enviar_receb"
                " is not null or status <> 'S')"),
            "0");
        EXPECT_EQ(d.fb("select count(*) from pedido where imei = '" + d.imei + "'"), "2");
        EXPECT_EQ(d.fb("select count(*) from nota_publ where imei = '" + d.imei + "'"), "1");
        EXPECT_EQ(d.fb("select count(*) from recebimentos where imei = '" + d.imei + "'"), "1");
        for (qint64 id : ids)
            ConfereNoBackOffice(d, id);
        if (HasFailure())
            break;
    }
    EXPECT_GT(chamadas, 8) << "o laço deve passar por todas as chamadas do envio";
}

} // namespace
} // namespace vendas::teste
