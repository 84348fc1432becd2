#pragma once
// Database files as devices and support staff come across them, for the tests of bad files: a
// plaintext file at a given version as an older release left it, encrypted files changed by
// hand, saved orders, a damaged page, the journal of a write that a crash interrupted; and a
// child process that runs without the rights of root, so that read-only files and folders are
// read-only to it as they are on a device.

#include "store/Db.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace vendas::teste {

inline const QString kFraseDemo = QStringLiteral("DemoTalvora#14");

// Three saved orders (status 'I') with their lines and colours; valid SQL from version 1 on.
inline QString SqlPedidosSalvos()
{
    QString sql;
    for (int p = 1; p <= 3; ++p) {
        sql += QStringLiteral(
            "insert into pedidos (pedido_id, data, cod_cli, status, valor)"
            " values (%1, '2026-03-0%1', 5, 'I', %1 * 100);"
            "insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (%1, 'P1', 'M', 2, 50, 1);"
            "insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
            " values (%1, 'P1', 7, 'M', 2, 1);")
                   .arg(p);
    }
    return sql;
}

// A plaintext file at `versao`, then `extra` run on it.
inline bool CriaArquivoNaVersao(const QString& caminho, int versao, const QString& extra, QString* erro)
{
    Db db;
    if (!db.open(caminho, erro) || !uCriaSQLite::CriaBanco(db, erro))
        return false;
    if (uCriaSQLite::AplicaPassos(db, 1, versao, erro) != versao)
        return false;
    return extra.isEmpty() || db.exec(extra, erro);
}

// An encrypted file at the latest version made as the app makes it, then `extra` run on it.
inline bool CriaArquivoCifrado(
    const QString& caminho, const QString& frase, const QString& extra, QString* erro)
{
    Db db;
    if (!LocalStore::Conecta(db, caminho, frase, erro))
        return false;
    return extra.isEmpty() || db.exec(extra, erro);
}

// A plaintext file of another program: `sql` makes its tables.
inline bool CriaArquivoAlheio(const QString& caminho, const QString& sql, QString* erro)
{
    Db db;
    return db.open(caminho, erro) && db.exec(sql, erro);
}

// Saved orders in a file, read without changing it (plaintext when `frase` is empty); -1 when
// the file cannot be read.
inline int ContaPedidos(const QString& caminho, const QString& frase = QString())
{
    Db db;
    QString erro;
    if (!LocalStore::AbreCifrado(db, caminho, frase, &erro, true))
        return -1;
    bool ok = false;
    const int n
        = db.scalar(QStringLiteral("select count(*) from pedidos p join pedidos_itens i using (pedido_id)"
                                   " join pedidos_cores c using (pedido_id)"),
                &ok)
              .toInt();
    return ok ? n : -1;
}

// Overwrites the page-type byte of the root page of `tabela` in a plaintext file with a value no
// page has: every read of that table then finds the file damaged.
inline bool DanificaTabela(const QString& caminho, const QString& tabela)
{
    qint64 raiz = 0, pagina = 0;
    {
        Db db;
        if (!db.open(caminho))
            return false;
        Query q(db, QStringLiteral("select rootpage from sqlite_schema where name = :t"));
        q.bind(QStringLiteral("t"), tabela);
        if (!q.next())
            return false;
        raiz = q.value(0).toLongLong();
        pagina = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    QFile f(caminho);
    if (raiz < 2 || !f.open(QIODevice::ReadWrite) || !f.seek((raiz - 1) * pagina))
        return false;
    return f.write(QByteArray(1, '\x07')) == 1;
}

// Leaves `copia` and `copia`-journal as a crash in the middle of a large write leaves a file:
// part of the new pages already in the file, the old ones in the journal. `origem` is an
// encrypted file of the app, and ends as it was.
inline bool DeixaGravacaoInterrompida(const QString& origem, const QString& frase, const QString& copia)
{
    Db db;
    QString erro;
    if (!LocalStore::Conecta(db, origem, frase, &erro))
        return false;
    // A small page cache makes the engine write pages to the file before the commit.
    if (!db.exec(QStringLiteral(
                     "PRAGMA cache_size = 10; BEGIN;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                     " INSERT INTO clientes (nome, cidade, uf, func_cadastro, mala_direta)"
                     " SELECT 'CLIENTE ' || i || ' ' || hex(randomblob(200)), 'X', 'SP', 1, 'N' FROM n;"),
            &erro))
        return false;
    const bool ok = QFile::copy(origem, copia)
        && QFile::copy(origem + QStringLiteral("-journal"), copia + QStringLiteral("-journal"));
    db.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

inline QByteArray HashDe(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("(ausente)");
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline bool RodandoComoRoot()
{
    return ::geteuid() == 0;
}

// Root writes through any permission; the child then runs as "nobody", for whom a read-only file
// or folder is read-only as it is for the app on a device.
inline void SemPrivilegios(QProcess& p)
{
    if (!RodandoComoRoot())
        return;
    p.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(97);
        // Changing the user makes the process undumpable, which keeps the leak checker of the
        // sanitizer builds from inspecting it; it may be inspected as before.
        ::prctl(PR_SET_DUMPABLE, 1);
    });
}

// Sets the permission bits of a file or folder (octal, as chmod takes them).
inline bool Permissoes(const QString& caminho, int modo)
{
    QFileDevice::Permissions p;
    const QFileDevice::Permission bits[9] = { QFileDevice::ExeOther, QFileDevice::WriteOther,
        QFileDevice::ReadOther, QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
        QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner };
    for (int i = 0; i < 9; ++i)
        if (modo & (1 << i))
            p |= bits[i];
    return QFile::setPermissions(caminho, p);
}

// The texts SQLite itself gives for the failures of a file; none of them may reach the user.
inline const QStringList& TextosDoSqlite()
{
    static const QStringList t
        = { QStringLiteral("database is locked"), QStringLiteral("disk image is malformed"),
              QStringLiteral("unable to open"), QStringLiteral("not an error"),
              QStringLiteral("readonly database"), QStringLiteral("file is not a database"),
              QStringLiteral("database or disk is full"), QStringLiteral("disk I/O error") };
    return t;
}

} // namespace vendas::teste
