#pragma once
// A small back-office database for the server tests, made by the test itself: a Firebird 3 file
// in WIN1252, opened embedded (no server), with a table of every column type, a table for
// accented names, a selectable procedure, an exception raised by a trigger and a generator.

#include "FbConexao.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vendas::teste {

class BancoFbTeste {
public:
    // Creates the folder, the lock folder and the database. ok() tells whether it worked.
    BancoFbTeste();
    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    QString pasta() const { return pasta_.path(); }
    QString arquivo() const { return pasta_.filePath(QStringLiteral("back-office.fdb")); }
    fb::Destino destino() const;
    // A fresh attachment (null on failure, with the message in erro).
    std::unique_ptr<fb::Conexao> abre(QString* erro = nullptr) const;

private:
    QTemporaryDir pasta_;
    QString erro_;
};

// The accented text used both ways (WIN1252 holds each of these in one byte).
inline QString TextoAcentuado()
{
    return QStringLiteral("ÇÃÉ çã é º ª ü");
}

} // namespace vendas::teste
