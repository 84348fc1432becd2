#pragma once
// Restoring the device's database from a copy that support put on the vendor's web host, under
// "/restore/<device identifier>/vendas.db".
//
// The copy never goes straight over the device's data. It is downloaded into a file next to the
// database, opened with the device's key, checked (SQLite's integrity check, a schema of this app
// at a version it can bring up to date, then brought up to date), and only then put in place with
// an atomic rename; the file it replaces is kept as "vendas.db_old". Anything else leaves the
// database untouched, says why, and the app goes on working on it.
//
// BaixaCopia runs on a worker thread (it never touches the app's connection); InstalaCopia runs
// on the thread that owns the data module, with nothing else using the database.

#include "common/HttpCliente.h"

#include <QString>
#include <functional>

namespace vendas {

class TDMConta;

inline constexpr const char* kMsgPerguntaRestaura
    = "ATENÇÃO: Os dados do celular serão substituídos pelo backup e os atuais serão perdidos. Continuar?";
inline constexpr const char* kMsgRestauraIndisponivel = "Opção não disponível.";
inline constexpr const char* kMsgRestaurada = "Base restaurada com sucesso.";
inline constexpr const char* kMsgBaixadoVazio = "O arquivo baixado está vazio.";
inline constexpr const char* kMsgErroBaixar = "Erro ao baixar o arquivo: ";

// "https://" + host + "/restore/" + device identifier + "/vendas.db".
QString UrlRestauracao(const QString& host, const QString& identificador);

// Where the copy is downloaded: next to the database, so that the final rename stays on one disk.
QString ArquivoCopia(const QString& caminhoBanco);
// Where the replaced database is kept.
QString ArquivoAnterior(const QString& caminhoBanco);

struct OpcoesRestauracao {
    QString url;
    QString caminhoBanco; // the device's database file
    QString fraseSenha; // the device's key
    QString arquivoCA; // CA bundle of the web host; empty: the system's
    // Bytes received and total announced (0 when unknown); false cancels.
    std::function<bool(qint64, qint64)> progresso;
};

// Downloads and checks the copy. True with the checked, up-to-date copy left at
// ArquivoCopia(caminhoBanco); false with the message to show (nothing is left behind, and the
// database is not touched).
bool BaixaCopia(const OpcoesRestauracao& opcoes, QString* mensagem);

// Opens, checks and brings up to date the file `copia` with the device's key. False with the
// message when it is not a sound database of this app.
bool ConfereCopia(const QString& copia, const QString& fraseSenha, QString* mensagem);

// Puts the checked copy in place of the data module's database: closes it, keeps the current
// file as vendas.db_old, renames the copy over it and opens it again. On any failure the previous
// database is put back and opened; false with the message.
bool InstalaCopia(TDMConta& dm, QString* mensagem);

} // namespace vendas
