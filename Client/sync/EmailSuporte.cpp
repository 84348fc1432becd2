/*
 * Mails a full copy of the local database to the support recipients. After the settings are loaded
 * and the host has answered a TCP probe, CopiaBanco writes a keyed copy into a temporary folder
 * through SQLite's backup interface, and EmailSmtp::Envia streams that file while the folder still
 * exists. The outcome is gathered as texts to show, with `enviado` set only on success. The status
 * callback may be empty; when present, it gets an empty text on every way out.
 */
#include "sync/EmailSuporte.h"

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "store/Db.h"
#include "store/LocalStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace vendas {

// Copies through the open connection and not the file itself, so the result is a consistent
// database even if the source changes meanwhile. A failure can leave a partial file at `destino`;
// EnviaBaseSuporte has its temporary folder remove it.
bool CopiaBanco(Db& db, const QString& fraseSenha, const QString& destino, QString* erro)
{
    auto falha = [erro](const QString& e) {
        if (erro)
            *erro = e;
        return false;
    };
    if (!db.isOpen())
        return falha(QStringLiteral("O banco de dados não está aberto."));
    Db copia;
    if (!copia.open(destino, erro))
        return false;
    // The copy is keyed like the app's file before the first page is written.
    if (!copia.exec(QStringLiteral("PRAGMA cipher='aes128cbc'"), erro))
        return false;
    // The key length is counted in UTF-8 bytes, not characters: an "é" counts as two.
    const QByteArray chave = fraseSenha.toUtf8();
    if (sqlite3_key(copia.handle(), chave.constData(), int(chave.size())) != SQLITE_OK)
        return falha(copia.lastError());
    // SQLite stores the errors of a backup in the destination connection, hence the texts taken
    // from `copia`.
    sqlite3_backup* b = sqlite3_backup_init(copia.handle(), "main", db.handle(), "main");
    if (!b)
        return falha(copia.lastError());
    int rc;
    // A few pages at a time, so that the screens' queries on the same connection are not held up
    // by one long copy.
    do {
        // A database of 1000 pages takes four steps: three of 256 and one of 232, which returns
        // SQLITE_DONE. Busy and locked are passing states, retried after 20 ms with no limit on
        // attempts; other codes end the loop.
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Called before the result is tested, since the backup object must be released after a failure
    // too.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return falha(copia.lastError());
    copia.close();
    return true;
}

MensagemEmail MensagemSuporte(const SessionState& estado, const ConfigEmail& cfg, const QString& anexo)
{
    const QString crlf = QStringLiteral("\r\n");
    MensagemEmail m;
    m.remetente = cfg.suporte.remetente;
    m.nomeRemetente = QStringLiteral("Talvora Vendas");
    m.destinatarios = cfg.destinatariosSuporte;
    m.assunto = QStringLiteral("Base Talvora Vendas - Dispositivo ") + estado.Dispositivo;
    m.corpo = QStringLiteral("Base enviada por TALVORA VENDAS:") + crlf + QStringLiteral(" ") + crlf
        + QStringLiteral("DISPOSITIVO: ") + estado.Dispositivo + crlf + QStringLiteral("IMEI DISPOSITIVO: ")
        + estado.IdDispositivo + crlf + QStringLiteral(" ") + crlf;
    m.anexo = anexo;
    m.nomeAnexo = QFileInfo(anexo).fileName();
    return m;
}

ResultadoSuporte EnviaBaseSuporte(TDMConta& dm, const std::function<void(const QString&)>& status)
{
    auto mostra = [&status](const QString& s) {
        if (status)
            status(s);
    };
    ResultadoSuporte r;
    auto naoConectou = [&r](const QString& motivo) {
        // Not connected, the send that follows fails as well: both are told.
        r.mensagens << QStringLiteral("Não foi possível conectar na internet para enviar email.\r") + motivo
                    << QStringLiteral("O email não pode ser enviado.\r\r") + motivo;
    };
    ConfigEmail cfg;
    QString erro;
    mostra(QStringLiteral("Conectando..."));
    if (!ConfigEmail::Carrega(dm.cfg.arquivo, &cfg, &erro)) {
        mostra(QString());
        r.mensagens << QStringLiteral("Não foi possível enviar o email.\r") + uUtil::oculta_url(erro);
        return r;
    }
    const ResultadoEmail conexao = EmailSmtp::Conecta(cfg);
    if (!conexao.ok()) {
        mostra(QString());
        naoConectou(uUtil::oculta_url(conexao.mensagem));
        return r;
    }
    // The database is copied as the message is built, once connected.
    mostra(QStringLiteral("Enviando..."));
    // Deletes the folder and its contents when this function returns, so it has to outlive the
    // send.
    QTemporaryDir pasta;
    const QString copia = pasta.filePath(QStringLiteral("vendas.db"));
    // If the folder could not be created the copy is not attempted, `erro` stays empty and the
    // folder's own error is shown.
    if (!pasta.isValid() || !CopiaBanco(dm.db, dm.cfg.fraseSenhaBanco, copia, &erro)) {
        mostra(QString());
        r.mensagens << QStringLiteral("Não foi possível enviar o email.\r")
                + uUtil::oculta_url(erro.isEmpty() ? pasta.errorString() : erro);
        return r;
    }
    const ResultadoEmail e = EmailSmtp::Envia(cfg, cfg.suporte, MensagemSuporte(dm.estado, cfg, copia));
    // Envia's reader is gone by now, so the file is closed; the copy is removed whatever the
    // outcome.
    QFile::remove(copia);
    const QString motivo = uUtil::oculta_url(e.mensagem);
    switch (e.falha) {
    case FalhaEmail::Nenhuma:
        mostra(QStringLiteral("Desconectando..."));
        mostra(QString());
        r.enviado = true;
        r.mensagens << QStringLiteral("Dados enviados com sucesso.");
        return r;
    case FalhaEmail::Conexao:
        naoConectou(motivo);
        break;
    case FalhaEmail::Envio:
        r.mensagens << QStringLiteral("O email não pode ser enviado.\r\r") + motivo;
        break;
    case FalhaEmail::Outra:
        r.mensagens << QStringLiteral("Não foi possível enviar o email.\r") + motivo;
        break;
    }
    mostra(QString());
    return r;
}

} // namespace vendas
