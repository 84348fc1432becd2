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
        if (ErrosSqlite::DoArquivo(rc)) {
            *erro = ErrosSqlite::Mensagem(rc, db.path(), original);
        } else {
            qCWarning(lcBanco).noquote() << (novaChave ? "sqlite3_rekey" : "sqlite3_key") << rc << "em"
                                         << db.path() << ":" << original;
            *erro = QStringLiteral("Não foi possível %1 o banco de dados %2 (erro %3 do SQLite). Nada foi "
                                   "alterado no arquivo; procure o suporte.")
                        .arg(novaChave ? QStringLiteral("cifrar") : QStringLiteral("abrir com a chave"),
                            QDir::toNativeSeparators(db.path()))
                        .arg(rc);
        }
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

// `duravel` is false only while a new file is built under its temporary name (see Conecta).
bool Pragmas(Db& db, bool duravel, QString* erro)
{
    return GatilhosRecursivos(db, erro)
        && db.exec(QStringLiteral("PRAGMA foreign_keys = ON;"
                                  "PRAGMA locking_mode = EXCLUSIVE;"
                                  // Every commit reaches the storage before it is reported
                                  // done: a power cut right after an order is confirmed must
                                  // not corrupt the file that holds the unsent orders.
                                  "PRAGMA synchronous = %1;"
                                  "PRAGMA journal_mode = DELETE;"
                                  "PRAGMA cache_size = 10000;"
                                  // Sort and temporary trees stay in memory: faster searches,
                                  // and no temporary file outside the encrypted database.
                                  "PRAGMA temp_store = MEMORY;")
                       .arg(duravel ? QLatin1String("FULL") : QLatin1String("OFF")),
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

namespace {

// Opens the file, checks the key, examines it, encrypts an older plaintext file in place,
// applies the connection settings and brings the schema up to date (creating it when `criar`).
bool Abre(Db& db, const QString& caminho, const QString& fraseSenha, Cifra estado, bool criar, bool duravel,
    ResultadoConexao* r, QString* erro)
{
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
        r->cifradoAgora = true;
    }
    if (!Pragmas(db, duravel, &e))
        return falha(e);
    if (!uCriaSQLite::VerificaMigra(db, criar, &e, &r->versao))
        return falha(e);
    r->avisoMigracao = e;
    // Indexes of the catalogue searches; only on the latest layout, whose columns they name. The
    // name index needs only the product name, which every layout has, and the search uses it.
    if (r->versao == uCriaSQLite::VersaoAtual && !CriaIndicesCatalogo(db, &e))
        return falha(e);
    if (!CriaBuscaNome(db, &e))
        return falha(e);
    return true;
}

// A new file is built under a temporary name next to its place and moved there only when it is
// complete and on the storage. Building it takes some sixty small commits (the creation script
// and every step), which run without waiting for the storage; a power cut meanwhile leaves only
// the temporary file, which the next start throws away and builds again.
bool CriaNovo(const QString& caminho, const QString& fraseSenha, ResultadoConexao* r, QString* erro)
{
    const QString novo = caminho + QStringLiteral(".novo");
    const QString diario = novo + QStringLiteral("-journal");
    QFile::remove(novo);
    QFile::remove(diario);
    auto desiste = [&](const QString& e) {
        QFile::remove(novo);
        QFile::remove(diario);
        if (erro && !e.isEmpty())
            *erro = e;
        return false;
    };
    {
        Db db;
        if (!Abre(db, novo, fraseSenha, Cifra::Ausente, true, false, r, erro))
            return desiste({});
        // One commit that waits for the storage writes the whole file to it.
        QString e;
        if (!db.exec(QStringLiteral("PRAGMA synchronous = FULL;"
                                    "UPDATE configuracoes SET base_versao = base_versao;"),
                &e)) {
            db.close(); // before removing it: an open file cannot be removed everywhere
            return desiste(e);
        }
    }
    QFile::remove(diario);
    // An empty file in the way (an empty file counts as missing) gives its place to the new one.
    if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
        return desiste(ErrosSqlite::Texto(SQLITE_CANTOPEN, caminho));
    if (!QFile::rename(novo, caminho))
        return desiste(ErrosSqlite::Texto(SQLITE_CANTOPEN, caminho));
    return true;
}

} // namespace

bool Conecta(
    Db& db, const QString& caminho, const QString& fraseSenha, QString* erro, ResultadoConexao* resultado)
{
    ResultadoConexao r;
    Cifra estado = EstadoCifra(caminho);

    const QString pasta = QFileInfo(caminho).absolutePath();
    if (QFileInfo(pasta).isDir() && !PastaGravavel(pasta)) {
        if (erro)
            *erro = MensagemPastaSomenteLeitura(pasta);
        return false;
    }
    if (estado == Cifra::Ausente) {
        if (!QFileInfo(pasta).isDir()) {
            // Opening says what is wrong, with the path.
            QString e;
            if (!db.open(caminho, &e) && erro)
                *erro = e;
            db.close();
            return false;
        }
        if (!CriaNovo(caminho, fraseSenha, &r, erro))
            return false;
        r.criado = true;
        estado = Cifra::Cifrado;
    }
    ResultadoConexao aberto;
    if (!Abre(db, caminho, fraseSenha, estado, false, true, &aberto, erro))
        return false;
    r.cifradoAgora = aberto.cifradoAgora;
    r.versao = aberto.versao;
    if (!aberto.avisoMigracao.isEmpty())
        r.avisoMigracao = aberto.avisoMigracao;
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
