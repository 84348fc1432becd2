#include "order/IndicesCatalogo.h"

#include "store/Db.h"

namespace vendas {

const QStringList& IndicesCatalogo()
{
    static const QStringList indices = {
        // Saved order lines by product, colour and size: the stock sums of every catalogue query.
        QStringLiteral("CREATE INDEX IF NOT EXISTS pedidos_cores_produto_idx"
                       " ON pedidos_cores (cod_prod, cod_cor, tamanho, pedido_id, enviar, quant)"),
        // Production and pending back-office orders summed by product (and colour and size) without
        // reading the table rows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS estoque_producao_soma_idx ON estoque_producao (cod_prod, "
                       "cor, tamanho, quant)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS pedido_pend_soma_idx ON pedido_pend (cod_prod, cor, tamanho, quant)"),
        // Lines of the order being edited by product: the search list subtracts them.
        QStringLiteral("CREATE INDEX IF NOT EXISTS conta_itens_produto_idx ON conta_itens (cod_prod, quant)"),
        // Free search by barcode and by global id.
        QStringLiteral("CREATE INDEX IF NOT EXISTS produtos_cod_barra_idx ON produtos (cod_barra)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS produtos_id_global_idx ON produtos (id_global)"),
        // Free search by name: the name test runs over this narrow index of the active products, in
        // the order the list is shown, instead of over the product rows (which carry photos); a
        // page stops reading as soon as it is full.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS produtos_nome_idx ON produtos (nome, codigo) WHERE inativo = 'N'"),
    };
    return indices;
}

bool CriaIndicesCatalogo(Db& db, QString* erro)
{
    for (const QString& sql : IndicesCatalogo())
        if (!db.exec(sql, erro))
            return false;
    return true;
}

QString TabelaBuscaNome()
{
    return QStringLiteral("produtos_nome_busca");
}

QStringList GatilhosBuscaNome()
{
    return { QStringLiteral("produtos_nome_busca_ai"), QStringLiteral("produtos_nome_busca_ad"),
        QStringLiteral("produtos_nome_busca_au") };
}

bool CriaBuscaNome(Db& db, QString* erro)
{
    Query existentes(db,
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'table' AND name = :tabela)"
                       " OR (type = 'trigger' AND tbl_name = 'produtos' AND name IN (:g1, :g2, :g3))"));
    const QStringList gatilhos = GatilhosBuscaNome();
    existentes.bind(QStringLiteral("tabela"), TabelaBuscaNome())
        .bind(QStringLiteral("g1"), gatilhos[0])
        .bind(QStringLiteral("g2"), gatilhos[1])
        .bind(QStringLiteral("g3"), gatilhos[2]);
    if (!existentes.next()) {
        if (erro)
            *erro = existentes.error();
        return false;
    }
    if (existentes.value(0).toInt() == 1 + int(gatilhos.size()))
        return true;
    existentes.reset();

    // Without a stored copy of the names ("content=''"), deleted by rowid alone
    // ("contentless_delete"); the trigram tokenizer folds case, so every name that LIKE matches is
    // among the rows it returns, and the search then tests each with LIKE itself. The insert
    // trigger first removes a row left behind under a reused rowid (written by a connection
    // without recursive triggers, see LocalStore).
    Transaction t(db);
    if (!t.begun()) {
        if (erro)
            *erro = t.error();
        return false;
    }
    const QString sql
        = QStringLiteral("DROP TRIGGER IF EXISTS produtos_nome_busca_ai;"
                         "DROP TRIGGER IF EXISTS produtos_nome_busca_ad;"
                         "DROP TRIGGER IF EXISTS produtos_nome_busca_au;"
                         "DROP TABLE IF EXISTS produtos_nome_busca;"
                         "CREATE VIRTUAL TABLE produtos_nome_busca USING fts5"
                         " (nome, content = '', contentless_delete = 1, tokenize = 'trigram');"
                         "INSERT INTO produtos_nome_busca (rowid, nome) SELECT rowid, nome FROM produtos;"
                         "CREATE TRIGGER produtos_nome_busca_ai AFTER INSERT ON produtos BEGIN"
                         " DELETE FROM produtos_nome_busca WHERE rowid = new.rowid;"
                         " INSERT INTO produtos_nome_busca (rowid, nome) VALUES (new.rowid, new.nome);"
                         " END;"
                         "CREATE TRIGGER produtos_nome_busca_ad AFTER DELETE ON produtos BEGIN"
                         " DELETE FROM produtos_nome_busca WHERE rowid = old.rowid;"
                         " END;"
                         "CREATE TRIGGER produtos_nome_busca_au AFTER UPDATE ON produtos"
                         " WHEN old.nome IS NOT new.nome OR old.rowid IS NOT new.rowid BEGIN"
                         " DELETE FROM produtos_nome_busca WHERE rowid = old.rowid;"
                         " INSERT INTO produtos_nome_busca (rowid, nome) VALUES (new.rowid, new.nome);"
                         " END;");
    QString e;
    if (!db.exec(sql, &e) || !t.commit()) {
        if (erro)
            *erro = e.isEmpty() ? t.error() : e;
        return false;
    }
    return true;
}

} // namespace vendas
