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
        // Customer search: the names in list order (name, then id) with the columns of the
        // filters (state, city, representative), so that walking the names tests the filters
        // without reading the rows; the same for one representative's customers and for one
        // state's; and the document, looked up exactly.
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_nome_idx"
                       " ON clientes (nome, cliente_id, uf, cidade, guia)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_guia_nome_idx"
                       " ON clientes (guia, nome, cliente_id, uf, cidade)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_uf_nome_idx"
                       " ON clientes (uf, nome, cliente_id, cidade, guia)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_cnpj_cpf_idx ON clientes (cnpj_cpf)"),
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

} // namespace vendas
