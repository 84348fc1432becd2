#pragma once
// A small back-office database for the server tests, made by the test itself: a Firebird 3 file
// in WIN1252, opened embedded (no server), with a table of every column type, a table for
// accented names, a selectable procedure, an exception raised by a trigger and a generator.
//
// The embedded engine runs as in the demo stack: a private Firebird root made once per test
// process by scripts/firebird-raiz.sh (FIREBIRD), whose firebird.conf lets it open database files
// only under AreaBancos(), with no external tables, UDF, UDR or network from inside the engine.

#include "FbConexao.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vendas::teste {

// The folder under which the engine may open database files (created with the private root on
// first use). Empty, with the message in *erro, when the root could not be made.
QString AreaBancos(QString* erro = nullptr);

class BancoFbTeste {
public:
    // Creates the folder (under AreaBancos()) and the database. ok() tells whether it worked.
    // Another file of the same kind, in the same folder, when `nome` is given.
    explicit BancoFbTeste(const QString& nome = QStringLiteral("back-office"));
    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    QString pasta() const { return pasta_->path(); }
    QString arquivo() const { return arquivo_; }
    fb::Destino destino() const;
    // A fresh attachment (null on failure, with the message in erro).
    std::unique_ptr<fb::Conexao> abre(QString* erro = nullptr) const;

private:
    std::unique_ptr<QTemporaryDir> pasta_;
    QString arquivo_;
    QString erro_;
};

// The accented text used both ways (WIN1252 holds each of these in one byte).
inline QString TextoAcentuado()
{
    return QStringLiteral("ÇÃÉ çã é º ª ü");
}

} // namespace vendas::teste
