#pragma once
// A private MariaDB server for the server tests, made as the demo stack makes its own:
// mariadb-install-db into a temporary folder, mariadbd on its own socket and a free loopback port
// (names not resolved: accounts are 'user'@'127.0.0.1'), the administrator reachable only through
// the socket as the operating-system user, a small central directory ("central", utf8mb4) and a
// SELECT-only account over TCP. Made once per test executable; the server is stopped (SIGTERM,
// then SIGKILL) when the object goes, also after a failed test. No system service is touched.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace vendas::teste {

class MariaDbTeste {
public:
    MariaDbTeste();
    ~MariaDbTeste();
    MariaDbTeste(const MariaDbTeste&) = delete;
    MariaDbTeste& operator=(const MariaDbTeste&) = delete;

    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    QString socket() const { return pasta_.filePath(QStringLiteral("my.sock")); }
    int porta() const { return porta_; }
    qint64 pid() const { return servidor_.processId(); }
    // Runs statements as the server's administrator (DDL and inserts for the fixtures).
    bool admin(const QString& sql, QString* erro = nullptr);

    static constexpr const char* Base = "central";
    static constexpr const char* Leitor = "leitor";
    static constexpr const char* SenhaLeitor = "senha;do,leitor";

private:
    QTemporaryDir pasta_;
    QProcess servidor_;
    int porta_ = 0;
    QString erro_;
};

// A free TCP port on 127.0.0.1 (bound, read and released).
int PortaLivre();

} // namespace vendas::teste
