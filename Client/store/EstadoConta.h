#pragma once
// Questions the main screen asks the local database when it moves between pages: is an order
// being edited, is it a saved order reopened for editing, is there a catalogue, whose order is
// it. Each returns false with the error text when the database cannot answer.

#include <QString>

namespace vendas {

class Db;

namespace EstadoConta {

// `conta` holds a row (an order is being edited).
bool TemPedidoEmEdicao(Db& db, bool* tem, QString* erro);

// `conta` holds a row whose pedido_id is not null (a saved order reopened for editing).
bool TemPedidoReaberto(Db& db, bool* tem, QString* erro);

// `conta_itens` or `conta` holds a row.
bool TemItensOuPedido(Db& db, bool* tem, QString* erro);

// `produtos` holds no row (the catalogue was never downloaded).
bool ProdutosVazio(Db& db, bool* vazio, QString* erro);

// Document and name of the customer of the order being edited (`clientes` joined to
// `conta.cod_cli`); both empty when there is no such customer.
bool ClienteDaConta(Db& db, QString* documento, QString* nome, QString* erro);

} // namespace EstadoConta
} // namespace vendas
