#include "ProcessoMiddleware.h"

#include "FixtureMiddleware.h"

#include <QElapsedTimer>
#include <QFile>
#include <csignal>

namespace vendas::teste {

namespace {

// "VmRSS:    12345 kB" -> 12345.
qint64 CampoStatus(qint64 pid, const char* campo)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return linha.mid(qsizetype(qstrlen(campo))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

QString IniTeste(const QString& pastaTravas, const QString& arquivoLog, const QString& extra)
{
    return QStringLiteral("[http]\nendereco=127.0.0.1\nporta=0\nusuario=%1\nsenha=%2\n"
                          "[seguranca]\nfrase_senha_cifra=%3\nsegredo_token=%4\n"
                          "[firebird]\nhosts_embutidos=%5\npasta_travas=%6\n"
                          "[diretorio]\nhost=127.0.0.1\nporta=%7\ncontas=%8\nalvos_usuario=middleware\n"
                          "alvos_senha=alvos;demo\n%9")
        .arg(kUsuarioHttp, kSenhaHttp, kFrase, kSegredo, kHostEmbutido, pastaTravas,
            QString::number(Bancos::instancia().my.porta()), QString::fromLatin1(MariaDbTeste::Leitor))
        .arg((arquivoLog.isEmpty() ? QString() : QStringLiteral("[log]\narquivo=%1\n").arg(arquivoLog)) + extra);
}

ProcessoMiddleware::ProcessoMiddleware(const QString& extra, const QString& programa)
{
    if (!Bancos::instancia().ok()) {
        erro_ = Bancos::instancia().erro();
        return;
    }
    arquivoLog_ = pasta_.filePath(QStringLiteral("middleware.log"));
    const QString ini = pasta_.filePath(QStringLiteral("middleware.ini"));
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || f.write(IniTeste(pasta_.filePath(QStringLiteral("travas")), arquivoLog_, extra).toUtf8()) < 0) {
        erro_ = QStringLiteral("não foi possível escrever %1").arg(ini);
        return;
    }
    f.close();
    processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo_.start(programa.isEmpty() ? QStringLiteral(VENDAS_MIDDLEWARE_EXE) : programa,
        { QStringLiteral("--config"), ini });
    if (!processo_.waitForStarted(10000)) {
        erro_ = QStringLiteral("o middleware não iniciou: %1").arg(processo_.errorString());
        return;
    }
    QString saida;
    QElapsedTimer relogio;
    relogio.start();
    while (!saida.contains(QLatin1Char('\n')) && relogio.elapsed() < 30000
        && processo_.state() == QProcess::Running) {
        processo_.waitForReadyRead(200);
        saida += QString::fromUtf8(processo_.readAllStandardOutput());
    }
    porta_ = saida.section(QStringLiteral("127.0.0.1:"), 1).section(QLatin1Char('/'), 0, 0).toInt();
    if (porta_ <= 0)
        erro_ = QStringLiteral("o middleware não disse onde escuta: %1").arg(saida);
}

ProcessoMiddleware::~ProcessoMiddleware()
{
    if (processo_.state() != QProcess::NotRunning && !Para()) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

QString ProcessoMiddleware::url(const QByteArray& caminho) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(porta_) + QString::fromLatin1(caminho);
}

qint64 ProcessoMiddleware::rssKb() const
{
    return CampoStatus(pid(), "VmRSS:");
}

qint64 ProcessoMiddleware::picoRssKb() const
{
    return CampoStatus(pid(), "VmHWM:");
}

QString ProcessoMiddleware::log() const
{
    QFile f(arquivoLog_);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

bool ProcessoMiddleware::Para(int esperaMs)
{
    if (processo_.state() == QProcess::NotRunning)
        return processo_.exitStatus() == QProcess::NormalExit && processo_.exitCode() == 0;
    processo_.terminate();
    return processo_.waitForFinished(esperaMs) && processo_.exitStatus() == QProcess::NormalExit
        && processo_.exitCode() == 0;
}

} // namespace vendas::teste
