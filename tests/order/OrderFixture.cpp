/*
 * Fills, reads back and compares the database used by the order tests. BancoPedido::SetUp opens
 * it, adds the catalogue indexes and sets the session state, after which the Insere functions add
 * rows with sensible defaults. They go through Sql, which binds named values and reports a failing
 * statement as a test failure without stopping the caller. Escalar reads one value, while Conteudo
 * and EstadoPedidos turn tables into text so that a test can compare them before and after an
 * operation. ConfereNome is an independent matcher for checking name searches.
 */
#include "OrderFixture.h"

#include "common/Clock.h"
#include "common/SemAcento.h"
#include "common/uUtil.h"
#include "order/IndicesCatalogo.h"

#include <QRegularExpression>

namespace vendas::teste_pedido {

namespace {

// Lets callers leave optional text empty and still get NULL in the column, which queries treat
// differently from ''.
QVariant NuloSeVazio(const QString& t)
{
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// The keys are placeholder names without the colon: "c" fills :c.
void Liga(Query& q, const QVariantMap& valores)
{
    for (auto it = valores.begin(); it != valores.end(); ++it)
        q.bind(it.key(), it.value());
}

} // namespace

// The failure shows the statement with the database's message, because the reported line is this
// one and not the caller's.
void Sql(Db& db, const QString& sql, const QVariantMap& valores)
{
    Query q(db, sql);
    Liga(q, valores);
    if (!q.exec())
        ADD_FAILURE() << sql.toStdString() << " -> " << q.error().toStdString();
}

// Returns the first column of the first row. A null result without a failure can mean either no
// row or a NULL value; a query error is reported as well.
QVariant Escalar(Db& db, const QString& sql, const QVariantMap& valores)
{
    Query q(db, sql);
    Liga(q, valores);
    // next() is false both at the end of the rows and on an error, so the error text has to tell
    // them apart.
    if (!q.next()) {
        if (!q.error().isEmpty())
            ADD_FAILURE() << sql.toStdString() << " -> " << q.error().toStdString();
        return {};
    }
    return q.value(0);
}

// Without a name, product 123 is called "PRODUTO 123". The picture hash is the same fixed text for
// each product.
void InsereProduto(Db& db, const Produto& p)
{
    Sql(db,
        QStringLiteral("INSERT INTO produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda, "
                       "preco_venda_lj,"
                       " inativo, tipo_preco, id_global, md5_foto) VALUES (:c, :b, :n, 'PC', :e, :pv, :pl, "
                       ":i, :tp, :g, 'md5')"),
        { { QStringLiteral("c"), p.codigo }, { QStringLiteral("b"), NuloSeVazio(p.codBarra) },
            { QStringLiteral("n"), p.nome.isEmpty() ? QStringLiteral("PRODUTO ") + p.codigo : p.nome },
            { QStringLiteral("e"), p.estoque }, { QStringLiteral("pv"), p.precoVenda },
            { QStringLiteral("pl"), p.precoVendaLj }, { QStringLiteral("i"), p.inativo },
            { QStringLiteral("tp"), NuloSeVazio(p.tipoPreco) },
            { QStringLiteral("g"), NuloSeVazio(p.idGlobal) } });
}

// Only html turns into NULL when empty; an empty supplier code is stored as empty text.
void InsereCor(Db& db, int numero, const QString& nome, const QString& codFornecedor, const QString& html)
{
    Sql(db,
        QStringLiteral(
            "INSERT INTO cores (NUMERO, NOME, COD_COR, TOM, COR_HTML) VALUES (:n, :nome, :cod, 0, :html)"),
        { { QStringLiteral("n"), numero }, { QStringLiteral("nome"), nome },
            { QStringLiteral("cod"), codFornecedor }, { QStringLiteral("html"), NuloSeVazio(html) } });
}

void InsereCorProduto(Db& db, const QString& produto, int cor)
{
    Sql(db, QStringLiteral("INSERT INTO cores_prod (cod_prod, cod_cor) VALUES (:p, :c)"),
        { { QStringLiteral("p"), produto }, { QStringLiteral("c"), cor } });
}

// The prices are variants so that a size can be stored with NULL instead of a price of its own.
void InsereTamanho(Db& db, const QString& produto, int autoinc, const QString& tamanho,
    const QVariant& precoVenda, const QVariant& precoVendaLj, const QString& detalhe)
{
    Sql(db,
        QStringLiteral(
            "INSERT INTO tamanho_prod (cod_prod, autoinc, tamanho, preco_venda, preco_venda_lj, detalhe)"
            " VALUES (:p, :a, :t, :pv, :pl, :d)"),
        { { QStringLiteral("p"), produto }, { QStringLiteral("a"), autoinc },
            { QStringLiteral("t"), tamanho }, { QStringLiteral("pv"), precoVenda },
            { QStringLiteral("pl"), precoVendaLj }, { QStringLiteral("d"), NuloSeVazio(detalhe) } });
}

// A table name can't be bound, so it is placed into the text. This serves any stock table that has
// these four columns.
void InsereEstoque(
    Db& db, const QString& tabela, const QString& produto, int cor, const QString& tamanho, double quant)
{
    Sql(db,
        QStringLiteral("INSERT INTO %1 (cod_prod, cor, tamanho, quant) VALUES (:p, :c, :t, :q)").arg(tabela),
        { { QStringLiteral("p"), produto }, { QStringLiteral("c"), cor }, { QStringLiteral("t"), tamanho },
            { QStringLiteral("q"), quant } });
}

// Returns the id that InsereLinhaSalva needs, so the header has to be inserted before its lines.
// Status, number and the receipt flag are variants so that they can be NULL.
int InserePedidoSalvo(
    Db& db, const QVariant& status, const QVariant& numero, const QVariant& enviarReceb, const QString& tipo)
{
    Sql(db,
        QStringLiteral("INSERT INTO pedidos (numero, data, valor, cod_cli, status, tipo, enviar_receb)"
                       " VALUES (:n, '2024-05-01', 0, 1, :s, :t, :r)"),
        { { QStringLiteral("n"), numero }, { QStringLiteral("s"), status }, { QStringLiteral("t"), tipo },
            { QStringLiteral("r"), enviarReceb } });
    // Must be read right after the insert, since the next one on this connection replaces it.
    return int(db.lastInsertRowid());
}

// Writes one line at two levels: the item by product and size, and the quantity by colour.
void InsereLinhaSalva(Db& db, int pedidoId, const QString& produto, int cor, const QString& tamanho,
    double quant, const QVariant& enviar)
{
    const QVariantMap v = { { QStringLiteral("id"), pedidoId }, { QStringLiteral("p"), produto },
        { QStringLiteral("c"), cor }, { QStringLiteral("t"), tamanho }, { QStringLiteral("q"), quant },
        { QStringLiteral("e"), enviar } };
    // OR IGNORE allows a second colour of an item whose key is already there. The item then keeps
    // the quantity of the first call, for instance 2, while pedidos_cores gets a row for each
    // colour. The statement has no :c, so it gets a map of its own.
    Sql(db,
        QStringLiteral("INSERT OR IGNORE INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, "
                       "autoinc_tam, enviar)"
                       " VALUES (:id, :p, :t, :q, 10, 1, :e)"),
        { { QStringLiteral("id"), pedidoId }, { QStringLiteral("p"), produto },
            { QStringLiteral("t"), tamanho }, { QStringLiteral("q"), quant },
            { QStringLiteral("e"), enviar } });
    Sql(db,
        QStringLiteral(
            "INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam, enviar)"
            " VALUES (:id, :p, :c, :t, :q, 1, :e)"),
        v);
}

// The caller passes just what matters to the test; other columns keep the defaults below or are
// left out of the statement.
void InsereConta(Db& db, const QVariantMap& valores)
{
    // The order date is the day at which SetUp fixes the clock.
    QVariantMap v = { { QStringLiteral("data"), QStringLiteral("2024-05-02") },
        { QStringLiteral("data_entr"), QStringLiteral("2024-05-10") }, { QStringLiteral("cod_cli"), 12 },
        { QStringLiteral("opcao_preco"), QStringLiteral("A") },
        { QStringLiteral("tipo"), QStringLiteral("P") } };
    // insert replaces a default with the same key and adds keys that are new, so spelling must
    // match: "COD_CLI" would add a second entry instead of replacing cod_cli.
    for (auto it = valores.begin(); it != valores.end(); ++it)
        v.insert(it.key(), it.value());
    QStringList colunas, nomes;
    // Each key serves as both column and placeholder: cod_cli gives the column cod_cli and the
    // value :cod_cli. Filling both lists in one loop keeps them in step.
    for (auto it = v.begin(); it != v.end(); ++it) {
        colunas << it.key();
        nomes << QLatin1Char(':') + it.key();
    }
    Sql(db, QStringLiteral("INSERT INTO conta (%1) VALUES (%2)").arg(colunas.join(u','), nomes.join(u',')),
        v);
}

// With a null total, quantity times price is stored, so 2 at 10 gives 20. An explicit total allows
// a row whose total differs from that product. Returns the row id of the new item.
qlonglong InsereItem(Db& db, const Item& i)
{
    Sql(db,
        QStringLiteral(
            "INSERT INTO conta_itens (cod_prod, nome, observacao, quant, preco, total, origem, "
            "quant_cancelar,"
            " acrescimo, desconto, atendente, foto, codigo_cor, codigo_cor_forn, nome_cor, tamanho, autoinc)"
            " VALUES (:p, :n, :o, :q, :pr, :t, 0, 0, 0, 0, 1, :f, :c, NULL, :nc, :tam, :a)"),
        { { QStringLiteral("p"), i.produto }, { QStringLiteral("n"), i.produto + QStringLiteral("-PRODUTO") },
            { QStringLiteral("o"), i.observacao }, { QStringLiteral("q"), i.quant },
            { QStringLiteral("pr"), i.preco },
            { QStringLiteral("t"), i.total.isNull() ? QVariant(i.quant * i.preco) : i.total },
            { QStringLiteral("f"), i.foto }, { QStringLiteral("c"), i.cor },
            { QStringLiteral("nc"), NuloSeVazio(i.nomeCor) }, { QStringLiteral("tam"), i.tamanho },
            { QStringLiteral("a"), i.autoinc } });
    return db.lastInsertRowid();
}

// Writes each row as name=value pairs joined by "|". Rows are sorted at the end, so two tables
// with the same content compare equal even if the rows were written in another order.
QStringList Conteudo(Db& db, const QString& tabela)
{
    QStringList linhas;
    Query q(db, QStringLiteral("SELECT * FROM %1").arg(tabela));
    while (q.next()) {
        QStringList campos;
        for (int c = 0; c < q.columnCount(); ++c) {
            const QVariant v = q.value(c);
            // Numbers print as numbers whether stored as integer or real; text is quoted.
            QString texto;
            // NULL gets its own mark so that it differs from empty text, which prints as two
            // quotes. A stored 2 and 2.0 both print as 2.
            if (v.isNull())
                texto = QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::QString)
                texto = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
            else if (v.typeId() == QMetaType::QByteArray)
                texto
                    = QStringLiteral("x'") + QString::fromLatin1(v.toByteArray().toHex()) + QLatin1Char('\'');
            else
                texto = QString::number(v.toDouble(), 'g', 15);
            campos << q.columnName(c) + QLatin1Char('=') + texto;
        }
        linhas << campos.join(u'|');
    }
    // Without this check an error such as a missing table would look like an empty one, and two
    // failed reads would compare equal.
    EXPECT_TRUE(q.error().isEmpty()) << q.error().toStdString();
    linhas.sort();
    return linhas;
}

// A heading goes before each table's rows, so a difference can be traced to its table and a row
// can't be taken for one of the next table. Comparing two results shows whether an operation left
// these tables alone.
QStringList EstadoPedidos(Db& db)
{
    QStringList tudo;
    for (const char* t :
        { "pedidos", "pedidos_itens", "pedidos_cores", "conta", "conta_itens", "produtos" }) {
        tudo << QStringLiteral("## ") + QString::fromLatin1(t);
        tudo << Conteudo(db, QString::fromLatin1(t));
    }
    return tudo;
}

// Accepts a name that contains the text anywhere, with % standing for any run of characters and _
// for exactly one, as in SQL LIKE. "12%3" becomes ^.*12.*3.*$ and matches "X1203Y". An empty text
// matches any name.
bool ConfereNome(const QString& nome, const QString& texto)
{
    QString re;
    // Text and name are folded the same way, so accents don't decide the match. Characters other
    // than the two wildcards are escaped, which keeps a "." or "(" in the search literal.
    for (const QChar c : SemAcento::Dobra(texto)) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    // The option lets "." match a line break too, so a name that holds one is still found.
    const QRegularExpression r(
        QStringLiteral("^.*") + re + QStringLiteral(".*$"), QRegularExpression::DotMatchesEverythingOption);
    return r.match(SemAcento::Dobra(nome)).hasMatch();
}

// The order counts: the pass phrase is set before Conecta uses it, and the indexes and the UPDATE
// need the open connection.
void BancoPedido::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // A throwaway key for a throwaway file.
    dm.cfg.fraseSenhaBanco = uUtil::NovoGUID();
    QString erro;
    ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    ASSERT_TRUE(CriaIndicesCatalogo(dm.db, &erro)) << erro.toStdString();
    // The old-size mark UN is also set in the session state below; the two must stay equal, or
    // code reading one would disagree with code reading the other.
    Sql(dm.db, QStringLiteral("UPDATE configuracoes SET tam_antigos = 'UN', cor_antigos = 999"));
    dm.BASE_DADOS = u'N';
    dm.estado.VAR_TAM_ANTIGOS = QStringLiteral("UN");
    dm.estado.OpcaoPreco = QStringLiteral("A");
    Clock::setFixed(QDateTime(QDate(2024, 5, 2), QTime(14, 30, 5)));
}

void BancoPedido::TearDown()
{
    // The fixed time is shared by the process and would otherwise carry over into tests that use
    // another fixture.
    Clock::reset();
}

} // namespace vendas::teste_pedido
