#pragma once
// The real vendas-middleware program, started on the databases of the server tests (Bancos) as an
// operator runs it: a settings file, plain HTTP on 127.0.0.1 and a free port, its log in a file.
// For the cases whose outcome is the program's own (its memory, its log, how it stops) and for
// the benchmark, which measures a separate server process as the app meets it.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vendas::teste {

// The settings file of a middleware over Bancos, its log in `arquivoLog` (standard error when
// empty); `extra` is appended as written (further sections and keys; a key given twice takes its
// last value).
QString IniTeste(const QString& pastaTravas, const QString& arquivoLog, const QString& extra);

class ProcessoMiddleware {
public:
    // `programa`: the executable (the one built beside the tests by default).
    explicit ProcessoMiddleware(const QString& extra = {}, const QString& programa = {});
    ~ProcessoMiddleware(); // SIGTERM, then SIGKILL after 20 s
    ProcessoMiddleware(const ProcessoMiddleware&) = delete;
    ProcessoMiddleware& operator=(const ProcessoMiddleware&) = delete;

    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    int porta() const { return porta_; }
    qint64 pid() const { return processo_.processId(); }
    QString url(const QByteArray& caminho) const;

    // Resident memory of the process now and its peak so far (kB, from /proc); -1 when gone.
    qint64 rssKb() const;
    qint64 picoRssKb() const;
    QString log() const; // everything logged so far
    // Stops it with SIGTERM; true when it exited 0 within the time.
    bool Para(int esperaMs = 20000);

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    QString arquivoLog_;
    int porta_ = 0;
    QString erro_;
};

} // namespace vendas::teste
