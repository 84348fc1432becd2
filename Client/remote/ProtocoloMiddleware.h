#pragma once
// The wire protocol between the app (gateway), the support tool and the middleware; both sides
// use these functions so that they cannot drift apart. Described for operators in
// docs/protocol.md.
//
// Request: GET /<prefixo>/datasnap/rest/TServerMethods1/<metodo>/<arg1>/…/<argN>
// Each argument is one path segment, UTF-8, percent-encoded (RFC 3986 path characters stay as
// they are). Arguments, in order:
//   f_select2, f_execute2: sql, servidor, porta, base, usuario, senha, msg_erro, timeout
//   m_select:              sql, msg_erro, ip, base, usuario, senha, mporta, timeout
// sql is the text made by prepara_sql; servidor, porta, base, usuario, senha and ip are values
// of the credential cipher (CifraCredencial.h); mporta and timeout are plain integers
// (milliseconds for timeout).
// Reply: 200 with {"result":[msg_erro, valor]}: valor is a result table (TabelaResultado.h) for
// the two selects, or null when msg_erro is not empty; true or false for f_execute2.

#include "remote/TabelaResultado.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vendas::protocolo {

inline constexpr char PrefixoPadrao[] = "securit_y_11_2";
inline constexpr char Contexto[] = "datasnap/rest/TServerMethods1";
inline constexpr int NumeroArgumentos = 8;

enum class Metodo { Nenhum, FSelect2, FExecute2, MSelect };
QString NomeMetodo(Metodo m);
Metodo MetodoDoNome(const QString& nome);

// "/" -> "!<<!" and "%" -> "!<p<!", over the whole text (string literals included), so the SQL
// can travel as a path segment. A text that already holds "!<<!" or "!<p<!" cannot travel intact.
QString CodificaSql(const QString& sql);
QString DecodificaSql(const QString& texto);

// What the gateway sends as the sql argument: CodificaSql plus the request token of today.
QString prepara_sql(const QString& sql, const QString& segredoToken);

// Percent-encoding of one path segment (UTF-8) and its strict inverse: false for a bad escape,
// for bytes that are not UTF-8, or for a NUL character.
QByteArray CodificaSegmento(const QString& texto);
bool DecodificaSegmento(const QByteArray& segmento, QString* texto);

// The request path of a call (starts with "/").
QByteArray MontaCaminho(const QString& prefixo, Metodo metodo, const QStringList& argumentos);

struct Chamada {
    Metodo metodo = Metodo::Nenhum;
    QString nomeMetodo; // as written in the path
    QStringList argumentos; // decoded
};

enum class LeituraCaminho {
    Ok,
    ForaDoPrefixo, // not under /<prefixo>/datasnap/rest/TServerMethods1/ -> 404
    MetodoDesconhecido, // -> 404
    Malformado, // bad escape, not UTF-8, wrong number of segments -> 400
};

// Reads a request target (path and optional query, still encoded). `erro` gets a Portuguese
// message for anything but Ok.
LeituraCaminho LeCaminho(const QByteArray& alvo, const QString& prefixo, Chamada* chamada, QString* erro);

// Replies.
QByteArray RespostaTabela(const QString& msgErro, const TabelaResultado* tabela);
QByteArray RespostaExecucao(const QString& msgErro, bool ok);

// Reading a reply. A select's reply with a message has no table (`temTabela` false).
bool LeRespostaTabela(
    const QByteArray& corpo, QString* msgErro, TabelaResultado* tabela, bool* temTabela, QString* erro);
bool LeRespostaExecucao(const QByteArray& corpo, QString* msgErro, bool* ok, QString* erro);

} // namespace vendas::protocolo
