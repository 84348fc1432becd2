#include "order/CatalogoSql.h"

#include "order/EstadoPedido.h"

namespace vendas::CatalogoSql {

namespace {

// Saved orders that the back office has not yet taken over in full keep their quantities out of
// the stock. `filtro` narrows the colour lines (e.g. "pc.cod_prod = p.codigo"). A saved order
// reopened for editing is left out: its working copy (conta_itens) is what it holds now, and is
// counted where the order being edited counts, so the order never counts against itself.
QString SomaPedidosApp(const QString& filtro)
{
    return QStringLiteral("(SELECT coalesce(sum(pc.quant), 0) FROM pedidos_cores pc"
                          " JOIN pedidos pd ON pd.pedido_id = pc.pedido_id WHERE %1 AND %2"
                          " AND pd.pedido_id IS NOT (SELECT pedido_id FROM conta ORDER BY conta_id LIMIT 1))")
        .arg(filtro, EstadoPedido::CondicaoSeguraEstoque(QStringLiteral("pd"), QStringLiteral("pc")));
}

QString Soma(const QString& tabela, const QString& alias, const QString& filtro)
{
    return QStringLiteral("(SELECT coalesce(sum(%2.quant), 0) FROM %1 %2 WHERE %3)")
        .arg(tabela, alias, filtro);
}

// Product-level stock of produtos alias p: back-office stock + production - pending back-office
// orders - saved orders here - the order being edited. The pending term is always taken in the
// free search and only with stock reservation on in the coded one.
QString EstoqueProduto(bool pendenteSempre)
{
    const QString pend
        = Soma(QStringLiteral("pedido_pend"), QStringLiteral("pp"), QStringLiteral("pp.cod_prod = p.codigo"));
    return QStringLiteral("(coalesce(p.estoque_atual, 0)"
                          " + %1"
                          " - %2"
                          " - %3"
                          " - %4)")
        .arg(Soma(QStringLiteral("estoque_producao"), QStringLiteral("ep"),
                 QStringLiteral("ep.cod_prod = p.codigo")),
            pendenteSempre ? pend : QStringLiteral("CASE WHEN :empenha = 1 THEN %1 ELSE 0 END").arg(pend),
            SomaPedidosApp(QStringLiteral("pc.cod_prod = p.codigo")),
            Soma(QStringLiteral("conta_itens"), QStringLiteral("ci"),
                QStringLiteral("ci.cod_prod = p.codigo")));
}

// Stock of product :produto, colour :cor and the size in `tamanho` (a column of the outer row).
QString EstoqueTamanho(const QString& tamanho)
{
    return QStringLiteral("(coalesce((SELECT sum(ed.quant) FROM estoque_detalhado ed"
                          " WHERE ed.cod_prod = :produto AND ed.cor = :cor AND ed.tamanho = %1), 0)"
                          " + %2"
                          " - %3"
                          " - CASE WHEN :empenha = 1 THEN %4 ELSE 0 END)")
        .arg(tamanho,
            Soma(QStringLiteral("estoque_producao"), QStringLiteral("ep"),
                QStringLiteral("ep.cod_prod = :produto AND ep.cor = :cor AND ep.tamanho = %1").arg(tamanho)),
            SomaPedidosApp(QStringLiteral("pc.cod_prod = :produto AND pc.cod_cor = :cor AND pc.tamanho = %1")
                               .arg(tamanho)),
            Soma(QStringLiteral("pedido_pend"), QStringLiteral("pp"),
                QStringLiteral("pp.cod_prod = :produto AND pp.cor = :cor AND pp.tamanho = %1").arg(tamanho)));
}

} // namespace

QString BuscaLivre(bool comEstoque)
{
    // The page is chosen first, the stock sums then run for its rows only. Each group yields at
    // most the rows up to the end of the page, in its own order.
    //
    // The name group takes one of two ways. A text the name index serves (:usaIndice = 1) reads
    // the index in its order, which is name order (BuscaNome.h), and stops once the page is full,
    // however many names match; the products written since the index was last brought up to date
    // are read apart from the queue (and left out of the index's way). Other texts walk the names
    // in list order through produtos_nome_idx until the page is full. A LIMIT of 0 leaves the way
    // not taken before it reads anything. Every way tests the name on the product row with
    // sem_acento_like, which folds accents and case as the index does; the other groups compare
    // the typed text exactly, as codes are written.
    return QStringLiteral(
        "SELECT p.codigo AS CODIGO, p.cod_barra AS COD_BARRAS, s.nome_exib AS NOME, p.unidade AS UNIDADE,"
        " p.foto AS FOTO, NULL AS CODIGO_COR_FORN, NULL AS NOME_COR, NULL AS TAMANHO, NULL AS CODIGO_COR,"
        " p.preco_venda AS PRECO_VENDA, p.preco_venda_lj AS PRECO_VENDA_LJ, %1 AS ESTOQUE_ATUAL,"
        " NULL AS AUTOINC, p.md5_foto AS MD5_FOTO, p.tipo_preco AS TIPO_PRECO"
        " FROM (SELECT grupo, chave, codigo, nome_exib FROM ("
        "   SELECT * FROM ("
        "    SELECT 1 AS grupo, codigo AS chave, codigo, codigo || '-' || nome AS nome_exib FROM produtos"
        "     WHERE inativo = 'N' AND codigo = :texto"
        "    UNION ALL"
        "    SELECT 1, codigo, codigo, codigo || '-' || nome FROM produtos"
        "     WHERE inativo = 'N' AND cod_barra = :texto AND codigo <> :texto AND id_global IS NOT :texto"
        "    UNION ALL"
        "    SELECT 1, codigo, codigo, codigo || '-' || ' [id.glob: ' || id_global || '] ' || nome"
        "     FROM produtos"
        "     WHERE inativo = 'N' AND id_global = :texto AND codigo <> :texto AND cod_barra IS NOT :texto"
        "    ORDER BY 2, 3 LIMIT :limite + :pular)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT 2 AS grupo, n.nome AS chave, n.codigo, n.codigo || '-' || n.nome AS nome_exib"
        "     FROM produtos_nome_busca"
        "     JOIN produtos_nome_ordem o ON o.ordem = produtos_nome_busca.rowid"
        "     JOIN produtos n ON n.rowid = o.id"
        "     WHERE :usaIndice = 1 AND produtos_nome_busca MATCH :frase"
        "      AND sem_acento_like(n.nome, :padrao) AND n.codigo <> :texto AND n.inativo = 'N'"
        "      AND n.id_global IS NOT :texto AND o.id NOT IN (SELECT id FROM produtos_nome_busca_fila)"
        "     ORDER BY produtos_nome_busca.rowid"
        "     LIMIT CASE WHEN :usaIndice = 1 THEN :limite + :pular ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT 2, n.nome, n.codigo, n.codigo || '-' || n.nome FROM produtos n"
        "     WHERE :usaIndice = 1 AND n.rowid IN (SELECT id FROM produtos_nome_busca_fila)"
        "      AND sem_acento_like(n.nome, :padrao) AND n.codigo <> :texto AND n.inativo = 'N'"
        "      AND n.id_global IS NOT :texto"
        "     ORDER BY n.nome, n.codigo"
        "     LIMIT CASE WHEN :usaIndice = 1 THEN :limite + :pular ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT 2, nome, codigo, codigo || '-' || nome FROM produtos"
        "     WHERE sem_acento_like(nome, :padrao) AND codigo <> :texto AND inativo = 'N'"
        "      AND id_global IS NOT :texto"
        "     ORDER BY nome, codigo"
        "     LIMIT CASE WHEN :usaIndice = 1 THEN 0 ELSE :limite + :pular END))"
        "  ORDER BY grupo, chave, codigo LIMIT :limite OFFSET :pular) AS s"
        " JOIN produtos p ON p.codigo = s.codigo"
        " ORDER BY s.grupo, s.chave, s.codigo")
        .arg(comEstoque ? EstoqueProduto(true) : QStringLiteral("p.estoque_atual"));
}

QString BuscaCodificada(bool comEstoque)
{
    return QStringLiteral(
        "SELECT p.codigo AS CODIGO, p.cod_barra AS COD_BARRAS, p.codigo || '-' || p.nome AS NOME,"
        " p.unidade AS UNIDADE, p.foto AS FOTO, c.COD_COR AS CODIGO_COR_FORN, c.NOME AS NOME_COR,"
        " t.tamanho AS TAMANHO, cp.cod_cor AS CODIGO_COR, p.preco_venda AS PRECO_VENDA,"
        " p.preco_venda_lj AS PRECO_VENDA_LJ, %1 AS ESTOQUE_ATUAL, t.autoinc AS AUTOINC,"
        " p.md5_foto AS MD5_FOTO, p.tipo_preco AS TIPO_PRECO"
        " FROM produtos p"
        " JOIN cores_prod cp ON cp.cod_prod = p.codigo AND cp.cod_cor = :cor"
        " JOIN tamanho_prod t ON t.cod_prod = p.codigo AND t.tamanho = :tamanho"
        " JOIN cores c ON c.NUMERO = cp.cod_cor"
        " WHERE p.codigo = :produto AND p.inativo = 'N'"
        " ORDER BY t.autoinc LIMIT :limite OFFSET :pular")
        .arg(comEstoque ? EstoqueProduto(false) : QStringLiteral("(p.estoque_atual + 0 * :empenha)"));
}

QString ProdutoCor()
{
    const QString filtro = QStringLiteral("%1.cod_prod = :produto AND %1.cor = cp.cod_cor");
    return QStringLiteral("SELECT cp.cod_cor AS COD_COR, c.COR_HTML AS COR_HTML, c.COD_COR AS COD_COR_FORN,"
                          " c.NOME AS NOME_COR,"
                          " (%1 + %2 - CASE WHEN :empenha = 1 THEN %3 ELSE 0 END - %4) AS ESTOQUE,"
                          " NULL AS FOTO, NULL AS QUANTIDADE"
                          " FROM cores_prod cp JOIN cores c ON c.NUMERO = cp.cod_cor"
                          " WHERE cp.cod_prod = :produto"
                          " GROUP BY cp.cod_cor, c.COR_HTML, c.COD_COR, c.NOME"
                          " ORDER BY c.COD_COR")
        .arg(
            Soma(QStringLiteral("estoque_detalhado"), QStringLiteral("ed"), filtro.arg(QStringLiteral("ed"))),
            Soma(QStringLiteral("estoque_producao"), QStringLiteral("ep"), filtro.arg(QStringLiteral("ep"))),
            Soma(QStringLiteral("pedido_pend"), QStringLiteral("pp"), filtro.arg(QStringLiteral("pp"))),
            SomaPedidosApp(QStringLiteral("pc.cod_prod = :produto AND pc.cod_cor = cp.cod_cor")));
}

QString ProdutoTamanho()
{
    return QStringLiteral(
        "SELECT t.tamanho AS TAMANHO, %1 AS ESTOQUE, t.autoinc AS AUTOINC,"
        " CASE WHEN :atacado = 1 THEN t.preco_venda ELSE t.preco_venda_lj END AS PRECO,"
        " t.detalhe AS DETALHE"
        " FROM tamanho_prod t"
        " WHERE t.cod_prod = :produto"
        " AND (:tamanho = '' OR t.tamanho = :tamanho)"
        " AND (:soComPreco = 0 OR"
        "  coalesce(CASE WHEN :atacado = 1 THEN t.preco_venda ELSE t.preco_venda_lj END, 0) <> 0)"
        " ORDER BY t.autoinc")
        .arg(EstoqueTamanho(QStringLiteral("t.tamanho")));
}

QString TipoGrade()
{
    return QStringLiteral("SELECT (SELECT count(*) FROM tamanho_prod WHERE cod_prod = :produto),"
                          " (SELECT count(*) FROM tamanho_prod WHERE cod_prod = :produto"
                          "   AND tamanho = (SELECT max(tam_antigos) FROM configuracoes)),"
                          " (SELECT count(*) FROM cores_prod WHERE cod_prod = :produto),"
                          " (SELECT count(*) FROM cores_prod WHERE cod_prod = :produto"
                          "   AND cod_cor = (SELECT max(cor_antigos) FROM configuracoes))");
}

QString EstoqueNovaLinha()
{
    return QStringLiteral("SELECT coalesce((SELECT sum(ed.quant) FROM estoque_detalhado ed"
                          "  WHERE ed.cod_prod = :produto AND ed.cor = :cor AND ed.tamanho = :tamanho), 0)"
                          " - %1")
        .arg(Soma(
            QStringLiteral("conta_itens"), QStringLiteral("ci"), QStringLiteral("ci.cod_prod = :produto")));
}

QString EstoqueLinhaPedido()
{
    // Colour and size tests of the fallback: a line without colour also takes rows with no
    // colour; a line without size takes the rows whose size stands for "no size".
    const QString cond = QStringLiteral(
        "%1.cod_prod = :produto AND (%1.%2 = :cor OR (:semCor = 1 AND %1.%2 IS NULL))"
        " AND (CASE WHEN :semTamanho = 1 THEN (%1.tamanho IS NULL OR %1.tamanho IN (:tamAntigo, '_', ''))"
        " ELSE %1.tamanho = :tamanho END)");
    const QString pend = Soma(QStringLiteral("pedido_pend"), QStringLiteral("pp"),
        cond.arg(QStringLiteral("pp"), QStringLiteral("cor")));
    return QStringLiteral(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM tamanho_prod tp WHERE tp.cod_prod = :produto"
        "   AND tp.tamanho = :tamGrade)"
        " THEN %1"
        " ELSE coalesce((SELECT estoque_atual FROM produtos WHERE codigo = :produto), 0)"
        "  + %2 - %3 - CASE WHEN :empenha = 1 THEN %4 ELSE 0 END"
        " END + :quantLinha - %5")
        .arg(EstoqueTamanho(QStringLiteral(":tamGrade")),
            Soma(QStringLiteral("estoque_producao"), QStringLiteral("ep"),
                cond.arg(QStringLiteral("ep"), QStringLiteral("cor"))),
            SomaPedidosApp(cond.arg(QStringLiteral("pc"), QStringLiteral("cod_cor"))), pend,
            Soma(QStringLiteral("conta_itens"), QStringLiteral("ci"),
                QStringLiteral("ci.cod_prod = :produto")));
}

} // namespace vendas::CatalogoSql
