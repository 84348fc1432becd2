/*
 * Fetches a replacement database, proves it usable and swaps it in for the current one. BaixaCopia
 * writes the download beside the database and has ConfereCopia open, check and migrate it;
 * InstalaCopia, which needs that finished copy, closes the app's connection, backs up the current
 * file, renames the copy over it and reconnects. The steps share no variables, only file names
 * derived from the database path, so each must start from the same path.
 */
#include "documents/Restauracao.h"

#include "app/uDMConta.h"
#include "common/FalhaHttp.h"
#include "common/uUtil.h"
#include "store/Db.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace vendas {

namespace {

// Ends the failure messages; since it is never empty, a failure always leaves some text in the
// message.
const QString kMantida = QStringLiteral("\r\nA base atual foi mantida.");

// The journal goes too: SQLite would otherwise apply a leftover one to the next file that gets
// this name.
void RemoveCopia(const QString& copia)
{
    QFile::remove(copia);
    QFile::remove(copia + QStringLiteral("-journal"));
}

// Rename that replaces the target in one step (rename(2) on POSIX, MoveFileEx with
// MOVEFILE_REPLACE_EXISTING on Windows), so the target is always either the old or the new file.
bool Renomeia(const QString& de, const QString& para, QString* erro)
{
    // With an error_code the rename reports failure here and does not throw. The UTF-16 paths keep
    // accented folder names intact on each platform.
    std::error_code ec;
    std::filesystem::rename(
        std::filesystem::path(de.toStdU16String()), std::filesystem::path(para.toStdU16String()), ec);
    if (ec && erro)
        *erro = QString::fromLocal8Bit(ec.message());
    return !ec;
}

// Copies `de` to `para` through a temporary file and a rename, so `para` is never half written.
bool CopiaInteira(const QString& de, const QString& para, QString* erro)
{
    // The temporary file lies in the target's own folder, so the rename does not have to cross
    // file systems.
    const QString tmp = para + QStringLiteral(".tmp");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted run would make the copy
    // fail.
    QFile::remove(tmp);
    QFile origem(de);
    if (!origem.copy(tmp)) {
        if (erro)
            *erro = origem.errorString();
        QFile::remove(tmp);
        return false;
    }
    if (!Renomeia(tmp, para, erro)) {
        QFile::remove(tmp);
        return false;
    }
    return true;
}

} // namespace

QString UrlRestauracao(const QString& host, const QString& identificador)
{
    // Percent-encoding keeps the identifier a single path segment, whatever characters it holds.
    return QStringLiteral("https://") + host.trimmed() + QStringLiteral("/restore/")
        + QString::fromLatin1(QUrl::toPercentEncoding(identificador)) + QStringLiteral("/vendas.db");
}

// "vendas.db" gives "vendas.db_restauracao"; BaixaCopia and InstalaCopia both find the copy
// through this name.
QString ArquivoCopia(const QString& caminhoBanco)
{
    return caminhoBanco + QStringLiteral("_restauracao");
}

QString ArquivoAnterior(const QString& caminhoBanco)
{
    return caminhoBanco + QStringLiteral("_old");
}

// Works in two passes: the first connection only examines the file, and its block ends before the
// second one opens the same file to migrate it. On success the message is left untouched, and
// BaixaCopia relies on that to tell success from failure.
bool ConfereCopia(const QString& copia, const QString& fraseSenha, QString* mensagem)
{
    auto falha = [mensagem](const QString& m) {
        if (mensagem)
            *mensagem = m + kMantida;
        return false;
    };
    QString e;
    {
        Db db;
        if (!LocalStore::AbreCifrado(db, copia, fraseSenha, &e, true))
            return falha(QStringLiteral("O arquivo baixado não é uma base válida deste aparelho.\r\n") + e);
        bool ok = false;
        // SQLite answers with the single text "ok" when it finds no damage; otherwise the first
        // row describes the problem and goes into the message.
        const QVariant integridade = db.scalar(QStringLiteral("PRAGMA integrity_check"), &ok, &e);
        if (!ok || integridade.toString() != QLatin1String("ok"))
            return falha(
                QStringLiteral("O arquivo baixado está danificado: %1").arg(ok ? integridade.toString() : e));
        bool nulo = false;
        // A missing version or one below 1 means this is not the app's schema. A version above the
        // current one is refused before the migrating connection gets to open the file.
        const int versao = uCriaSQLite::LeVersao(db, &ok, &nulo, &e);
        if (!ok || nulo || versao < 1)
            return falha(QStringLiteral("O arquivo baixado não é uma base do Talvora Vendas."));
        if (versao > uCriaSQLite::VersaoAtual)
            return falha(
                QStringLiteral("O arquivo baixado é de uma versão mais nova do aplicativo (base na versão "
                               "%1; este aplicativo conhece até a %2).")
                    .arg(versao)
                    .arg(uCriaSQLite::VersaoAtual));
    }
    // Brought up to date (and enciphered, if support left it in the clear) before it is used.
    Db db;
    LocalStore::ResultadoConexao r;
    if (!LocalStore::Conecta(db, copia, fraseSenha, &e, &r))
        return falha(QStringLiteral("Não foi possível atualizar a base baixada: %1").arg(e));
    // A successful connection is not enough: a migration may have stopped short, which shows in
    // the version reached or in a warning.
    if (r.versao != uCriaSQLite::VersaoAtual || !r.avisoMigracao.isEmpty())
        return falha(QStringLiteral("Não foi possível atualizar a base baixada (versão %1): %2")
                         .arg(r.versao)
                         .arg(r.avisoMigracao));
    return true;
}

bool BaixaCopia(const OpcoesRestauracao& opcoes, QString* mensagem)
{
    const QString copia = ArquivoCopia(opcoes.caminhoBanco);
    // Clears what an earlier attempt left, including a journal that would otherwise be applied to
    // the new download.
    RemoveCopia(copia);
    QFile saida(copia);
    if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (mensagem)
            *mensagem
                = QStringLiteral("Não foi possível criar o arquivo da cópia: %1").arg(saida.errorString())
                + kMantida;
        return false;
    }
    qint64 gravados = 0;
    bool falhaGravar = false;
    HttpOpcoes o;
    o.timeoutConexaoMs = 15000;
    o.inatividadeMaxMs = 30000;
    o.arquivoCA = opcoes.arquivoCA;
    o.progresso = opcoes.progresso;
    // A short write, as on a full disk, is remembered in falhaGravar so that the message blames
    // the file and not the server.
    o.destinoCorpo = [&](const char* dados, qint64 n) {
        if (saida.write(dados, n) != n) {
            falhaGravar = true;
            return false;
        }
        gravados += n;
        return true;
    };
    const HttpResposta r = HttpCliente::get(opcoes.url, o);
    // Closing flushes the buffered bytes; the size and integrity checks need the complete file on
    // disk.
    saida.close();

    QString m;
    // A failed write is tested first because it also spoils the transfer, and the HTTP result
    // would then hide the real cause. The file is checked only after status 200 with at least one
    // byte.
    if (falhaGravar)
        m = QStringLiteral("Não foi possível gravar a cópia baixada: %1").arg(saida.errorString()) + kMantida;
    else if (!r.respondeu() || r.status != 200)
        m = QString::fromUtf8(kMsgErroBaixar)
            + DescreveFalhaHttp(r,
                { QStringLiteral("o servidor de restauração"), {},
                    QStringLiteral("Nenhuma cópia da base deste aparelho foi encontrada no servidor de "
                                   "restauração. Peça ao suporte que envie a cópia") });
    else if (gravados == 0)
        m = QString::fromUtf8(kMsgBaixadoVazio);
    else
        ConfereCopia(copia, opcoes.fraseSenha, &m);
    // An empty message is the sign of success here, which is why the result of ConfereCopia is not
    // looked at.
    if (!m.isEmpty()) {
        RemoveCopia(copia);
        if (mensagem)
            *mensagem = m;
        return false;
    }
    return true;
}

bool InstalaCopia(TDMConta& dm, QString* mensagem)
{
    // The path is taken while the connection is still open, since it is needed after the database
    // has been closed.
    const QString caminho = dm.db.isOpen() ? dm.db.path() : LocalStore::NomeArquivo();
    const QString copia = ArquivoCopia(caminho);
    const QString anterior = ArquivoAnterior(caminho);
    QString e;
    // Shared way out for failures: drops the copy, reopens the database at its usual path if it is
    // closed, and puts the detail in `e` after the given text. A failure to reopen is added to
    // that detail.
    auto falha = [&](const QString& m) {
        RemoveCopia(copia);
        QString reabre;
        if (!dm.db.isOpen() && !dm.Conecta(&reabre, caminho))
            e += QStringLiteral("\r\nA base atual não pôde ser reaberta: ") + reabre;
        if (mensagem)
            *mensagem = m + e + kMantida;
        return false;
    };
    if (!QFileInfo(copia).isFile())
        return falha(QStringLiteral("A cópia baixada não foi encontrada."));

    // The connection must be closed before the file is copied, so that nothing is written in
    // between, and before the rename, because Windows does not replace a file that is held open.
    dm.Desconecta();
    // A journal left next to the database would be played back into the new file.
    if (QFile::exists(caminho + QStringLiteral("-journal")))
        return falha(QStringLiteral("A base atual tem uma gravação pendente; tente novamente."));
    // The current file is copied, not moved, so a database exists under the normal name right up
    // to the rename.
    if (!CopiaInteira(caminho, anterior, &e))
        return falha(QStringLiteral("Não foi possível guardar a base atual em %1: ")
                         .arg(QFileInfo(anterior).fileName()));
    if (!Renomeia(copia, caminho, &e))
        return falha(QStringLiteral("Não foi possível substituir a base: "));
    if (!dm.Conecta(&e, caminho)) {
        // The checked copy would not open as the app's database after all: the old one goes back.
        const QString motivo = e;
        // The reason has been saved in motivo; `e` is cleared so that it carries only the outcome
        // of putting the old file back.
        e.clear();
        if (!CopiaInteira(anterior, caminho, &e))
            e = QStringLiteral("\r\nA base anterior está guardada em %1.")
                    .arg(QFileInfo(anterior).fileName());
        return falha(QStringLiteral("A base restaurada não pôde ser aberta: %1").arg(motivo));
    }
    if (mensagem)
        *mensagem = QString::fromUtf8(kMsgRestaurada);
    return true;
}

} // namespace vendas
