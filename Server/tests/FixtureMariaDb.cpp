/*
 * Runs a throwaway database server in a temporary folder and stops it when the object goes. The
 * constructor works in a fixed order: install the data folder, pick a port, start the daemon, poll
 * it until it answers, then run the setup statements. The first step that fails leaves its text in
 * erro_ and returns, so ok() turns false and the later steps are skipped. admin() opens one
 * connection per call through the Unix socket, and serves both as the readiness probe and as the
 * way in for the setup.
 */
#include "FixtureMariaDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <arpa/inet.h>
#include <mysql.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vendas::teste {

int PortaLivre()
{
    // The zeroed address carries port 0, which makes bind pick a free port; getsockname then reads
    // back which one. Nothing holds the port after the close, so the caller should bind it soon.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof(a);
    // Stays 0 when bind or getsockname fails.
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &tam) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

namespace {

// The server's administrator: the operating-system user, by the socket (unix_socket).
QByteArray Administrador()
{
    if (::geteuid() == 0)
        return "root";
    // getpwuid gives null for a user id with no passwd entry; the USER variable is the fallback.
    const passwd* p = ::getpwuid(::geteuid());
    return p ? QByteArray(p->pw_name) : qgetenv("USER");
}

// Run one by one in this order: the database comes before its tables, the tables before their
// rows, the account before its grant. In tipos, row 1 is NULL in all but the id and row 2 holds
// awkward values: 9007199254740993 is 2^53 + 1, which a double would round, the blob starts with a
// zero byte, and the timestamp has milliseconds with leading zeros.
const char* const kDiretorio[] = {
    "CREATE DATABASE central CHARACTER SET utf8mb4",
    "CREATE TABLE central.ips_filiais (empresa INT, filial INT, descricao VARCHAR(60), ip VARCHAR(100),"
    " arquivo VARCHAR(250), porta VARCHAR(10), fiscal CHAR(1), ip_local VARCHAR(100))",
    "CREATE TABLE central.export_produtos_notas_filiais (empresa INT, filial INT, nome VARCHAR(100),"
    " cnpj VARCHAR(20))",
    "CREATE TABLE central.aluguel (codigo INT, path_fotos VARCHAR(200), path_fotos_local VARCHAR(200),"
    " email VARCHAR(100))",
    "CREATE TABLE central.tipos (id INT, d DECIMAL(15,4), f DOUBLE, dt DATE, ts DATETIME(3), b BLOB, t TEXT,"
    " g BIGINT, nome VARCHAR(40))",
    "INSERT INTO central.tipos VALUES (1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
    " (2, 0.1, 1.5, '2024-02-29', '1999-12-31 00:00:01.005', x'00FF', 'texto º', 9007199254740993, 'ÇÃÉ çã')",
    "INSERT INTO central.export_produtos_notas_filiais VALUES (12, 1, 'EMPRESA DEMO Ç', "
    "'12.345.678/0001-95')",
    "CREATE USER 'leitor'@'127.0.0.1' IDENTIFIED BY 'senha;do,leitor'",
    "GRANT SELECT ON central.* TO 'leitor'@'127.0.0.1'",
};

} // namespace

MariaDbTeste::MariaDbTeste()
{
    if (!pasta_.isValid()) {
        erro_ = QStringLiteral("sem pasta temporária");
        return;
    }
    const QString dados = pasta_.filePath(QStringLiteral("dados"));
    const bool raiz = ::geteuid() == 0;
    // As the demo stack makes it: root logs in only through the socket, as the operating-system
    // user of the same name (unix_socket), and never over TCP.
    QStringList instala = { QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
        QStringLiteral("--auth-root-authentication-method=socket"), QStringLiteral("--skip-test-db") };
    // Run by root, the server wants the user named outright; the daemon below gets the same
    // option.
    if (raiz)
        instala << QStringLiteral("--user=root");
    QProcess inst;
    // Merged so that the readAll below also holds what the installer wrote to stderr.
    inst.setProcessChannelMode(QProcess::MergedChannels);
    inst.start(QStringLiteral("mariadb-install-db"), instala);
    // False after two minutes or when the program could not be run; the exit code covers an
    // installer that ran and failed. Only the last 2000 bytes of its output are kept.
    if (!inst.waitForFinished(120000) || inst.exitCode() != 0) {
        erro_ = QStringLiteral("mariadb-install-db falhou: ")
            + QString::fromLocal8Bit(inst.readAll().right(2000));
        return;
    }
    // Picked after the slow install, so the port stays unheld only briefly before the daemon binds
    // it.
    porta_ = PortaLivre();
    // --no-defaults has to be the first argument; it keeps the machine's own option files out of
    // this server.
    QStringList args = { QStringLiteral("--no-defaults"), QStringLiteral("--datadir=") + dados,
        QStringLiteral("--socket=") + socket(), QStringLiteral("--port=%1").arg(porta_),
        QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--pid-file=") + pasta_.filePath("my.pid"),
        QStringLiteral("--log-error=") + pasta_.filePath("erro.log"),
        QStringLiteral("--innodb-buffer-pool-size=16M"), QStringLiteral("--skip-log-bin"),
        QStringLiteral("--skip-name-resolve"), QStringLiteral("--max-connections=60") };
    if (raiz)
        args << QStringLiteral("--user=root");
    servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor_.start(QStringLiteral("mariadbd"), args);
    // This tells only that the process was launched. It may not accept connections yet, hence the
    // loop below.
    if (!servidor_.waitForStarted(10000)) {
        erro_ = QStringLiteral("mariadbd não iniciou");
        return;
    }
    QElapsedTimer relogio;
    relogio.start();
    QString e;
    while (!admin(QStringLiteral("SELECT 1"), &e)) {
        // Gives up after 30 seconds, or at once when the daemon has exited; the end of its log
        // then goes into the message, next to the last connection error.
        if (relogio.elapsed() > 30000 || servidor_.state() == QProcess::NotRunning) {
            QFile log(pasta_.filePath("erro.log"));
            log.open(QIODevice::ReadOnly);
            erro_ = QStringLiteral("mariadbd não respondeu: ") + e
                + QString::fromLocal8Bit(log.readAll().right(2000));
            return;
        }
        QThread::msleep(100);
    }
    for (const char* sql : kDiretorio)
        if (!admin(QString::fromUtf8(sql), &e)) {
            erro_ = QString::fromUtf8(sql) + QStringLiteral(": ") + e;
            return;
        }
}

MariaDbTeste::~MariaDbTeste()
{
    // After a constructor that failed before the start there is no process and nothing to stop.
    // The wait also keeps the data folder in place until the daemon is done: pasta_ is removed
    // after this body.
    if (servidor_.state() != QProcess::NotRunning) {
        servidor_.terminate();
        if (!servidor_.waitForFinished(30000)) {
            servidor_.kill();
            servidor_.waitForFinished(5000);
        }
    }
}

// Takes one statement per call: the connection is opened without the multi-statement flag, so two
// joined by a semicolon are refused.
bool MariaDbTeste::admin(const QString& sql, QString* erro)
{
    MYSQL* my = mysql_init(nullptr);
    const unsigned tempo = 5;
    mysql_optionsv(my, MYSQL_OPT_CONNECT_TIMEOUT, &tempo);
    mysql_optionsv(my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray s = socket().toUtf8();
    // With "localhost" and a socket path the client library uses the Unix socket, not TCP. The
    // password is empty because the server identifies the operating-system user behind the socket.
    bool ok
        = mysql_real_connect(my, "localhost", Administrador().constData(), "", nullptr, 0, s.constData(), 0)
        != nullptr;
    if (ok) {
        const QByteArray q = sql.toUtf8();
        ok = mysql_real_query(my, q.constData(), q.size()) == 0;
        // Null for DDL and inserts; a SELECT's rows are fetched and dropped.
        if (MYSQL_RES* r = mysql_store_result(my))
            mysql_free_result(r);
    }
    // Read before the close, since the message belongs to the handle. A failed connection takes
    // this path too, and its handle still has to be closed.
    if (!ok && erro)
        *erro = QString::fromUtf8(mysql_error(my));
    mysql_close(my);
    return ok;
}

} // namespace vendas::teste
