/*
 * Turns a typed or scanned code into a product with its prices, and builds the stock and price
 * texts for it. BuscaPreco tries the readings in a fixed order: composite code, barcode table,
 * cod_barra, plain product code and, last, the code fitted to the old length. The SQL differs by
 * edition, but the price queries return the same column aliases, so one reader fills
 * ResultadoPreco for them. Nothing is kept between calls: settings from LeParametrosLeitura and
 * results travel as parameters.
 */
#include "lookups/PesquisaPreco.h"

#include "common/Formatos.h"
#include "common/uUtil.h"
#include "store/Db.h"

namespace vendas {

namespace {

const QString kNaoEncontrado = QStringLiteral("Produto não encontrado.");
const QString kInvalido = QStringLiteral("Código de produto inválido.");

// Name of the retail price column by edition; chosen from two fixed names, never from input.
QString ColunaVarejo(QChar edicao)
{
    return edicao == u'N' ? QStringLiteral("preco_venda_lj") : QStringLiteral("preco_venda");
}

// Single-price query of the edition.
QString SqlPrecoUnico(QChar edicao)
{
    // Here desconto_auto alone decides the discount: 200 with 10 gives 200 * (1 - 0.1) = 180. The
    // PROMOCAO flag comes from a separate table and does not change the price. The 100.0 keeps the
    // division fractional even for an integer percentage.
    if (edicao == u'S')
        return QStringLiteral(
            "SELECT codigo, nome,"
            " CASE WHEN desconto_auto IS NOT NULL THEN preco_venda * (1 - desconto_auto / 100.0)"
            " ELSE preco_venda END AS PRECO_VENDA, '1' AS TIPO_PRECO,"
            " CASE WHEN desconto_auto IS NOT NULL THEN preco_venda * (1 - desconto_auto / 100.0)"
            " ELSE preco_venda END AS PRECO_VENDA_LJ, '' AS LOCALIZACAO, unidade AS UNIDADE,"
            " desconto_auto AS DESCONTO_AUTO,"
            " CASE WHEN EXISTS (SELECT 1 FROM PROMOCAO pr WHERE pr.COD_PROD = produtos.codigo AND pr.STATUS "
            "= 1)"
            " THEN 'S' ELSE 'N' END AS PROMOCAO"
            " FROM produtos WHERE codigo = :codigo");
    if (edicao == u'F')
        return QStringLiteral("SELECT codigo, nome, preco_venda AS PRECO_VENDA, '1' AS TIPO_PRECO,"
                              " preco_venda AS PRECO_VENDA_LJ, '' AS LOCALIZACAO, unidade AS UNIDADE,"
                              " NULL AS DESCONTO_AUTO, 'N' AS PROMOCAO FROM produtos WHERE codigo = :codigo");
    // In this query the discount counts only while promocao is 'S'; otherwise a stored
    // desconto_auto is ignored and returned as NULL, so price and percentage agree.
    return QStringLiteral(
        "SELECT codigo, nome,"
        " CASE WHEN promocao = 'S' AND desconto_auto IS NOT NULL THEN preco_venda * (1 - desconto_auto / "
        "100.0)"
        " ELSE preco_venda END AS PRECO_VENDA, tipo_preco AS TIPO_PRECO,"
        " CASE WHEN promocao = 'S' AND desconto_auto IS NOT NULL THEN %1 * (1 - desconto_auto / 100.0)"
        " ELSE %1 END AS PRECO_VENDA_LJ, localizacao AS LOCALIZACAO, unidade AS UNIDADE,"
        " CASE WHEN promocao = 'S' AND desconto_auto IS NOT NULL THEN desconto_auto END AS DESCONTO_AUTO,"
        " PROMOCAO FROM produtos WHERE codigo = :codigo")
        .arg(ColunaVarejo(u'N'));
}

// Size-price query: the edition-'N' query with the prices of one size.
QString SqlPrecoTamanho(QChar edicao)
{
    const QString tipo = edicao == u'N' ? QStringLiteral("p.tipo_preco") : QStringLiteral("'1'");
    // Only column names fixed in this code are pasted into the text; code and size stay bound.
    // Because of the inner join, a product without that size gives no row.
    return QStringLiteral(
        "SELECT p.codigo, p.nome,"
        " CASE WHEN p.promocao = 'S' AND p.desconto_auto IS NOT NULL"
        " THEN t.preco_venda * (1 - p.desconto_auto / 100.0) ELSE t.preco_venda END AS PRECO_VENDA,"
        " %1 AS TIPO_PRECO,"
        " CASE WHEN p.promocao = 'S' AND p.desconto_auto IS NOT NULL"
        " THEN t.%2 * (1 - p.desconto_auto / 100.0) ELSE t.%2 END AS PRECO_VENDA_LJ,"
        " p.localizacao AS LOCALIZACAO, p.unidade AS UNIDADE,"
        " CASE WHEN p.promocao = 'S' AND p.desconto_auto IS NOT NULL THEN p.desconto_auto END AS "
        "DESCONTO_AUTO,"
        " p.PROMOCAO FROM produtos p JOIN tamanho_prod t ON t.cod_prod = p.codigo"
        " WHERE p.codigo = :codigo AND t.tamanho = :tamanho")
        .arg(tipo, ColunaVarejo(edicao));
}

// Reads the current row of a price query into `r`.
void LeLinhaPreco(Query& q, ResultadoPreco* r)
{
    // Columns are read by alias, so a price query must offer all of these names. A NULL price
    // becomes 0, while descontoAuto stays a QVariant so that "none" differs from 0.
    r->codigo = q.value(QStringLiteral("codigo")).toString();
    r->nome = q.value(QStringLiteral("nome")).toString();
    r->precoVenda = q.value(QStringLiteral("PRECO_VENDA")).toDouble();
    r->precoVendaLj = q.value(QStringLiteral("PRECO_VENDA_LJ")).toDouble();
    r->tipoPreco = q.value(QStringLiteral("TIPO_PRECO")).toString().trimmed();
    r->localizacao = q.value(QStringLiteral("LOCALIZACAO")).toString();
    r->unidade = q.value(QStringLiteral("UNIDADE")).toString().trimmed();
    r->descontoAuto = q.value(QStringLiteral("DESCONTO_AUTO"));
    r->promocao = q.value(QStringLiteral("PROMOCAO")).toString().trimmed();
}

// Runs a price query; true when it gave a row (errors count as no row).
bool ConsultaPreco(Db& db, const QString& sql, const QString& codigo, const QString& tamanho, bool comTamanho,
    ResultadoPreco* r)
{
    Query q(db, sql);
    q.bind(QStringLiteral(":codigo"), codigo);
    if (comTamanho)
        q.bind(QStringLiteral(":tamanho"), tamanho);
    // `r` is left untouched when there is no row, so BuscaPreco can pass the same result to its
    // second attempt.
    if (!q.next())
        return false;
    LeLinhaPreco(q, r);
    return true;
}

// Prices per size of a product (tipo_preco 2): sizes with a non-zero wholesale price.
QList<PrecoTamanho> PrecosPorTamanho(Db& db, QChar edicao, const QString& codigo)
{
    QList<PrecoTamanho> r;
    // The zero test looks at the stored price, before any discount, and COALESCE makes it drop
    // NULL prices too.
    Query q(db,
        QStringLiteral("SELECT t.tamanho,"
                       " CASE WHEN p.promocao = 'S' AND p.desconto_auto IS NOT NULL"
                       " THEN t.preco_venda * (1 - p.desconto_auto / 100.0) ELSE t.preco_venda END,"
                       " CASE WHEN p.promocao = 'S' AND p.desconto_auto IS NOT NULL"
                       " THEN t.%1 * (1 - p.desconto_auto / 100.0) ELSE t.%1 END"
                       " FROM tamanho_prod t JOIN produtos p ON p.codigo = t.cod_prod"
                       " WHERE t.cod_prod = :codigo AND COALESCE(t.preco_venda, 0) <> 0 ORDER BY t.autoinc")
            .arg(ColunaVarejo(edicao)));
    q.bind(QStringLiteral(":codigo"), codigo);
    while (q.next())
        r.append({ q.value(0).toString().trimmed(), q.value(1).toDouble(), q.value(2).toDouble() });
    return r;
}

// Product type and how many products have the code; -1 count on error.
int TipoProduto(Db& db, QChar edicao, const QString& codigo, QString* tipo)
{
    // An aggregate without GROUP BY gives one row even when nothing matches, so an unknown code
    // returns 0, with an empty type in edition 'N'. On -1 `tipo` is not written.
    Query q(db, QStringLiteral("SELECT MAX(tipo_preco), COUNT(*) FROM produtos WHERE codigo = :codigo"));
    q.bind(QStringLiteral(":codigo"), codigo);
    if (!q.next())
        return -1;
    *tipo = edicao == u'N' ? q.value(0).toString().trimmed() : QStringLiteral("1");
    return q.value(1).toInt();
}

ResultadoPreco NaoAchou(const QString& mensagem)
{
    ResultadoPreco r;
    r.mensagem = mensagem;
    return r;
}

// Result of the size-price query shown in the single-price panel.
ResultadoPreco PorTamanho(Db& db, const ParametrosLeitura& p, const QString& produto, const QString& tamanho)
{
    ResultadoPreco r;
    if (!ConsultaPreco(db, SqlPrecoTamanho(p.edicao), produto, tamanho, true, &r))
        return NaoAchou(kNaoEncontrado);
    r.achou = true;
    return r;
}

} // namespace

ParametrosLeitura LeParametrosLeitura(
    Db& db, QChar edicao, const QString& tamAntigos, const QString& corAntigos)
{
    ParametrosLeitura p;
    p.edicao = edicao;
    p.tamAntigos = tamAntigos;
    p.corAntigos = corAntigos;
    Query q(db,
        QStringLiteral("SELECT CARACTER_SUBST_LEIT_COD_BARRA, "
                       "CARACTER_SUBST_LEIT_COD_B_TAM,NAO_DEIXA_VENDER_SEM_COR_TAM,"
                       "   TAMCDANTIGO,LEITURA_ANTIGOS FROM configuracoes"));
    // Nothing from the record has been assigned yet, so returning here keeps the defaults;
    // edition, old size and old colour are already set.
    if (!q.next() || q.value(4).toString().trimmed().isEmpty())
        return p;
    p.substBarra = q.value(0).toString();
    p.substTamanho = q.value(1).toString();
    p.naoVendeSemCorTam = q.value(2).toString().trimmed();
    p.tamCdAntigo = q.value(3).toInt();
    p.leituraAntigos = q.value(4).toString().trimmed();
    return p;
}

// Three forms are tried: a code with '&' or '#', a ten-character old code, and the whole text as
// product when leituraAntigos is 'S'. If the final colour and size check fails, those two are
// cleared but `produto` keeps its value.
bool LeCodigoBarra(
    Db& db, const ParametrosLeitura& p, const QString& lido, QString* produto, QString* cor, QString* tamanho)
{
    QString codigo = lido;
    if (!p.substBarra.isEmpty()) {
        // Only the first occurrence is replaced: with substBarra "*", "123*G0007" becomes
        // "123&G0007".
        const int i = codigo.indexOf(p.substBarra);
        if (i >= 0)
            codigo.replace(i, p.substBarra.size(), QStringLiteral("&"));
    }
    bool ok = false;
    const int e = codigo.indexOf(u'&');
    const int h = codigo.indexOf(u'#');
    if (e >= 0 || h >= 0) {
        // '&' wins when both marks are present. The last four characters are the colour and those
        // before them the size: "123&GG0007" gives 123, GG and 0007. With four or fewer after the
        // mark, corte is 0 and the size is empty.
        const int pos = e >= 0 ? e : h;
        const QString resto = codigo.mid(pos + 1);
        const int corte = qMax(0, int(resto.size()) - 4);
        *produto = codigo.left(pos).trimmed();
        *tamanho = resto.left(corte).trimmed();
        const QString fim = resto.mid(corte);
        // After '&' the colour stays text; after '#' it becomes a number offset by 1000000, so
        // 0007 gives 1000007.
        if (e >= 0) {
            *cor = fim.trimmed();
            // The swap is made only when both texts have the same length, so the size part keeps
            // its length.
            if (!p.substTamanho.isEmpty() && tamanho->contains(p.substTamanho)
                && p.substTamanho.size() == p.tamAntigos.size()) {
                const int i = tamanho->indexOf(p.substTamanho);
                tamanho->replace(i, p.substTamanho.size(), p.tamAntigos);
            }
        } else {
            *cor = QString::number(1000000 + uUtil::SoNumeros(fim).toLongLong());
        }
        ok = true;
    } else {
        QString tam;
        if (codigo.size() == 10) {
            // Old code: product (1-5), colour code (6-8), old size code (9-10). The synchronised
            // tamanho_antigos keeps the product in cod_prod and the old size code in codigo.
            const QString prod = codigo.left(5).trimmed();
            bool numero = false;
            // "0012305642" splits into product 00123, colour code 056 and size code 42. A size
            // part that is not a number skips the lookup.
            const int codTam = codigo.mid(8, 2).trimmed().toInt(&numero);
            if (numero) {
                Query q(db,
                    QStringLiteral("SELECT a.tamanho, a.tamanho2,"
                                   " EXISTS (SELECT 1 FROM tamanho_prod t WHERE t.cod_prod = :prod"
                                   " AND t.tamanho = a.tamanho)"
                                   " FROM tamanho_antigos a WHERE a.cod_prod = :prod AND a.codigo = :cod"));
                q.bind(QStringLiteral(":prod"), prod).bind(QStringLiteral(":cod"), codTam);
                // The third column tells whether the product has a.tamanho among its sizes; if
                // not, tamanho2 is used.
                if (q.next() && !q.value(0).isNull())
                    tam = q.value(2).toInt() ? q.value(0).toString() : q.value(1).toString();
            }
            // With a blank size `ok` stays false and the ten characters are tried whole below. The
            // colour may stay empty without refusing the code.
            if (!tam.trimmed().isEmpty()) {
                *produto = prod;
                *tamanho = tam.trimmed();
                Query c(db, QStringLiteral("SELECT numero FROM cores WHERE cod_cor = :cod"));
                c.bind(QStringLiteral(":cod"), codigo.mid(5, 3).trimmed());
                *cor = c.next() ? c.value(0).toString() : QString();
                ok = true;
            }
        }
        if (!ok) {
            if (p.leituraAntigos != QLatin1String("S"))
                return false;
            *produto = codigo;
            *tamanho = p.tamAntigos;
            *cor = p.corAntigos;
            ok = true;
        }
    }
    // One colour row plus one size row makes 2; another sum clears both values and refuses the
    // code.
    if (ok && p.naoVendeSemCorTam == QLatin1String("S")) {
        Query q(db,
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM CORES_PROD WHERE COD_PROD = :prod AND COD_COR = :cor)"
                " + (SELECT COUNT(*) FROM TAMANHO_PROD WHERE COD_PROD = :prod AND TAMANHO = :tam)"));
        q.bind(QStringLiteral(":prod"), *produto).bind(QStringLiteral(":cor"), *cor);
        q.bind(QStringLiteral(":tam"), *tamanho);
        if (q.next() && q.value(0).toInt() != 2) {
            cor->clear();
            tamanho->clear();
            return false;
        }
    }
    return ok;
}

// Two rows are enough to decide: the first must have code 0 and there must be no second. Customer
// 0 alone at 5 percent gives 5; customers 0 and 15 together give 0.
double DescontoBalcao(Db& db, QChar edicao)
{
    if (edicao != u'N')
        return 0;
    Query q(db,
        QStringLiteral("SELECT CODIGO, DESCONTO_ITENS  FROM CLIENTES  WHERE DESCONTO_ITENS IS NOT NULL AND "
                       "DESCONTO_ITENS>=0.01  ORDER BY CODIGO"));
    if (!q.next())
        return 0;
    const QString codigo = q.value(0).toString();
    const double desconto = q.value(1).toDouble();
    if (q.next() || codigo != QLatin1String("0"))
        return 0;
    return desconto;
}

// `codigo` starts as the text read and is replaced once a reading names a product; `achou` then
// blocks the later barcode steps. Size prices can return early, while the other paths meet at the
// single-price query.
ResultadoPreco BuscaPreco(Db& db, const ParametrosLeitura& p, const QString& lido)
{
    QString codigo = lido;
    bool achou = false;
    if (codigo.contains(u'&') || codigo.contains(u'#')) {
        QString produto, cor, tamanho;
        // The result is not needed: with '&' or '#' present the product part is filled either way,
        // and it is checked next.
        LeCodigoBarra(db, p, codigo, &produto, &cor, &tamanho);
        QString tipo;
        // Only a code held by exactly one product counts. On 0, several or an error, the text goes
        // on unchanged to the next steps.
        if (TipoProduto(db, p.edicao, produto, &tipo) == 1) {
            if (tipo != QLatin1String("1"))
                return PorTamanho(db, p, produto, tamanho);
            codigo = produto;
            achou = true;
        }
    }
    if (!achou && p.edicao == u'N') {
        Query q(db,
            QStringLiteral("SELECT COD_PROD, COD_COR, TAMANHO FROM CODIGO_BARRA_PROD WHERE COD_BARRA = :c"));
        q.bind(QStringLiteral(":c"), codigo);
        if (q.next()) {
            const QString produto = q.value(0).toString();
            const QString tamanho = q.value(2).toString();
            achou = true;
            QString tipo;
            // A missing product or a failed read leaves the type empty, which takes the size
            // branch; if that finds nothing, the product code still goes to the single-price
            // query.
            TipoProduto(db, p.edicao, produto, &tipo);
            if (tipo == QLatin1String("1")) {
                codigo = produto;
            } else {
                ResultadoPreco r = PorTamanho(db, p, produto, tamanho);
                if (r.achou)
                    return r;
                codigo = produto;
            }
        }
    }
    // A product whose own codigo equals the text wins over one with that cod_barra: NOT EXISTS
    // then gives no row and `codigo` stays as read.
    if (!achou && QList<int>({ 8, 12, 13, 14 }).contains(int(codigo.size()))) {
        Query q(db,
            QStringLiteral("SELECT codigo FROM produtos WHERE cod_barra = :c"
                           " AND NOT EXISTS (SELECT 1 FROM produtos WHERE codigo = :c) LIMIT 1"));
        q.bind(QStringLiteral(":c"), codigo);
        if (q.next()) {
            const QString produto = q.value(0).toString();
            if (produto.trimmed().isEmpty())
                return NaoAchou(kInvalido);
            codigo = produto;
        }
    }
    if (codigo.trimmed().isEmpty())
        return NaoAchou(kInvalido);

    ResultadoPreco r;
    bool linha = ConsultaPreco(db, SqlPrecoUnico(p.edicao), codigo, {}, false, &r);
    // The retry fits the text to the old length: with tamCdAntigo 5, "1234567" is cut to "12345",
    // while a shorter code goes through ZerosEsquerda.
    if (!linha && p.tamCdAntigo > 0 && p.leituraAntigos == QLatin1String("S")) {
        const QString antigo = codigo.size() > p.tamCdAntigo ? codigo.left(p.tamCdAntigo)
                                                             : uUtil::ZerosEsquerda(codigo, p.tamCdAntigo);
        linha = ConsultaPreco(db, SqlPrecoUnico(u'N'), antigo, {}, false, &r);
    }
    if (!linha)
        return NaoAchou(kNaoEncontrado);
    r.achou = true;
    // A type other than "1" asks for the per-size panel, but the list is filled only for "2",
    // using the code as stored in the row.
    r.painelTamanhos = r.tipoPreco != QLatin1String("1");
    if (r.tipoPreco == QLatin1String("2"))
        r.tamanhos = PrecosPorTamanho(db, p.edicao, r.codigo);
    return r;
}

LinhasEstoque EstoquePreco(Db& db, QChar edicao, const QString& produto)
{
    LinhasEstoque l;
    if (produto.trimmed().isEmpty()) {
        l.total = QStringLiteral("Estoque Total-> --//--");
        return l;
    }
    // The first half lists the registered sizes, with 0 for those without stock; the second adds
    // stock held under unregistered sizes. Sums within 0.0001 of zero count as zero, which hides
    // rounding residue. Other editions read one stored total.
    const QString sql = edicao == u'N'
        ? QStringLiteral(
            "SELECT tamanho, SUM(q) FROM ("
            " SELECT t.tamanho AS tamanho, COALESCE((SELECT CASE WHEN ABS(SUM(e.quant)) > 0.0001"
            " THEN SUM(e.quant) ELSE 0 END FROM estoque_detalhado e WHERE e.cod_prod = :p"
            " AND e.tamanho = t.tamanho), 0) AS q"
            " FROM (SELECT DISTINCT tamanho FROM tamanho_prod WHERE cod_prod = :p) t"
            " UNION ALL"
            " SELECT e.tamanho, SUM(e.quant) FROM estoque_detalhado e WHERE e.cod_prod = :p"
            " AND NOT EXISTS (SELECT 1 FROM tamanho_prod t WHERE t.cod_prod = :p AND t.tamanho = e.tamanho)"
            " GROUP BY e.tamanho HAVING ABS(SUM(e.quant)) > 0.0001"
            ") GROUP BY tamanho ORDER BY tamanho")
        : QStringLiteral("SELECT '', estoque_atual FROM produtos WHERE codigo = :p");
    Query q(db, sql);
    q.bind(QStringLiteral(":p"), produto);
    QList<QPair<QString, double>> linhas;
    while (q.next())
        linhas.append({ q.value(0).toString().trimmed(), q.value(1).toDouble() });
    // An error also discards the rows already read, so a partial sum is not shown as the total.
    if (!q.error().isEmpty() || linhas.isEmpty()) {
        l.total = QStringLiteral("Estoque Total->  0");
        return l;
    }
    double soma = 0;
    for (const auto& [tam, quant] : linhas)
        soma += quant;
    l.total = QStringLiteral("Estoque Total->  ") + FormataNumero(soma, Padrao::EstoquePreco);
    // A single row would only repeat the total. With 3 of P and 2 of M, the total is 5 and both
    // sizes are listed.
    if (linhas.size() > 1) {
        l.tamanhos = QStringLiteral("Estoque Tam.->");
        for (const auto& [tam, quant] : linhas)
            l.tamanhos += QStringLiteral("  ") + tam + u':' + FormataNumero(quant, Padrao::EstoquePreco);
    }
    return l;
}

QString TextoPrecoBalcao(const ResultadoPreco& r, double descontoBalcao, bool promocaoVisivel)
{
    // Per-size products, promotions, and a discount or price below 0.01 have no counter price.
    // Otherwise the retail price is reduced: 50.00 with 5 percent gives 50 * 0.95 = 47.50.
    if (r.tipoPreco == QLatin1String("2") || descontoBalcao < 0.01 || r.precoVendaLj < 0.01 || promocaoVisivel
        || r.promocao == QLatin1String("S"))
        return {};
    return QStringLiteral("R$: ")
        + FormataNumero(
            uUtil::RoundTo(r.precoVendaLj * (1 - descontoBalcao / 100.0), 2), Padrao::PrecoConsulta);
}

QString ResumoTamanhos(const QList<PrecoTamanho>& tamanhos)
{
    QStringList partes;
    for (const PrecoTamanho& t : tamanhos) {
        // The limit counts sizes written, not sizes seen, so one skipped for a zero price does not
        // use up a place.
        if (partes.size() == 8)
            break;
        if (t.atacado == 0)
            continue;
        // A price wider than the column is kept whole (cutting it would show a wrong value).
        const QString preco = FormataNumero(t.atacado, Padrao::Dinheiro);
        partes << uUtil::AlinhaEsquerda(t.tamanho, 2) + u'-'
                + (preco.size() < 6 ? uUtil::AlinhaDireita(preco, 6) : preco);
    }
    return partes.join(QStringLiteral("   "));
}

} // namespace vendas
