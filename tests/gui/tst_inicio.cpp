// The program itself: a smoke start in an empty folder with the demo settings, and start-up
// errors that end the program with a clear message.

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString DemoIni()
{
    return QStringLiteral(VENDAS_SOURCE_DIR "/config/vendas-demo.ini");
}

struct Saida {
    int codigo = -1;
    QString erro;
    QString saida;
};

Saida Roda(
    const QString& pasta, const QString& settings, const QStringList& args = { QStringLiteral("--smoke") })
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDAS_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_APP), args);
    Saida s;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.erro = QString::fromUtf8(p.readAllStandardError());
    s.saida = QString::fromUtf8(p.readAllStandardOutput());
    return s;
}

QByteArray Hash(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

class TstInicio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smokeEmPastaVaziaCriaOBancoCifrado()
    {
        QTemporaryDir dir;
        const Saida s = Roda(dir.path(), DemoIni());
        QVERIFY2(s.codigo == 0, qPrintable(s.erro));
        QVERIFY2(s.saida.contains(QStringLiteral("TabItemLogin")), qPrintable(s.saida));
        QFile db(dir.filePath(QStringLiteral("vendas.db")));
        QVERIFY(db.open(QIODevice::ReadOnly));
        QVERIFY(db.read(16) != QByteArray("SQLite format 3\0", 16));

        // A second start opens the same file.
        const Saida s2 = Roda(dir.path(), DemoIni());
        QVERIFY2(s2.codigo == 0, qPrintable(s2.erro));
    }

    void continuaAbertoAteSerFechado()
    {
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VENDAS_SETTINGS"), DemoIni());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VENDAS_APP), QStringList());
        QVERIFY(p.waitForStarted());
        QVERIFY(!p.waitForFinished(1500));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        QVERIFY(p.waitForFinished(10000) || (p.kill(), p.waitForFinished()));
    }

    void semArquivoDeConfiguracaoTerminaComMensagem()
    {
        QTemporaryDir dir;
        const Saida s = Roda(dir.path(), dir.filePath(QStringLiteral("nao-existe.ini")));
        QVERIFY(s.codigo > 0);
        QVERIFY2(
            s.erro.contains(QStringLiteral("Arquivo de configuração não encontrado")), qPrintable(s.erro));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vendas.db"))));
    }

    void chaveErradaTerminaSemTocarNoArquivo()
    {
        QTemporaryDir dir;
        QCOMPARE(Roda(dir.path(), DemoIni()).codigo, 0);
        const QString banco = dir.filePath(QStringLiteral("vendas.db"));
        const QByteArray antes = Hash(banco);
        const QString outro = dir.filePath(QStringLiteral("outro.ini"));
        QFile f(outro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[banco]\nfrase_senha=OutraFrase#99\n");
        f.close();
        const Saida s = Roda(dir.path(), outro);
        QVERIFY(s.codigo > 0);
        QVERIFY2(s.erro.contains(QStringLiteral("chave de criptografia não confere")), qPrintable(s.erro));
        QCOMPARE(Hash(banco), antes);
    }
};

QTEST_MAIN(TstInicio)
#include "tst_inicio.moc"
