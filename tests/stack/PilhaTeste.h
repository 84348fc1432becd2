#pragma once
// The demo stack for the stack tests: started once per test executable through
// scripts/servers.sh (the same script the README and run.sh use), in a folder of the build tree
// whose built data is reused by later runs, and stopped at the end; the end checks that no
// process of the stack is left.

#include "FbConexao.h"
#include "app/uDMConta.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vendas::teste {

class Pilha {
public:
    // State of the running stack (estado.env): PORTA_SITE, DADOS, SOCKET_MARIADB, …
    static const QMap<QString, QString>& estado();
    static QString valor(const QString& chave) { return estado().value(chave); }
    // Runs scripts/servers.sh with the stack's folder; returns its exit code, output in *saida.
    static int servers(const QStringList& args, QString* saida = nullptr);
    static QString pastaPilha();
};

// A private copy of one demo back office (n, n2020, s, f), so that a test's writes do not reach
// the stack's own files. Kept under the stack's folder (the only place its Firebird root lets the
// engine open files) and opened embedded, with the stack's root and lock folder.
class CopiaBase {
public:
    explicit CopiaBase(const QString& nome);
    bool ok() const { return conexao_ != nullptr; }
    const QString& erro() const { return erro_; }
    fb::Conexao& con() { return *conexao_; }
    const QString& caminho() const { return caminho_; }

    // Runs one statement; on failure the database's text is in *erro and the result is false.
    bool executa(const QString& sql, fb::Resultado* r = nullptr, QString* erro = nullptr);
    // The first column of the first row, as text ("" when no row); fails the test on error.
    QString um(const QString& sql);

private:
    QTemporaryDir pasta_;
    QString caminho_;
    QString erro_;
    std::unique_ptr<fb::Conexao> conexao_;
};

// The app's own account on the demo back offices, VENDAS_APP: neither the owner nor SYSDBA, with
// only the rights BackOffice/firebird/06_permissoes.sql grants it (those docs/deploy.md lists).
// While the object lives, `dm` calls the back office with it; a test's own reads and writes
// before and after keep the settings' account.
class ContaDoAplicativo {
public:
    explicit ContaDoAplicativo(TDMConta& dm)
        : dm_(dm)
        , antes_(dm.UserFB)
    {
        dm.UserFB = QStringLiteral("VENDAS_APP");
    }
    ~ContaDoAplicativo() { dm_.UserFB = antes_; }
    ContaDoAplicativo(const ContaDoAplicativo&) = delete;
    ContaDoAplicativo& operator=(const ContaDoAplicativo&) = delete;

private:
    TDMConta& dm_;
    QString antes_;
};

} // namespace vendas::teste
