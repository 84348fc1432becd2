#pragma once
// Shared pieces of the local-store tests: a temporary folder, the demo pass phrase, and the
// expected layout of the latest schema read from layout_atual.txt.

#include "order/BuscaNome.h"
#include "store/Db.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste {

inline const QString kFrase = QStringLiteral("DemoTalvora#14");

inline QByteArray HashArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QByteArray Cabecalho16(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

inline const QByteArray kCabecalhoSqlite("SQLite format 3\0", 16);

// "table|column|type|NN|pk" lines, in table and column order.
inline QStringList LayoutEsperado()
{
    QFile f(QStringLiteral(VENDAS_SOURCE_DIR "/tests/store/layout_atual.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList linhas;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (!l.isEmpty() && !l.startsWith(u'#'))
            linhas << l;
    }
    return linhas;
}

// The same lines read from an open database, tables in the order of the expected file so that
// a missing or extra table shows up as a difference. The name indexes (virtual tables and the
// tables they keep their data in) are indexes, not part of the layout.
inline QStringList LayoutReal(Db& db, const QStringList& ordemTabelas)
{
    QStringList tabelas;
    Query t(db,
        QStringLiteral("select name from pragma_table_list where schema = 'main' and type = 'table'"
                       " and name not like 'sqlite_%'"));
    while (t.next())
        if (!TabelaDeIndiceDeNomes(t.value(0).toString()))
            tabelas << t.value(0).toString();
    QStringList ordenadas;
    for (const QString& n : ordemTabelas)
        if (tabelas.contains(n))
            ordenadas << n;
    for (const QString& n : tabelas)
        if (!ordenadas.contains(n))
            ordenadas << n;
    QStringList linhas;
    for (const QString& tabela : ordenadas) {
        Query q(db, QStringLiteral("select name, type, \"notnull\", pk from pragma_table_info(:t)"));
        q.bind(QStringLiteral(":t"), tabela);
        while (q.next()) {
            linhas << QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(tabela, q.value(0).toString(), q.value(1).toString(),
                              q.value(2).toInt() ? QStringLiteral("NN") : QString(), q.value(3).toString());
        }
    }
    return linhas;
}

// Multi-line text, so that a difference is printed as a line diff.
inline std::string Linhas(const QStringList& l)
{
    return l.join(u'\n').toStdString();
}

inline QStringList OrdemTabelas(const QStringList& layout)
{
    QStringList ordem;
    for (const QString& l : layout) {
        const QString t = l.section(u'|', 0, 0);
        if (!ordem.contains(t))
            ordem << t;
    }
    return ordem;
}

} // namespace vendas::teste
