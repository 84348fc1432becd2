#include "store/LocalStore.h"

#include "order/IndicesCatalogo.h"
#include "store/Db.h"
#include "store/ErrosSqlite.h"
#include "store/uCriaSQLite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <sqlite3.h>

namespace vendas::LocalStore {

namespace {

const char* const kCipher = "PRAGMA cipher='aes128cbc'";

// Keys the connection (sqlite3_key) or encrypts the open plaintext file in place (sqlite3_rekey).
bool Chave(Db& db, const QString& fraseSenha, bool novaChave, QString* erro)
{
    if (!db.exec(QString::fromLatin1(kCipher), erro))
        return false;
    const QByteArray k = fraseSenha.toUtf8();
    const int rc = novaChave ? sqlite3_rekey(db.handle(), k.constData(), int(k.size()))
                             : sqlite3_key(db.handle(), k.constData(), int(k.size()));
    if (rc != SQLITE_OK && erro) {
        // These calls return their code without recording it on the connection, whose own
        // error text then reads "not an error": the message comes from the code itself.
        const QString original = QString::fromUtf8(sqlite3_errstr(rc));
        *erro = ErrosSqlite::DoArquivo(rc)
            ? ErrosSqlite::Mensagem(rc, db.path(), original)
            : QStringLiteral("Não foi possível %1 o banco de dados %2 (erro %3 do SQLite: %4).")
                  .arg(novaChave ? QStringLiteral("cifrar") : QStringLiteral("abrir com a chave"),
                      QDir::toNativeSeparators(db.path()))
                  .arg(rc)
                  .arg(original);
    }
    return rc == SQLITE_OK;
}

// The first read after keying tells whether the key fits (a wrong key reads as "not a
// database"; see ErrosSqlite for the message).
bool ConfereLeitura(Db& db, QString* erro)
{
    bool ok = false;
    db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), &ok, erro);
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
                                  // Every commit reaches the storage before it is reported
                                  // done: a power cut right after an order is confirmed must
                                  // not corrupt the file that holds the unsent orders.
                                  "PRAGMA synchronous = FULL;"
                                  "PRAGMA journal_mode = DELETE;"
                                  "PRAGMA cache_size = 10000;"
                                  // Sort and temporary trees stay in memory: faster searches,
                                  // and no temporary file outside the encrypted database.
                                  "PRAGMA temp_store = MEMORY;"),
            erro);
}

// The engine writes its journal next to the file: a folder where no file can be made would let
// the app start and then fail at the first save. A file is made and removed to find out, which
// works the same on every platform (permission bits alone do not tell on all of them).
bool PastaGravavel(const QString& pasta)
{
    QTemporaryFile teste(QDir(pasta).filePath(QStringLiteral(".vendas-teste-XXXXXX")));
    return teste.open();
}

} // namespace

QString NomeArquivo()
{
    return QStringLiteral("vendas.db");
}

QString MensagemChaveInvalida(const QString& caminho)
{
    return ErrosSqlite::Texto(SQLITE_NOTADB, caminho);
}

QString MensagemArquivoSomenteLeitura(const QString& caminho)
{
    return QStringLiteral(
        "O banco de dados %1 está somente para leitura: o Talvora Vendas não conseguiria salvar "
        "os pedidos nele. Libere a gravação do arquivo e abra de novo.")
        .arg(QDir::toNativeSeparators(caminho));
}

QString MensagemPastaSomenteLeitura(const QString& pasta)
{
    return QStringLiteral(
        "A pasta %1, onde fica o banco de dados, está somente para leitura: o Talvora Vendas "
        "precisa criar arquivos nela para gravar com segurança. Libere a gravação da pasta e "
        "abra de novo.")
        .arg(QDir::toNativeSeparators(pasta));
}

QString MensagemEmUso(const QString& caminho)
{
    return QStringLiteral(
        "O Talvora Vendas já está aberto neste aparelho com o banco de dados %1. Use a janela "
        "que já está aberta: só uma cópia do aplicativo pode usar o banco de cada vez.")
        .arg(QDir::toNativeSeparators(caminho));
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

    const QString pasta = QFileInfo(caminho).absolutePath();
    if (QFileInfo(pasta).isDir() && !PastaGravavel(pasta)) {
        if (erro)
            *erro = MensagemPastaSomenteLeitura(pasta);
        return false;
    }
    if (!db.open(caminho, erro))
        return false;
    auto falha = [&](const QString& e) {
        db.close();
        if (erro)
            *erro = e;
        return false;
    };
    // The engine opens a file it may not write read-only without a word.
    if (sqlite3_db_readonly(db.handle(), "main") == 1)
        return falha(MensagemArquivoSomenteLeitura(caminho));

    QString e;
    if (estado != Cifra::Texto) {
        // A new file is keyed before its first page is written, so it is never in the clear.
        if (!Chave(db, fraseSenha, false, &e))
            return falha(e);
    }
    if (!ConfereLeitura(db, &e))
        return falha(e);
    // Nothing is written to a file before it is known to be ours and usable: another program's
    // file, one made by a newer release, or one whose version is lost is left as it is.
    uCriaSQLite::Analise analise;
    if (!uCriaSQLite::Analisa(db, &analise, &e))
        return falha(e);
    if (!uCriaSQLite::Aceita(analise))
        return falha(uCriaSQLite::MensagemRecusa(analise, caminho));
    if (estado == Cifra::Texto) {
        // A file from an older install: encrypt it in place, content unchanged.
        if (!Chave(db, fraseSenha, true, &e))
            return falha(e);
        r.cifradoAgora = true;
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

// ---------------------------------------------------------------- TravaUso

TravaUso::TravaUso(const QString& caminhoBanco)
    : caminho_(QFileInfo(caminhoBanco).absoluteFilePath())
{
}

TravaUso::~TravaUso() = default;

QString TravaUso::pasta() const
{
    return QFileInfo(caminho_).absolutePath();
}

TravaUso::Resultado TravaUso::obtem()
{
    if (trava_ && trava_->isLocked())
        return Resultado::Obtida;
    if (!QFileInfo(pasta()).isDir())
        return Resultado::PastaAusente;
    trava_ = std::make_unique<QLockFile>(caminho_ + QStringLiteral(".lock"));
    // Never taken over because of its age: only when the process that holds it has ended.
    trava_->setStaleLockTime(0);
    if (trava_->tryLock(0))
        return Resultado::Obtida;
    const QLockFile::LockError e = trava_->error();
    trava_.reset();
    switch (e) {
    case QLockFile::LockFailedError:
        return Resultado::EmUso;
    case QLockFile::PermissionError:
        return Resultado::PastaSomenteLeitura;
    default:
        return Resultado::Falhou;
    }
}

void TravaUso::libera()
{
    trava_.reset(); // unlocks and removes the lock file
}

} // namespace vendas::LocalStore
