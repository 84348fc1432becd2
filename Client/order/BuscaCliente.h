#pragma once
// Customer search queries of the data module: the customer search screen lists their rows, the
// order header's document box and the customer registration's duplicate check use them too.
//
// The name test forgives accents and case ("JOAO" finds "JOÃO", "conceicao" finds "CONCEIÇÃO");
// the document is compared exactly as stored. Rows come ordered by name (then by local id), at
// most 50.

#include "order/MemTable.h"

#include <QString>
#include <QVariant>

namespace vendas {

class Db;
class Query;
class TDMConta;

// Empty table with the columns the customer search returns, in order: cliente_id, codigo,
// nome, cnpj_cpf, guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado, motivo, fantasia.
MemTable TabelaClientes();

// Most rows of a customer search.
int LimiteClientes();

// Customers whose name contains `valor` or whose document equals it, optionally filtered by
// state and city (an empty filter means none). The placeholder customer named with fifty
// asterisks is left out. `bloqueado` is always 'N' and `motivo` empty: a blocked customer is
// refused when the order header is confirmed. On a database failure: false with the engine's
// text, and *out as it was.
bool GetCliente(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade, MemTable* out,
    QString* erro);
// The same restricted to the logged-in representative's customers (AtendenteLogin in
// edition 'F', UsuarioLogin in the others); the placeholder customer is not left out.
bool GetClienteDoRepresentante(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro);

// The statement behind both searches (for the benchmark and the tests). `doRepresentante` adds
// the representative condition (:guia) in place of the placeholder's (:placeholder). Other
// parameters: :valor, :uf, :cidade, :limite and those of the name (PreparaBuscaPorNome,
// order/BuscaNome.h: :padrao, :usaIndice, :frase).
QString SqlBuscaClientes(bool doRepresentante);
// Binds every parameter of SqlBuscaClientes(doRepresentante): the representative's code is used
// only by that form.
void VinculaBuscaClientes(Db& db, Query& q, bool doRepresentante, const QVariant& representante,
    const QString& valor, const QString& uf, const QString& cidade);

} // namespace vendas
