/*
 * Sorts SQLite result codes into failures of the file or device and failures of a statement, and
 * words the first kind for the user. DoArquivo makes the split by primary code. Mensagem relies on
 * it to either hand back SQLite's own text or log that text and return the one from Texto. Texto
 * looks at the full extended code first and the primary code second. The list in DoArquivo and the
 * cases in Texto have to be kept in step.
 */
#include "store/ErrosSqlite.h"

#include <QDir>
#include <sqlite3.h>

// Defined outside the namespace to match the declaration in the header, which other sources use to
// log to the same category.
Q_LOGGING_CATEGORY(lcBanco, "vendas.banco")

namespace vendas::ErrosSqlite {

namespace {

QString Nome(const QString& caminho)
{
    return caminho.isEmpty() ? QStringLiteral("(sem nome)") : QDir::toNativeSeparators(caminho);
}

} // namespace

bool DoArquivo(int codigo)
{
    // An extended code keeps its primary code in the low byte: SQLITE_READONLY_ROLLBACK is 776
    // (0x308), which masks to 8, SQLITE_READONLY. One list therefore serves both kinds of code.
    switch (codigo & 0xff) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

QString Mensagem(int codigoEstendido, const QString& caminho, const QString& original)
{
    if (!DoArquivo(codigoEstendido))
        return original;
    // The number and the English text are logged here because the returned message contains
    // neither.
    qCWarning(lcBanco).noquote() << "SQLite" << codigoEstendido << "em" << caminho << ":" << original;
    return Texto(codigoEstendido, caminho);
}

// Meant for codes that DoArquivo accepts. There is no check here: any other code, even SQLITE_OK,
// would come out as the read or write error at the end.
QString Texto(int codigoEstendido, const QString& caminho)
{
    const QString arq = Nome(caminho);
    // These cases need the unmasked code. Once masked they all become SQLITE_READONLY, and the
    // user would be told to change file permissions when the cure is to recover or reopen the
    // database.
    switch (codigoEstendido) {
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        // "-journal" is the suffix SQLite gives its rollback journal. Both names go in through a
        // single arg call, so a percent sign in the first path is not taken for a placeholder.
        return QStringLiteral("O banco de dados %1 ficou com uma gravação interrompida (o arquivo %2 ao lado "
                              "dele) e precisa ser recuperado antes de ser lido: rode \"vendas-db open %1\" "
                              "ou inicie o aplicativo com ele. Nenhum dado salvo se perde na recuperação.")
            .arg(arq, Nome(caminho + QStringLiteral("-journal")));
    case SQLITE_READONLY_DBMOVED:
        return QStringLiteral("O banco de dados %1 foi movido ou apagado enquanto estava aberto. Feche o "
                              "aplicativo e abra de novo.")
            .arg(arq);
    default:
        break;
    }
    switch (codigoEstendido & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral(
            "Não foi possível abrir o banco de dados %1: a chave de criptografia não confere "
            "ou o arquivo não é um banco de dados válido. Nada foi alterado.")
            .arg(arq);
    case SQLITE_CORRUPT:
        return QStringLiteral("O banco de dados %1 está danificado: parte do arquivo não pôde ser lida. Não "
                              "apague o arquivo; procure o suporte para recuperar os dados.")
            .arg(arq);
    case SQLITE_FULL:
        return QStringLiteral("Não há espaço livre para gravar no banco de dados %1. Libere espaço no "
                              "aparelho e tente de novo; o que já estava salvo foi mantido.")
            .arg(arq);
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados %1 está somente para leitura: não é possível gravar nele. "
                              "Libere a gravação do arquivo e da pasta e tente de novo.")
            .arg(arq);
    case SQLITE_CANTOPEN:
        return QStringLiteral("Não foi possível abrir o arquivo %1: a pasta não existe, não há permissão de "
                              "acesso ou o caminho não é válido.")
            .arg(arq);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        return QStringLiteral("O banco de dados %1 está em uso por outro programa (outra cópia do Talvora "
                              "Vendas ou o vendas-db). Feche-o e tente de novo.")
            .arg(arq);
    case SQLITE_NOMEM:
        return QStringLiteral("Memória insuficiente para usar o banco de dados %1. Feche outros aplicativos "
                              "e tente de novo.")
            .arg(arq);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Sem permissão para usar o banco de dados %1.").arg(arq);
    case SQLITE_NOLFS:
        return QStringLiteral("O banco de dados %1 ficou grande demais para o armazenamento do aparelho.")
            .arg(arq);
    // Extended codes such as SQLITE_IOERR_READ (266) mask to 10 and arrive here. So would a code
    // added to DoArquivo without a case of its own above.
    default: // SQLITE_IOERR
        return QStringLiteral("Erro de leitura ou gravação no banco de dados %1: o armazenamento do aparelho "
                              "falhou. Tente de novo; se o erro continuar, procure o suporte.")
            .arg(arq);
    }
}

} // namespace vendas::ErrosSqlite
