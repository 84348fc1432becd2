#pragma once
// Queries of the header's pick lists: representatives (guias), carriers (transportadora) and
// payment terms (prazo). Names are matched as the customer search matches them, forgiving accents
// and case ("joao" finds "JOÃO"); documents are compared exactly as stored. Every value is a
// bound parameter.

#include "order/MemTable.h"

#include <QString>

namespace vendas {

class TDMConta;

// codigo, nome, cnpj_cpf (guias.cpf), bloqueado, motivo (the row's own flags): names containing
// `valor` or a document equal to it, without the fifty-asterisk placeholder; by name, at most 50.
// `uf` and `cidade` narrow the list when not empty.
bool GetRepresentante(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro);
// codigo, nome, cnpj_cpf (transportadora.cnpj), bloqueado ('N'), motivo (''): the same rules,
// without a placeholder.
bool GetTransportadora(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro);
// codigo, nome (prazo.descricao): descriptions containing `valor`, never the term with code 9; by
// description, every row.
bool GetPrazo(TDMConta& dm, const QString& valor, MemTable* out, QString* erro);

inline constexpr int kLimiteListas = 50;

} // namespace vendas
