#pragma once
// One download step as every stage makes it: the query through the gateway, the heading before
// a gateway message, the log line with the row count, the rows written in one transaction, the
// step bar counting rows.

#include "remote/TabelaResultado.h"
#include "sync/GravaBloco.h"

#include <QString>

namespace vendas {

struct ContextoSync;

struct Descarga {
    QString sql; // the query sent to the back office
    int timeoutMs = 60000;
    QString cabecalho; // put before a gateway message, e.g. "Atualizando Prazos \r\n\r\n"
    QString rotulo; // log label, e.g. "Prazos: "
    Bloco bloco; // how the rows are written
};

// "select * from <procedimento>('<data>')" with the date as a string literal.
QString SqlProcedimento(const QString& procedimento, const QString& data);

// Reads the query into `*t` (through the gateway; dm.SQLText and dm.vErro keep the last query
// and message). Returns the heading followed by the message when the gateway gave one; an empty
// result with no message is not an error.
QString LeDescarga(
    ContextoSync& c, const QString& sql, int timeoutMs, const QString& cabecalho, TabelaResultado* t);

// The whole step: read, log "<rotulo><n> registro(s) atualizado(s).", write. A local write
// failure comes back with the heading too. `t` receives the rows when given.
QString Baixa(ContextoSync& c, const Descarga& d, TabelaResultado* t = nullptr);

// Logs the count and writes rows already read (the second half of Baixa).
QString GravaDescarga(ContextoSync& c, const Descarga& d, const TabelaResultado& t,
    const std::function<bool(QString*)>& antes = {}, const std::function<bool(QString*)>& depois = {});

} // namespace vendas
