#pragma once
// The support upload: the device's database goes by e-mail to the vendor's support mailboxes, so
// that support staff can inspect it (they open it with vendas-db and the same pass phrase).
//
// The attachment is a consistent copy made with SQLite's online backup into a temporary file,
// encrypted with the device's key like the original; the database stays open for the screens
// meanwhile, and the copy is deleted afterwards.

#include "sync/EmailSmtp.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vendas {

class Db;
class TDMConta;
struct SessionState;

// Copies the open database `db` into a new file `destino`, encrypted under `fraseSenha`.
bool CopiaBanco(Db& db, const QString& fraseSenha, const QString& destino, QString* erro);

// The message for the support mailboxes with the copy at `anexo`.
MensagemEmail MensagemSuporte(const SessionState& estado, const ConfigEmail& cfg, const QString& anexo);

struct ResultadoSuporte {
    bool enviado = false;
    QStringList mensagens; // shown to the user in order ("Dados enviados com sucesso." at the end)
};

// Copies, sends and deletes the copy. Blocks: run it off the screen thread. `status` receives
// "Conectando...", "Enviando...", "Desconectando..." and "" (may be empty).
ResultadoSuporte EnviaBaseSuporte(TDMConta& dm, const std::function<void(const QString&)>& status = {});

} // namespace vendas
