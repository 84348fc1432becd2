#include "store/LocalStore.h"

#include "order/IndicesCatalogo.h"
#include "store/Db.h"
#include "store/uCriaSQLite.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace vendas::LocalStore {

namespace {

const char* const kCipher = "PRAGMA cipher='aes128cbc'";

bool Chave(Db& db, const QString& fraseSenha, bool novaChave, QString* erro)
{
    if (!db.exec(QString::fromLatin1(kCipher), erro))
        return false;
    const QByteArray k = fraseSenha.toUtf8();
    const int rc = novaChave ? sqlite3_rekey(db.handle(), k.constData(), int(k.size()))
                             : sqlite3_key(db.handle(), k.constData(), int(k.size()));
    if (rc != SQLITE_OK) {
        if (erro)
            *erro = db.lastError();
        return false;
    }
    return true;
}

// The first read after keying tells whether the key fits.
bool ConfereLeitura(Db& db, QString* erro)
{
    bool ok = false;
    QString e;
    db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), &ok, &e);
    if (!ok && erro)
        *erro = (db.lastErrorCode() == SQLITE_NOTADB) ? MensagemChaveInvalida() : e;
    return ok;
}

// A row that INSERT OR REPLACE removes fires the delete triggers (the product name index is
// kept by triggers); set on every connection that may write.
bool GatilhosRecursivos(Db& db, QString* erro)
{
    return db.exec(QStringLiteral("PRAGMA recursive_triggers = ON"), erro);
}

bool Pragmas(Db& db, QString* erro)
{
    return GatilhosRecursivos(db, erro)
        && db.exec(QStringLiteral("PRAGMA foreign_keys = ON;"
                                  "PRAGMA locking_mode = EXCLUSIVE;"
                                  "PRAGMA synchronous = OFF;"
                                  "PRAGMA journal_mode = DELETE;"
                                  "PRAGMA cache_size = 10000;"
                                  // Sort and temporary trees stay in memory: faster searches,
                                  // and no temporary file outside the encrypted database.
                                  "PRAGMA temp_store = MEMORY;"),
            erro);
}

} // namespace

QString NomeArquivo()
{
    return QStringLiteral("vendas.db");
}

QString MensagemChaveInvalida()
{
    return QStringLiteral("Não foi possível abrir o banco de dados: a chave de criptografia não confere "
                          "ou o arquivo não é um banco de dados válido.");
}

Cifra EstadoCifra(const QString& caminho)
{
    QFile f(caminho);
    if (!f.exists())
        return Cifra::Ausente;
    if (!f.open(QIODevice::ReadOnly))
        return Cifra::Ilegivel; // treated as encrypted by the callers
    const QByteArray head = f.read(16);
    if (head.isEmpty())
        return Cifra::Ausente; // an empty file holds no database yet
    return head == QByteArray("SQLite format 3\0", 16) ? Cifra::Texto : Cifra::Cifrado;
}

bool AbreCifrado(
    Db& db, const QString& caminho, const QString& fraseSenha, QString* erro, bool somenteLeitura)
{
    if (!QFileInfo(caminho).isFile()) {
        if (erro)
            *erro = QStringLiteral("Arquivo não encontrado: %1").arg(caminho);
        return false;
    }
    const Cifra estado = EstadoCifra(caminho);
    if (!db.open(caminho, erro, somenteLeitura))
        return false;
    if (estado != Cifra::Texto && !Chave(db, fraseSenha, false, erro)) {
        db.close();
        return false;
    }
    if (!ConfereLeitura(db, erro) || !GatilhosRecursivos(db, erro)) {
        db.close();
        return false;
    }
    return true;
}

bool Conecta(
    Db& db, const QString& caminho, const QString& fraseSenha, QString* erro, ResultadoConexao* resultado)
{
    ResultadoConexao r;
    const Cifra estado = EstadoCifra(caminho);
    r.criado = estado == Cifra::Ausente;

    if (!db.open(caminho, erro))
        return false;
    auto falha = [&](const QString& e) {
        db.close();
        if (erro)
            *erro = e;
        return false;
    };

    QString e;
    if (estado == Cifra::Texto) {
        // A file from an older install: read it in the clear, then encrypt it in place.
        if (!ConfereLeitura(db, &e))
            return falha(e);
        if (!Chave(db, fraseSenha, true, &e))
            return falha(QStringLiteral("Não foi possível cifrar o banco de dados: %1").arg(e));
        r.cifradoAgora = true;
    } else {
        // A new file is keyed before its first page is written, so it is never in the clear.
        if (!Chave(db, fraseSenha, false, &e))
            return falha(e);
        if (!ConfereLeitura(db, &e))
            return falha(e);
    }
    if (!Pragmas(db, &e))
        return falha(e);
    if (!uCriaSQLite::VerificaMigra(db, r.criado, &e, &r.versao))
        return falha(e);
    r.avisoMigracao = e;
    // Indexes of the catalogue searches; only on the latest layout, whose columns they name. The
    // name index needs only the product name, which every layout has, and the search uses it.
    if (r.versao == uCriaSQLite::VersaoAtual && !CriaIndicesCatalogo(db, &e))
        return falha(e);
    if (!CriaBuscaNome(db, &e))
        return falha(e);
    if (resultado)
        *resultado = r;
    return true;
}

} // namespace vendas::LocalStore
