// The program itself: a smoke start in an empty folder with the demo settings, and start-up
// errors that end the program with a clear message.

#include "../support/ArquivosTeste.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace vendas::teste;

namespace {

// Runs the built program as a child process in a temporary folder and judges it from outside, by
// exit status, output texts and the bytes of vendas.db. The settings file reaches the child
// through VENDAS_SETTINGS, and its working directory decides where the database goes. Roda starts
// a copy and waits for its end, while AppAberto keeps one running so that a second start can meet
// it. The table-driven test looks up in CasosApp how to fill the folder, then compares the file
// before and after the run.
QString DemoIni()
{
    return QStringLiteral(VENDAS_SOURCE_DIR "/config/vendas-demo.ini");
}

struct Saida {
    int codigo = -1;
    QString erro;
    QString saida;
};

Saida Roda(const QString& pasta, const QString& settings,
    const QStringList& args = { QStringLiteral("--smoke") }, bool semPrivilegios = false)
{
    QProcess p;
    if (semPrivilegios)
        SemPrivilegios(p);
    p.setWorkingDirectory(pasta);
    // setProcessEnvironment replaces the child's whole environment, so it starts from a copy of
    // the current one and adds two variables. The offscreen platform lets the windows open without
    // a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VENDAS_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VENDAS_APP), args);
    Saida s;
    // Also false when the program could not be started. The second wait collects the killed
    // process before QProcess is destroyed; the texts stay empty.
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

// An unreadable file gives an empty array, which no SHA-256 digest (32 bytes) equals, so a file
// lost between two calls shows as a change.
QByteArray Hash(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// True only if every byte was accepted. The file is closed on return, so a child started
// afterwards reads the full text.
bool Escreve(const QString& caminho, const QByteArray& texto)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(texto) == texto.size();
}

// The app started without --smoke, until it holds its database; stopped when the object goes.
struct AppAberto {
    QProcess p;
    // Returns without waiting for the child: the caller must wait for the start, and then for the
    // lock file, before relying on an open database.
    explicit AppAberto(const QString& pasta)
    {
        p.setWorkingDirectory(pasta);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VENDAS_SETTINGS"), DemoIni());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VENDAS_APP), QStringList());
    }
    // kill() gives the app no chance to clean up, which is how the lock file gets left behind. The
    // wait makes sure the process is gone before the next start.
    ~AppAberto()
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

// A bad file or setting for the app: what the folder holds before the start.
struct CasoApp {
    // Fills the folder and may point settings, preset to the demo file, at another one. False
    // means the preparation failed, and the test stops there.
    std::function<bool(const QString& pasta, QString* settings)> prepara;
    // On Unix the superuser is not held back by permission bits, so the two read-only cases set
    // this.
    bool semPrivilegios = false;
};

// The keys must match the "caso" column of arquivosRuinsNaoSaoTocados_data. An unknown key would
// yield a CasoApp with an empty prepara, and calling that throws.
const QHash<QString, CasoApp>& CasosApp()
{
    static const QHash<QString, CasoApp> casos = {
        { QStringLiteral("alheio"), { [](const QString& pasta, QString*) {
             return CriaArquivoAlheio(QDir(pasta).filePath(QStringLiteral("vendas.db")),
                 QStringLiteral("create table pedidos (id integer, cliente text);"
                                "insert into pedidos values (1, 'A'), (2, 'B');"),
                 nullptr);
         } } },
        { QStringLiteral("sem-versao"), { [](const QString& pasta, QString*) {
             return CriaArquivoCifrado(QDir(pasta).filePath(QStringLiteral("vendas.db")), kFraseDemo,
                 SqlPedidosSalvos() + QStringLiteral("update configuracoes set base_versao = null;"),
                 nullptr);
         } } },
        { QStringLiteral("mais-novo"), { [](const QString& pasta, QString*) {
             return CriaArquivoCifrado(QDir(pasta).filePath(QStringLiteral("vendas.db")), kFraseDemo,
                 QStringLiteral("update configuracoes set base_versao = 99;"), nullptr);
         } } },
        { QStringLiteral("frase-curta"), { [](const QString& pasta, QString* settings) {
             *settings = QDir(pasta).filePath(QStringLiteral("curta.ini"));
             // "Demo;Talvora" has 4 + 1 + 7 = 12 characters, the number the expected message
             // quotes. A value cut at the semicolon would count 4 and miss that message.
             return Escreve(*settings, "[banco]\nfrase_senha=Demo;Talvora\n");
         } } },
        { QStringLiteral("arquivo-somente-leitura"),
            { [](const QString& pasta, QString*) {
                 const QString b = QDir(pasta).filePath(QStringLiteral("vendas.db"));
                 // The file is made first and only then loses its write permission. The folder
                 // stays writable, so the file's own mode is the only obstacle.
                 return CriaArquivoCifrado(b, kFraseDemo, {}, nullptr) && Permissoes(b, 0444)
                     && Permissoes(pasta, 0777);
             },
                true } },
        { QStringLiteral("pasta-somente-leitura"),
            { [](const QString& pasta, QString*) {
                 const QString b = QDir(pasta).filePath(QStringLiteral("vendas.db"));
                 // The reverse case: the file is writable but nothing can be created beside it,
                 // where SQLite puts its journal and the app its .lock file.
                 return CriaArquivoCifrado(b, kFraseDemo, {}, nullptr) && Permissoes(b, 0666)
                     && Permissoes(pasta, 0555);
             },
                true } },
    };
    return casos;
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
        // An unencrypted SQLite file starts with these 15 characters and a zero byte. The explicit
        // 16 keeps that zero; without it the arrays would differ in length and the check would
        // pass on a plain file too.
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
        // Here a timeout is the success: the app must still be running after 1.5 seconds without
        // --smoke.
        QVERIFY(!p.waitForFinished(1500));
        QCOMPARE(p.state(), QProcess::Running);
        p.terminate();
        // terminate() is only a request, so kill() follows if the app does not end in 10 seconds.
        // The test passes either way, as long as the process ends.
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
        // This phrase has 14 characters, the minimum the app accepts, so the refusal comes from
        // the key and not from the length.
        f.write("[banco]\nfrase_senha=OutraFrase#123\n");
        f.close();
        const Saida s = Roda(dir.path(), outro);
        QVERIFY(s.codigo > 0);
        QVERIFY2(s.erro.contains(QStringLiteral("chave de criptografia não confere")), qPrintable(s.erro));
        QCOMPARE(Hash(banco), antes);
    }

    // One copy of the app per database file: the second start says so, and so does the support
    // tool; once the first has ended, even killed, the app starts again.
    void segundaCopiaNoMesmoBancoERecusada()
    {
        QTemporaryDir dir;
        const QString banco = QDir(dir.path()).filePath(QStringLiteral("vendas.db"));
        {
            AppAberto primeiro(dir.path());
            QVERIFY(primeiro.p.waitForStarted());
            // The lock file appears when the app has its database open.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(banco + QStringLiteral(".lock")), 20000);
            // A short pause, then a check that the first copy is still alive, so that the second
            // start really meets a running one.
            QTest::qWait(300);
            QCOMPARE(primeiro.p.state(), QProcess::Running);

            const Saida s = Roda(dir.path(), DemoIni());
            QCOMPARE(s.codigo, 1);
            QVERIFY2(s.erro.contains(
                         QStringLiteral("O Talvora Vendas já está aberto neste aparelho com o banco de "
                                        "dados %1")
                             .arg(QDir::toNativeSeparators(banco))),
                qPrintable(s.erro));
            for (const QString& t : TextosDoSqlite())
                QVERIFY2(!s.erro.contains(t, Qt::CaseInsensitive), qPrintable(s.erro));

            // Runs while the first copy is still open. The tool gets its settings by argument, as
            // this process has no VENDAS_SETTINGS set for it.
            QProcess ferramenta;
            ferramenta.start(QStringLiteral(VENDAS_DB_TOOL),
                { QStringLiteral("--settings"), DemoIni(), QStringLiteral("info"), banco });
            QVERIFY(ferramenta.waitForFinished(30000));
            QCOMPARE(ferramenta.exitCode(), 1);
            const QString erroFerramenta = QString::fromUtf8(ferramenta.readAllStandardError());
            QVERIFY2(erroFerramenta.contains(QStringLiteral("está em uso pelo aplicativo Talvora Vendas")),
                qPrintable(erroFerramenta));
            // The first copy ends as a crash ends it: its lock file stays behind.
        }
        // Confirms the leftover lock file is there, so the start below shows that the file alone
        // does not block the app.
        QVERIFY(QFile::exists(banco + QStringLiteral(".lock")));
        const Saida s = Roda(dir.path(), DemoIni());
        QVERIFY2(s.codigo == 0, qPrintable(s.erro));
    }

    // Bad files and settings at start: the program ends with status 1 and a message that names
    // the file, and the file is byte-for-byte as it was (or still absent).
    void arquivosRuinsNaoSaoTocados_data()
    {
        // Each row pairs a CasosApp key with the text expected in the error output. {banco} is
        // filled in by the test, because the temporary path is known only at run time.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("another program's file -> refused")
            << QStringLiteral("alheio")
            << QStringLiteral("O banco de dados {banco} tem dados "
                              "(tabela pedidos), mas não tem o registro "
                              "de versão do Talvora Vendas");
        QTest::newRow("saved orders, null version -> refused, orders kept")
            << QStringLiteral("sem-versao") << QStringLiteral("O banco de dados {banco} tem dados (tabela");
        QTest::newRow("version 99 -> refused as made by a newer app")
            << QStringLiteral("mais-novo")
            << QStringLiteral("O banco de dados {banco} foi feito por uma versão mais nova do aplicativo");
        QTest::newRow("pass phrase of 12 characters -> refused, no file made") << QStringLiteral(
            "frase-curta") << QStringLiteral("é curta demais: tem 12 caracteres e o mínimo é 14");
        QTest::newRow("read-only file -> refused at start")
            << QStringLiteral("arquivo-somente-leitura")
            << QStringLiteral("O banco de dados {banco} está somente para leitura");
        QTest::newRow("read-only folder -> refused at start")
            << QStringLiteral("pasta-somente-leitura")
            << QStringLiteral("onde fica o banco de dados, está somente para leitura");
    }

    void arquivosRuinsNaoSaoTocados()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        // QTemporaryDir makes its folder accessible to the owner only; a child without privileges
        // must be able to pass through it to reach the case folder.
        QVERIFY(Permissoes(dir.path(), 0755));
        const QString pasta = QDir(dir.path()).filePath(QStringLiteral("caso"));
        QVERIFY(QDir().mkpath(pasta));
        const QString banco = QDir(pasta).filePath(QStringLiteral("vendas.db"));
        const CasoApp c = CasosApp().value(caso);
        QString settings = DemoIni();
        QVERIFY(c.prepara(pasta, &settings));
        // Counting opens the database, so it comes before the hash here and after the hash
        // comparison at the end. That way the comparison covers the app's run alone.
        const int pedidos = ContaPedidos(banco, kFraseDemo);
        const QByteArray antes = HashDe(banco);

        const Saida s = Roda(pasta, settings, { QStringLiteral("--smoke") }, c.semPrivilegios);
        // Restored before the checks, since a failing one returns at once and a read-only folder
        // would keep the temporary files from being removed.
        Permissoes(pasta, 0755);

        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.erro.contains(QStringLiteral("Não foi possível iniciar o Talvora Vendas.")),
            qPrintable(s.erro));
        mensagem.replace(QStringLiteral("{banco}"), QDir::toNativeSeparators(banco));
        QVERIFY2(s.erro.contains(mensagem), qPrintable(s.erro + QStringLiteral("\nexpected: ") + mensagem));
        for (const QString& t : TextosDoSqlite())
            QVERIFY2(!s.erro.contains(t, Qt::CaseInsensitive), qPrintable(s.erro));
        QCOMPARE(HashDe(banco), antes);
        QCOMPARE(ContaPedidos(banco, kFraseDemo), pedidos);
    }

    // The pass phrase is read as written: ';' and ',' inside it are part of the key.
    void fraseComPontoEVirgulaOuVirgulaEUsadaInteira_data()
    {
        QTest::addColumn<QString>("frase");
        // Both phrases have 15 characters, above the minimum of 14, so length does not decide the
        // result.
        QTest::newRow("semicolon inside -> whole phrase is the key") << QStringLiteral("Demo;Talvora#14");
        QTest::newRow("commas inside -> whole phrase is the key") << QStringLiteral("Demo,Talvora,14");
    }

    void fraseComPontoEVirgulaOuVirgulaEUsadaInteira()
    {
        QFETCH(QString, frase);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("frase.ini"));
        QVERIFY(Escreve(ini, "[banco]\nfrase_senha=" + frase.toUtf8() + "\n"));
        const Saida s = Roda(dir.path(), ini);
        QVERIFY2(s.codigo == 0, qPrintable(s.erro));
        const QString banco = dir.filePath(QStringLiteral("vendas.db"));
        vendas::Db db;
        QString erro;
        // Opening the file directly with the full phrase shows which key the app used, something
        // its exit status alone cannot tell.
        QVERIFY2(vendas::LocalStore::AbreCifrado(db, banco, frase, &erro, true), qPrintable(erro));
        db.close();
        // The part before the first separator, "Demo" in both rows, must not open the file.
        QVERIFY(!vendas::LocalStore::AbreCifrado(
            db, banco, frase.section(QRegularExpression(QStringLiteral("[;,]")), 0, 0), &erro, true));
    }
};

QTEST_MAIN(TstInicio)
#include "tst_inicio.moc"
