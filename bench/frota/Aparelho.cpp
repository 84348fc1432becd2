/*
 * Runs a command-line tool once per step and turns its exit code and output into a plain result.
 * Each step builds its arguments and goes through Ferramenta, which puts the settings first and
 * hands over to Roda, which blocks until the process ends or its time runs out. Any code other
 * than 0 is passed to Anota, which adds a line to the error list. That list is the one state that
 * changes after construction, and a mutex guards it so it can be read while a step runs.
 */
#include "Aparelho.h"

#include <QElapsedTimer>
#include <QProcess>

namespace vendas::frota {

// The code stays -1 when the program did not start, crashed or was killed. The time includes
// starting the process, but is left at 0 when the start fails.
Execucao Roda(const QString& programa, const QStringList& args, const QByteArray& entrada, int limiteMs)
{
    Execucao e;
    QElapsedTimer relogio;
    relogio.start();
    QProcess p;
    p.start(programa, args);
    if (!p.waitForStarted(30000)) {
        e.erros = QStringLiteral("não foi possível iniciar %1: %2").arg(programa, p.errorString());
        return e;
    }
    if (!entrada.isEmpty())
        p.write(entrada);
    // Signals end of input once the pending bytes are written; a program that reads its input to
    // the end would otherwise wait until the limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(limiteMs)) {
        // The second wait lets the killed process end and its last output be collected before the
        // reads below.
        p.kill();
        p.waitForFinished();
        e.erros = QStringLiteral("%1 passou de %2 s e foi encerrado").arg(programa).arg(limiteMs / 1000);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        e.codigo = p.exitCode();
    }
    e.saida = QString::fromUtf8(p.readAllStandardOutput());
    // Appended, because after a timeout erros already holds that message.
    e.erros += QString::fromUtf8(p.readAllStandardError());
    e.ms = relogio.elapsed();
    return e;
}

Aparelho::Aparelho(QString ferramenta, QString settings, QString banco, QString identificador)
    : ferramenta_(std::move(ferramenta))
    , settings_(std::move(settings))
    , banco_(std::move(banco))
    , identificador_(std::move(identificador))
{
}

Execucao Aparelho::Ferramenta(const QStringList& args, const QByteArray& entrada)
{
    return Roda(ferramenta_, QStringList { QStringLiteral("--settings"), settings_ } + args, entrada);
}

void Aparelho::Anota(const QString& etapa, const Execucao& e)
{
    // The tool's message without its own prefix, on one line.
    QString m = e.erros.trimmed();
    m.replace(QLatin1String("vendas-db: "), QString());
    m.replace(u'\n', QLatin1String(" | "));
    if (m.isEmpty())
        m = QStringLiteral("saída %1 sem mensagem").arg(e.codigo);
    std::lock_guard t(trava_);
    erros_ << etapa + QStringLiteral(": ") + m;
}

QStringList Aparelho::erros() const
{
    std::lock_guard t(trava_);
    return erros_;
}

bool Aparelho::Provisiona(const QString& cnpj, const QString& usuario, const QString& senha)
{
    // The password travels through standard input, ended by a newline, and so stays out of the
    // argument list.
    const Execucao e = Ferramenta(
        { QStringLiteral("provisiona"), banco_, QStringLiteral("--cnpj"), cnpj, QStringLiteral("--tipo"),
            QStringLiteral("usuario"), QStringLiteral("--usuario"), usuario },
        senha.toUtf8() + '\n');
    if (e.codigo != 0)
        Anota(QStringLiteral("provisiona"), e);
    return e.codigo == 0;
}

bool Aparelho::Sincroniza(int vezes, qint64* ms, int* execucoes)
{
    qint64 total = 0;
    bool ok = false;
    int n = 0;
    // If the first run fails and the second succeeds, n is 2, the time is the sum of both and one
    // error is noted. With vezes at 0 nothing runs and the result is false.
    while (!ok && n < vezes) {
        const Execucao e = Ferramenta({ QStringLiteral("sincroniza"), banco_ });
        ++n;
        total += e.ms;
        ok = e.codigo == 0;
        if (!ok)
            Anota(QStringLiteral("sincroniza (execução %1)").arg(n), e);
    }
    if (ms)
        *ms = total;
    if (execucoes)
        *execucoes = n;
    return ok;
}

bool Aparelho::Pedido(const QString& documentoCliente, const QString& observacao, const QStringList& itens)
{
    const Execucao e = Ferramenta(
        QStringList { QStringLiteral("pedido"), banco_, QStringLiteral("--cliente"), documentoCliente,
            QStringLiteral("--obs"), observacao, QStringLiteral("--dispositivo"), identificador_ }
        + itens);
    if (e.codigo != 0)
        Anota(QStringLiteral("pedido"), e);
    return e.codigo == 0;
}

QStringList Aparelho::Consulta(const QString& sql)
{
    const Execucao e = Ferramenta({ QStringLiteral("sql"), banco_, sql });
    // An empty list can mean no rows or a failed query; the failure also leaves an entry in
    // erros().
    if (e.codigo != 0) {
        Anota(QStringLiteral("sql"), e);
        return {};
    }
    QStringList linhas = e.saida.split(u'\n', Qt::SkipEmptyParts);
    if (!linhas.isEmpty())
        linhas.removeFirst();
    return linhas;
}

} // namespace vendas::frota
