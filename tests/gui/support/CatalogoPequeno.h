/*
 * Fills an `Ambiente` with a fixed set of products through its own SQL helpers, normally before
 * the main form starts. Settings, an open order, colours and a class come first; then a table of
 * seven products is written in a loop that also decides which sizes and colours each one gets.
 * Detailed stock and a numbered run of similar products follow.
 */
#pragma once
// A small catalogue for the product and quantity page tests: plain products, a product sold by
// colour and size, the faulty ones (price zero, price by size without sizes, no sizes at all)
// and forty socks for the paging. "UN" and colour 1 stand for "no size" and "no colour".

#include "support/Ambiente.h"

namespace vendas::teste {

inline void CatalogoPequeno(Ambiente& a)
{
    a.Provisiona();
    a.PedidoEmEdicao();
    a.Sql(QStringLiteral("update configuracoes set tam_antigos = 'UN', cor_antigos = 1"));
    a.Sql(QStringLiteral("insert into cores (numero, nome, cod_cor, cor_html) values"
                         " (1, 'SEM COR', '000', '#FFFFFF'), (2, 'AZUL', 'AZ1', '#1E40AF')"));
    a.Sql(QStringLiteral("insert into class_prod (codigo, descricao) values (1, 'CAMISAS: MALHA')"));
    // A null `tipoPreco` or `barra` is bound as an empty QVariant and so stored as SQL null, not
    // as empty text.
    struct P {
        const char* codigo;
        const char* nome;
        double estoque;
        double preco;
        const char* tipoPreco;
        const char* barra;
    };
    // The price 0.004 of 300 is above zero but rounds to 0.00 at two decimals. Product 400 has
    // price type "2", yet its single size row is written below without a price.
    const P produtos[] = {
        { "123", "CAMISETA M12", 10, 25.5, nullptr, nullptr },
        { "300", "BONE BRINDE", 10, 0.004, nullptr, nullptr },
        { "400", "CINTO COURO", 10, 15, "2", nullptr },
        { "500", "VESTIDO FLORAL", 10, 80, nullptr, nullptr },
        { "600", "SAIA SEM GRADE", 10, 40, nullptr, nullptr },
        { "700", "LENCO SEDA", 10, 12, nullptr, "7891234567895" },
        { "800", "GRAVATA LISA", 4, 30, nullptr, nullptr },
    };
    for (const P& p : produtos) {
        // `:p` is bound once and fills both price columns, so counter price and normal price are
        // equal for these products.
        Query q(a.Banco(),
            QStringLiteral(
                "insert into produtos (codigo, cod_barra, nome, unidade, estoque_atual, preco_venda,"
                " preco_venda_lj, inativo, classificacao, tipo_preco) values (:c, :b, :n, 'UN', :e,"
                " :p, :p, 'N', 1, :t)"));
        q.bind(QStringLiteral("c"), QString::fromLatin1(p.codigo))
            .bind(QStringLiteral("b"), p.barra ? QVariant(QString::fromLatin1(p.barra)) : QVariant())
            .bind(QStringLiteral("n"), QString::fromLatin1(p.nome))
            .bind(QStringLiteral("e"), p.estoque)
            .bind(QStringLiteral("p"), p.preco)
            .bind(QStringLiteral("t"), p.tipoPreco ? QVariant(QString::fromLatin1(p.tipoPreco)) : QVariant());
        QVERIFY2(q.exec(), qPrintable(q.error()));
        const QString cod = QString::fromLatin1(p.codigo);
        // Leaving the loop early also skips the colour row, so 600 has neither size nor colour.
        if (cod == QLatin1String("600"))
            continue; // no size rows: "PRODUTO SEM TAMANHO"
        // The one product with a real choice: sizes P and M in colour 2, AZUL, and no UN row.
        if (cod == QLatin1String("500")) {
            a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho) values"
                                 " ('500', 1, 'P'), ('500', 2, 'M')"));
            a.Sql(QStringLiteral("insert into cores_prod (cod_prod, cod_cor) values ('500', 2)"));
            continue;
        }
        a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho) values ('%1', 1, 'UN')")
                  .arg(cod));
        a.Sql(QStringLiteral("insert into cores_prod (cod_prod, cod_cor) values ('%1', 1)").arg(cod));
    }
    // These quantities repeat `estoque_atual` of the two products, 10 and 4; keep them equal when
    // changing the table above.
    a.Sql(QStringLiteral(
        "insert into estoque_detalhado (cod_prod, cor, tamanho, quant) values ('123', 1, 'UN', 10),"
        " ('800', 1, 'UN', 4)"));
    // Codes run from 1000 to 1039. The number in the name is padded to two digits, so i = 7 gives
    // code 1007 and "MEIA 07", and sorting by name gives the same order as sorting by code.
    for (int i = 0; i < 40; ++i) {
        const QString cod = QString::number(1000 + i);
        a.Sql(QStringLiteral(
            "insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj,"
            " inativo) values ('%1', 'MEIA %2', 'PAR', 50, 5, 5, 'N')")
                  .arg(cod, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))));
        a.Sql(QStringLiteral("insert into tamanho_prod (cod_prod, autoinc, tamanho) values ('%1', 1, 'UN')")
                  .arg(cod));
        a.Sql(QStringLiteral("insert into cores_prod (cod_prod, cod_cor) values ('%1', 1)").arg(cod));
    }
}

} // namespace vendas::teste
