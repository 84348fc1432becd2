#pragma once
// The menu's summary of the last synchronisation (AtualizaInformacaoMenu): when it ran, how many
// customers and products it brought new or changed, and how much waits to be sent.

#include <QString>

namespace vendas {

class Db;

struct ResumoMenu {
    QString
        ultimaAtualizacao; // "Necessário atualizar os dados." or "Última atualização de dados em: dd/mm/yyyy"
    int clientesNovos = 0, clientesAlterados = 0;
    int produtosNovos = 0, produtosAlterados = 0;
    int pedidosPendentes = 0; // orders 'I'; at least 1 when a line or a receipt waits
};

// Reads the summary. False with the error when the database cannot answer (the caller then keeps
// the defaults).
bool LeResumoMenu(Db& db, ResumoMenu* r, QString* erro);

} // namespace vendas
