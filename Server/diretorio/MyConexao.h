#pragma once
// vendas_diretorio: read-only access to the central directory (MySQL in production, MariaDB in
// the demo and tests) through MariaDB Connector/C. Only queries run: a statement is prepared
// first and refused unless the server reports that it returns columns; the query itself then
// runs inside a READ ONLY transaction. The account the middleware is given should hold SELECT
// rights only (docs/deploy.md); these checks are a second fence, not the first.
//
// Connections go over TCP only, and only through authentication methods that check the password
// given: never a Unix socket, where the server may take the operating-system user for the
// account (unix_socket) and let "root" in with any password, and never a method that logs in
// without the password (Kerberos, PAM dialogs, a password sent in the clear).

#include "remote/TabelaResultado.h"

#include <QString>
#include <memory>

namespace vendas::diretorio {

struct DestinoMy {
    QString host = QStringLiteral("127.0.0.1"); // always reached over TCP, "localhost" included
    int porta = 3306;
    QString base;
    QString usuario;
    QString senha; // an empty password is refused before connecting
    int tempoConexaoMs = 5000;
    // Longest wait for the server's answer to one read or write (the login included); 0: none.
    // A server that stops answering (stopped, or hung) then fails the call instead of holding it.
    int tempoLeituraMs = 0;
};

struct OpcoesMy {
    qint64 maxLinhas = 0; // 0: no limit
    qint64 maxBytes = 0;
    int tempoLimiteMs = 0; // statement time limit on the server, and the client's read time-out
};

class ConexaoMy {
public:
    ~ConexaoMy();
    ConexaoMy(const ConexaoMy&) = delete;
    ConexaoMy& operator=(const ConexaoMy&) = delete;

    static std::unique_ptr<ConexaoMy> Abre(const DestinoMy& destino, QString* erro);

    // Runs one query and returns its rows. False with the server's message, with a refusal for a
    // statement that is not a query, or with a message containing "Timeout".
    bool Consulta(const QString& sql, const OpcoesMy& opcoes, TabelaResultado* tabela, QString* erro);
    bool Viva();
    bool quebrada() const { return quebrada_; }

private:
    struct Impl;
    explicit ConexaoMy(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    bool quebrada_ = false;
};

// Message for a statement that is not a query.
QString MensagemSomenteConsulta();

} // namespace vendas::diretorio
