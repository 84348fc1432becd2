#include "PilhaTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <csignal>
#include <gtest/gtest.h>

namespace vendas::teste {

namespace {

QMap<QString, QString> g_estado;
qint64 g_inicioLogMiddleware = 0; // size of the middleware's log when this run started it

QString LogMiddleware()
{
    return Pilha::pastaPilha() + QStringLiteral("/middleware.log");
}

QMap<QString, QString> LeEstado()
{
    QMap<QString, QString> m;
    QFile f(Pilha::pastaPilha() + QStringLiteral("/estado.env"));
    if (!f.open(QIODevice::ReadOnly))
        return m;
    QTextStream t(&f);
    while (!t.atEnd()) {
        const QString linha = t.readLine();
        const int i = linha.indexOf(QLatin1Char('='));
        if (i > 0)
            m.insert(linha.left(i), linha.mid(i + 1));
    }
    return m;
}

// Every process of the stack: one pid file each (servers, middleware instances, HAProxy).
QList<qint64> PidsDaPilha()
{
    QList<qint64> pids;
    const QDir pasta(Pilha::pastaPilha());
    for (const QString& nome : pasta.entryList({ QStringLiteral("*.pid") }, QDir::Files)) {
        QFile f(pasta.filePath(nome));
        if (f.open(QIODevice::ReadOnly))
            pids << f.readAll().trimmed().toLongLong();
    }
    return pids;
}

class AmbientePilha : public ::testing::Environment {
public:
    void SetUp() override
    {
        QString saida;
        // A stack left running by an interrupted earlier run of these tests is stopped first.
        Pilha::servers({ QStringLiteral("stop") }, &saida);
        g_inicioLogMiddleware = QFileInfo(LogMiddleware()).size();
        QStringList inicio { QStringLiteral("start") };
#ifdef VENDAS_PILHA_INSTANCIAS
        // This executable's stack: that many middleware instances behind HAProxy.
        inicio << QStringLiteral("--instancias") << QString::number(VENDAS_PILHA_INSTANCIAS);
#endif
        const int rc = Pilha::servers(inicio, &saida);
        ASSERT_EQ(rc, 0) << saida.toStdString();
        g_estado = LeEstado();
        ASSERT_FALSE(g_estado.value(QStringLiteral("DADOS")).isEmpty()) << saida.toStdString();
        // The tests open the demo files embedded alongside the stack: same root, same locks.
        qputenv("FIREBIRD", g_estado.value(QStringLiteral("FIREBIRD")).toLocal8Bit());
        qputenv("FIREBIRD_LOCK", g_estado.value(QStringLiteral("FIREBIRD_LOCK")).toLocal8Bit());
        qputenv("FIREBIRD_TMP", g_estado.value(QStringLiteral("FIREBIRD_LOCK")).toLocal8Bit());
    }

    void TearDown() override
    {
        // Everything the app sent through the stack's middleware in this run (login,
        // provisioning, the sync stages, order upload and reservation, the order histories,
        // photos): the middleware refused none of the app's statements.
        QFile log(LogMiddleware());
        if (log.open(QIODevice::ReadOnly) && log.seek(g_inicioLogMiddleware)) {
            for (const QByteArray& linha : log.readAll().split('\n')) {
                EXPECT_FALSE(linha.contains("resultado=recusada")) << linha.constData();
            }
        }
        const QList<qint64> pids = PidsDaPilha();
        QString saida;
        EXPECT_EQ(Pilha::servers({ QStringLiteral("stop") }, &saida), 0) << saida.toStdString();
        for (qint64 pid : pids)
            EXPECT_NE(::kill(static_cast<pid_t>(pid), 0), 0)
                << "processo " << pid << " da pilha continua vivo";
        EXPECT_FALSE(QFile::exists(Pilha::pastaPilha() + QStringLiteral("/estado.env")));
    }
};

const auto* const g_ambiente = ::testing::AddGlobalTestEnvironment(new AmbientePilha);

} // namespace

QString Pilha::pastaPilha()
{
    return QStringLiteral(VENDAS_PILHA_TESTES);
}

const QMap<QString, QString>& Pilha::estado()
{
    return g_estado;
}

int Pilha::servers(const QStringList& args, QString* saida)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_STACK"), pastaPilha());
    env.insert(QStringLiteral("VENDAS_BUILD"), QStringLiteral(VENDAS_BUILD_DIR));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
        QStringList { QStringLiteral(VENDAS_SOURCE_DIR) + QStringLiteral("/scripts/servers.sh") } + args);
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
    }
    if (saida)
        *saida = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

// Copies live under the stack's folder: the stack's Firebird root lets the engine open database
// files only there.
QString ModeloCopia()
{
    const QString pasta = Pilha::pastaPilha() + QStringLiteral("/copias");
    QDir().mkpath(pasta);
    return pasta + QStringLiteral("/copia-XXXXXX");
}

} // namespace

CopiaBase::CopiaBase(const QString& nome)
    : pasta_(ModeloCopia())
{
    const QString origem
        = Pilha::valor(QStringLiteral("DADOS")) + QLatin1Char('/') + nome + QStringLiteral(".fdb");
    const QString arquivo = pasta_.filePath(nome + QStringLiteral(".fdb"));
    caminho_ = arquivo;
    if (!QFile::copy(origem, arquivo)) {
        erro_ = QStringLiteral("não foi possível copiar %1").arg(origem);
        return;
    }
    fb::Destino d;
    d.embutido = true;
    d.arquivo = arquivo;
    d.usuario = QStringLiteral("SYSDBA");
    conexao_ = fb::Conexao::Abre(d, &erro_);
}

bool CopiaBase::executa(const QString& sql, fb::Resultado* r, QString* erro)
{
    fb::Resultado local;
    QString e;
    const bool ok = conexao_->Executa(sql, r ? r : &local, &e);
    if (erro)
        *erro = e;
    return ok;
}

QString CopiaBase::um(const QString& sql)
{
    fb::Resultado r;
    QString e;
    if (!conexao_->Executa(sql, &r, &e)) {
        ADD_FAILURE() << sql.toStdString() << "\n" << e.toStdString();
        return {};
    }
    if (r.tabela.linhas.isEmpty() || r.tabela.linhas.first().isEmpty())
        return {};
    return r.tabela.linhas.first().first().toString();
}

} // namespace vendas::teste
