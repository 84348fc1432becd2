// E-mail against the stack's mail server (STARTTLS and AUTH required, every message kept as a
// file): the new-order notice, its failures, and the support upload of the device's database.

#include "SincronizaTeste.h"
#include "app/uDMConta.h"
#include "store/Db.h"
#include "store/LocalStore.h"
#include "sync/EmailPedidos.h"
#include "sync/EmailSuporte.h"
#include "sync/ProgressoSync.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

// A copy of the stack's app settings with some values of section [email] changed.
QString ConfigCom(const QTemporaryDir& pasta, const QMap<QString, QString>& email)
{
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a QString.
    QFile origem(Pilha::valor(QStringLiteral("CONFIG_APP")));
    EXPECT_TRUE(origem.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList linhas = QString::fromUtf8(origem.readAll()).split(u'\n');
    QStringList saida;
    // Holds the last header seen, brackets included, so a key with the same name in another
    // section is copied unchanged.
    QString secao;
    for (const QString& l : linhas) {
        const QString t = l.trimmed();
        if (t.startsWith(u'['))
            secao = t;
        // The key is the text before the first '=', without outer spaces: " porta = 25" gives
        // "porta". The lookup is exact and case-sensitive, and it only replaces lines: a key that
        // section [email] does not have is not added.
        const QString chave = t.section(u'=', 0, 0).trimmed();
        if (secao == QLatin1String("[email]") && t.contains(u'=') && email.contains(chave))
            saida << chave + u'=' + email.value(chave);
        else
            saida << l;
    }
    // The name is fixed, so a second call with the same folder overwrites the first copy. The path
    // is good only while the caller's `pasta` exists.
    const QString caminho = pasta.filePath(QStringLiteral("vendas.ini"));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    f.write(saida.join(u'\n').toUtf8());
    return caminho;
}

// Reads one value of section [email] from the stack's own settings, so expectations follow the
// configuration. Only the first '=' separates: "a=b=c" gives "b=c" for the key a. An unreadable
// file or a missing key gives a null string.
QString ValorIni(const QString& chave)
{
    QFile f(Pilha::valor(QStringLiteral("CONFIG_APP")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString secao;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString t = l.trimmed();
        if (t.startsWith(u'['))
            secao = t;
        else if (secao == QLatin1String("[email]") && t.section(u'=', 0, 0).trimmed() == chave)
            return t.section(u'=', 1).trimmed();
    }
    return {};
}

// The status lines the e-mail step shows, in order.
class StatusGravados : public AvisosSync {
public:
    // Keeps each status as it arrives, the empty one that clears the line included;
    // `p.Le().status` can only tell the last.
    void StatusMudou(const QString& status) override { lista << status; }
    QStringList lista;
};

// No English text of the transport reaches the user.
void SemIngles(const QString& erro)
{
    // Matches parts of words in any case, so "Errors" is caught as well. The Portuguese words come
    // through: "erro" lacks the last letter of "error", and "servidor" does not contain "server".
    // Compiled once because it is static.
    static const QRegularExpression ingles(
        QStringLiteral(
            "failed|couldn't|could not|denied|refused|timed out|timeout was|connection|server|error"),
        QRegularExpression::CaseInsensitiveOption);
    EXPECT_FALSE(ingles.match(erro).hasMatch()) << erro.toStdString();
}

// Two orders joined by CRLF with no line end after the last one; the body expected further down
// adds its own.
const QString kPedidos
    = QStringLiteral("PEDIDO 000012 - CLIENTE 00000031-CONFECÇÕES JOÃO LTDA - R$ 1.234,50\r\n"
                     "PEDIDO 000013 - CLIENTE 00000032-MARIA D'ÁVILA - R$ 99,90");

TEST(Email, AvisoDePedidosNovosDeUmRepresentante)
{
    // `Conecta` is not called in this test: the notice is made from the settings, `dm.estado` and
    // the text passed in, without the local database.
    TDMConta dm;
    QString erro;
    ASSERT_TRUE(dm.CarregaConfiguracao(&erro, Pilha::valor(QStringLiteral("CONFIG_APP"))))
        << erro.toStdString();
    // Type 1 is what puts "Representante" before the name in the subject and in the first line of
    // the body.
    dm.estado.tipo_usuario = 1;
    dm.estado.AtendenteNome = QStringLiteral("ANA");
    dm.estado.Dispositivo = QStringLiteral("TABLET01");
    dm.estado.IdDispositivo = QStringLiteral("A1B2C3");
    ProgressoSync p;
    StatusGravados status;
    p.DefineAvisos(&status);
    // Counted before sending, so that `MensagensDesde` leaves out the mail of earlier tests, which
    // the server keeps.
    const int antes = MensagensRecebidas();

    const QDateTime enviado = QDateTime::currentDateTime();
    erro = envia_email(dm, kPedidos, QStringLiteral("compras@empresa-teste.example"), p);
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(p.Le().status, QString());
    EXPECT_EQ(status.lista, (QStringList { "Conectando...", "Enviando...", "Desconectando...", "" }));

    const QList<QJsonObject> m = MensagensDesde(antes, 1);
    // Fatal because the lines below index `m[0]`.
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0]["assunto"].toString(),
        QStringLiteral("Pedidos novos APP - Representante ANA - Dispositivo TABLET01"));
    EXPECT_EQ(m[0]["de"].toString(),
        QStringLiteral("Talvora Vendas APP - Talvora Sistemas <%1>").arg(ValorIni("remetente_pedidos")));
    EXPECT_EQ(m[0]["para"].toString(), QStringLiteral("compras@empresa-teste.example"));
    // SMTP delivers by the envelope and not by the "To" header, so the two recipients are checked
    // separately.
    EXPECT_EQ(
        m[0]["envelope_para"].toArray().first().toString(), QStringLiteral("compras@empresa-teste.example"));
    EXPECT_EQ(m[0]["tipo"].toString(), QStringLiteral("text/plain"));
    // The Date header, as Python's RFC 5322 reader takes it: the sending time with this zone.
    const QDateTime data = QDateTime::fromString(m[0]["data"].toString(), Qt::ISODate);
    ASSERT_TRUE(data.isValid()) << "Date: " << m[0]["data_bruta"].toString().toStdString();
    EXPECT_LE(qAbs(data.secsTo(enviado)), 120) << m[0]["data_bruta"].toString().toStdString();
    // `secsTo` compares instants, so the check above cannot see a wrong zone: 10:00 -03:00 and
    // 13:00 +00:00 are 0 seconds apart. Only the offsets, -10800 against 0, tell them apart.
    EXPECT_EQ(data.offsetFromUtc(), enviado.offsetFromUtc());
    // The whole body is compared, including the lines that hold a single space. As std::string,
    // gtest prints both sides as readable text when they differ.
    EXPECT_EQ(m[0]["corpo"].toString().toStdString(),
        (QStringLiteral("Novos pedidos incluidos do Representante ANA\r\n \r\n") + kPedidos
            + QStringLiteral("\r\n \r\nDISPOSITIVO: TABLET01\r\nIMEI DISPOSITIVO: A1B2C3\r\n \r\n"))
            .toStdString());
}

// One case changes a single key of section [email]; all other settings stay those of the working
// stack, so the failure comes from that value.
struct FalhaEmailCaso {
    const char* nome;
    const char* chave;
    const char* valor;
    const char* inicio; // the error starts with it
    const char* motivo; // and says what went wrong
    const char* status; // the status lines shown, joined by "|"
};

class FalhaDoEmail : public ::testing::TestWithParam<FalhaEmailCaso> { };

TEST_P(FalhaDoEmail, DaAMensagemCertaENaoEntregaNada)
{
    QTemporaryDir pasta;
    TDMConta dm;
    QString erro;
    ASSERT_TRUE(dm.CarregaConfiguracao(&erro, ConfigCom(pasta, { { GetParam().chave, GetParam().valor } })))
        << erro.toStdString();
    dm.estado.AtendenteNome = QStringLiteral("DEMO");
    ProgressoSync p;
    StatusGravados status;
    p.DefineAvisos(&status);
    const int antes = MensagensRecebidas();
    erro = envia_email(dm, kPedidos, QStringLiteral("compras@empresa-teste.example"), p);
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8(GetParam().inicio))) << erro.toStdString();
    EXPECT_TRUE(erro.contains(QString::fromUtf8(GetParam().motivo))) << erro.toStdString();
    SemIngles(erro);
    // `contains` is true for an empty string, so if the key were missing from the settings this
    // check would fail instead of passing unnoticed.
    EXPECT_FALSE(erro.contains(ValorIni("senha_pedidos")));
    EXPECT_EQ(p.Le().status, QString());
    // `split` keeps empty parts, so the closing bar stands for the final empty status:
    // "Conectando...|" becomes "Conectando..." and "". "Desconectando..." belongs to the
    // successful run only.
    EXPECT_EQ(status.lista, QString::fromLatin1(GetParam().status).split(u'|'));
    EXPECT_EQ(MensagensRecebidas(), antes);
}

// The case name becomes the test name, so it must be unique and use only letters, digits and
// underscores. Only the closed port stops at "Conectando..."; the refused password and the unknown
// certificate show up after "Enviando..." has been displayed.
INSTANTIATE_TEST_SUITE_P(Casos, FalhaDoEmail,
    ::testing::Values(FalhaEmailCaso { "senha_recusada", "senha_pedidos", "Errada.0000",
                          // Depending on how the server ends the login it reads "recusou o usuário e a
                          // senha" or "demorou demais para responder".
                          "O email não pode ser enviado.\r\r", "O servidor de email ", "Conectando...|Enviando...|" },
        // Port 1 of the loopback: nothing listens there; nothing is said to be sent.
        FalhaEmailCaso { "servidor_inalcancavel", "porta", "1",
            "Não foi possível conectar na internet para enviar email.\r",
            "O servidor de email não atendeu. Verifique a conexão com a internet.", "Conectando...|" },
        // A server whose certificate the device cannot check is not talked to.
        FalhaEmailCaso { "certificado_desconhecido", "arquivo_ca", "/etc/ssl/certs/ca-certificates.crt",
            "Não foi possível conectar na internet para enviar email.\r",
            "A conexão segura com o servidor de email foi recusada", "Conectando...|Enviando...|" }),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(Email, BaseParaOSuporteAbreComAChaveDoAparelho)
{
    QTemporaryDir pasta;
    TDMConta dm;
    QString erro;
    ASSERT_TRUE(dm.CarregaConfiguracao(&erro, Pilha::valor(QStringLiteral("CONFIG_APP"))))
        << erro.toStdString();
    // Needed here, unlike for the notice: the open database is what gets sent.
    ASSERT_TRUE(dm.Conecta(&erro, pasta.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
    // The only client in this database. Its name is looked for in the attachment, and the count of
    // 1 after the upload shows that the original kept its row.
    ASSERT_TRUE(
        dm.db.exec(QStringLiteral("insert into clientes (nome, cidade, uf, func_cadastro, mala_direta, "
                                  "status) values ('CLIENTE DO SUPORTE', 'LONDRINA', 'PR', 1, 'N', 'I')"),
            &erro))
        << erro.toStdString();
    dm.estado.Dispositivo = QStringLiteral("CELULAR07");
    dm.estado.IdDispositivo = QStringLiteral("ID-77");
    const int antes = MensagensRecebidas();

    QStringList status;
    // Progress comes through a callback here and not through `ProgressoSync`, but the same four
    // status lines are expected in the same order.
    const ResultadoSuporte r = EnviaBaseSuporte(dm, [&status](const QString& s) { status << s; });
    ASSERT_TRUE(r.enviado) << r.mensagens.join(u'\n').toStdString();
    EXPECT_EQ(r.mensagens, QStringList { "Dados enviados com sucesso." });
    EXPECT_EQ(status, (QStringList { "Conectando...", "Enviando...", "Desconectando...", "" }));
    // The database stayed open and usable the whole time.
    EXPECT_EQ(dm.db.scalar(QStringLiteral("select count(*) from clientes")).toInt(), 1);

    const QList<QJsonObject> m = MensagensDesde(antes, 1);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0]["assunto"].toString(), QStringLiteral("Base Talvora Vendas - Dispositivo CELULAR07"));
    EXPECT_EQ(m[0]["tipo"].toString(), QStringLiteral("multipart/mixed"));
    // One envelope recipient for each address in the list separated by semicolons. Empty parts are
    // skipped, so "a;b;" counts as 2.
    EXPECT_EQ(m[0]["envelope_para"].toArray().size(),
        ValorIni("destinatarios_suporte").split(u';', Qt::SkipEmptyParts).size());
    EXPECT_EQ(m[0]["corpo"].toString().toStdString(),
        "Base enviada por TALVORA VENDAS:\r\n \r\nDISPOSITIVO: CELULAR07\r\nIMEI DISPOSITIVO: ID-77\r\n "
        "\r\n");
    const QJsonArray anexos = m[0]["anexos"].toArray();
    ASSERT_EQ(anexos.size(), 1);
    // A path to the attachment as the mail server stored it, which is why it can be opened
    // directly as a database below.
    const QString arquivo = anexos[0].toObject()["arquivo"].toString();

    // The attachment is encrypted: it opens with the device's key, and not without it.
    Db copia;
    ASSERT_TRUE(LocalStore::AbreCifrado(copia, arquivo, dm.cfg.fraseSenhaBanco, &erro, true))
        << erro.toStdString();
    EXPECT_EQ(copia.scalar(QStringLiteral("select nome from clientes")).toString(),
        QStringLiteral("CLIENTE DO SUPORTE"));
    copia.close();
    Db semChave;
    // SQLite does not read the content when it opens a file, so opening without the key succeeds.
    // The missing key shows only at the first query.
    ASSERT_TRUE(semChave.open(arquivo, &erro, true));
    // Starts as true, so only the failed query can turn it to false.
    bool ok = true;
    semChave.scalar(QStringLiteral("select count(*) from sqlite_master"), &ok);
    EXPECT_FALSE(ok);
    dm.Desconecta();
}

} // namespace
} // namespace vendas::teste
