#pragma once
// Stock of one product by colour and size on the local database (the stock screen's rows):
// stock, quantity reserved by pending orders, production and other stocks, and the balance.

#include <QList>
#include <QString>

namespace vendas {

class Db;

struct LinhaEstoqueCor {
    int autoincTam = 0; // position of the size in tamanho_prod (0 when absent)
    QString tamanho;
    int tom = 0;
    int cor = 0;
    QString codCor;
    QString corHtml; // "#RRGGBB" or empty
    QString nome;
    double quant = 0; // stock
    double pedido = 0; // reserved by pending orders
    double pedCompra = 0; // always 0
    double producao = 0; // production and other stocks
    double saldo = 0; // quant - pedido + pedCompra + producao
};

struct EstoqueProduto {
    bool outrosEstoques = false; // configuracoes.OUTROS_ESTOQUES is 'S'
    QList<LinhaEstoqueCor> linhas; // by colour number, then size
    double total = 0; // sum of the balances
};

// Loads the rows of `produto`. On failure returns false with the message the screen shows
// ("Erro na consulta do parâmetro." or "Não há estoque do produto.").
bool CarregaEstoque(Db& db, const QString& produto, EstoqueProduto* e, QString* mensagem);

} // namespace vendas
