// The rest of the stack: the central directory (private MariaDB, SELECT-only account) and the
// vendor-site stand-in (address services, photos, privacy pages).

#include "PilhaTeste.h"
#include "common/Ini.h"
#include "remote/CifraCredencial.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>
#include <httplib.h>

namespace vendas::teste {
namespace {

// Runs SQL on the directory with the mariadb client; returns the output (tab-separated, no
// header) and the exit code.
int Diretorio(const QString& sql, QString* saida, const QString& usuario = "root", const QString& senha = {})
{
    QProcess p;
    // Without a password the client uses the server's Unix socket; with one it switches to TCP on
    // 127.0.0.1. The password argument therefore chooses the route as well as the login.
    QStringList args { "--no-defaults", "--socket=" + Pilha::valor("SOCKET_MARIADB"), "-u", usuario, "-N",
        "-B", "-e", sql };
    if (!senha.isEmpty()) {
        // The option is removed by its full text, so this string must be built exactly like the
        // one put in the list above.
        args.removeAll("--socket=" + Pilha::valor("SOCKET_MARIADB"));
        args << "-h"
             << "127.0.0.1"
             << "-P" << Pilha::valor("PORTA_MARIADB") << "--password=" + senha;
    }
    // Error messages go to the same output as rows, because the tests look for "denied" in saida.
    // The mode has to be set before the process starts.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("mariadb", args);
    p.waitForFinished(30000);
    *saida = QString::fromUtf8(p.readAll()).trimmed();
    return p.exitCode();
}

TEST(Diretorio, LinhasDasEmpresasEDosCasosDeTeste)
{
    QString s;
    // Bare batch output puts one row on each line, and trimming drops the last line break, so the
    // four letters in company order form a single string to compare.
    ASSERT_EQ(
        Diretorio(
            "select fiscal from central.ips_filiais where empresa between 1 and 4 order by empresa", &s),
        0)
        << s.toStdString();
    EXPECT_EQ(s, "N\nS\nF\nN");
    ASSERT_EQ(
        Diretorio(
            "select count(*) from central.export_produtos_notas_filiais where cnpj = '55.666.777/0001-81'",
            &s),
        0);
    EXPECT_EQ(s, "2") << "um CNPJ com duas linhas";
    ASSERT_EQ(
        Diretorio(
            "select count(*) from central.ips_filiais where empresa = 6 and filial = 1 and ip <> ''", &s),
        0);
    EXPECT_EQ(s, "2") << "uma filial com dois endereços";
    // The back-office file of company 1 is the stack's 'n' database, its photos on the site.
    ASSERT_EQ(Diretorio("select a.arquivo, e.path_fotos from central.ips_filiais a join central.aluguel e on "
                        "e.codigo = a.empresa where a.empresa = 1",
                  &s),
        0);
    // Batch mode puts a tab between columns, so one comparison checks both the file and the photo
    // path, and also that the join gives exactly one row.
    EXPECT_EQ(
        s, Pilha::valor("DADOS") + "/n.fdb\thttp://127.0.0.1:" + Pilha::valor("PORTA_SITE") + "/fotos/n/");
}

TEST(Diretorio, ContaDoMiddlewareSoLe)
{
    // The app keeps the directory's password enciphered in its settings.
    Ini ini;
    QString erro;
    ASSERT_TRUE(Ini::Le(Pilha::valor("CONFIG_APP"), &ini, &erro)) << erro.toStdString();
    QString senha;
    // The phrase that opens the password comes from another section of the same settings, so both
    // entries must belong together. A failure stops the test, since the logins below need the
    // clear password.
    ASSERT_TRUE(
        descriptografa(ini.valor("diretorio", "senha"), ini.valor("servidor", "frase_cifra"), &senha));
    // An empty password would send Diretorio through the socket, and the checks below would no
    // longer exercise the TCP login.
    ASSERT_FALSE(senha.isEmpty());
    QString s;
    EXPECT_EQ(Diretorio("select count(*) from central.aluguel", &s, "vendas_leitura", senha), 0)
        << s.toStdString();
    EXPECT_NE(Diretorio("delete from central.aluguel", &s, "vendas_leitura", senha), 0);
    // A non-zero exit code could come from a failure of another kind, such as a lost connection;
    // the text shows that the server refused the right.
    EXPECT_TRUE(s.contains("denied")) << s.toStdString();
    // The same harmless query with a wrong password must fail, which shows that the successful
    // login above depended on the password.
    EXPECT_NE(Diretorio("select 1", &s, "vendas_leitura", "senha-errada"), 0);
}

TEST(Diretorio, ContaPropriaDoMiddlewareLeSoIpsFiliaisERootNaoEntraPorTcp)
{
    Ini ini;
    QString erro;
    // These settings come from the source tree, not from the running stack, and this password is
    // used as read, with no deciphering step. It must match the account the stack created.
    ASSERT_TRUE(Ini::Le(VENDAS_SOURCE_DIR "/config/middleware-demo.ini", &ini, &erro)) << erro.toStdString();
    const QString senha = ini.valor("diretorio", "alvos_senha");
    QString s;
    EXPECT_EQ(Diretorio("select count(*) from central.ips_filiais", &s, "middleware", senha), 0)
        << s.toStdString();
    // Both tables exist and other tests read them as root, so a refusal here comes from the
    // account's rights and not from a wrong name.
    for (const char* tabela : { "aluguel", "export_produtos_notas_filiais" }) {
        SCOPED_TRACE(tabela);
        EXPECT_NE(
            Diretorio(QStringLiteral("select count(*) from central.%1").arg(tabela), &s, "middleware", senha),
            0);
        EXPECT_TRUE(s.contains("denied")) << s.toStdString();
    }
    // The administrator logs in through the socket as the system user only: over TCP, with any
    // password, it is not let in.
    EXPECT_NE(Diretorio("select 1", &s, "root", "qualquer"), 0);
    EXPECT_TRUE(s.contains("denied")) << s.toStdString();
}

TEST(Pilha, ArquivosDeConfiguracaoComSegredosSoODonoLe)
{
    // The mask holds the group and other bits and leaves the owner's out. Mode 0600 gives an empty
    // result and passes, while 0640 leaves ReadGroup and fails.
    constexpr auto kOutros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char* nome : { "middleware.ini", "vendas-demo.ini", "impressao.ini", "smtp/contas" }) {
        SCOPED_TRACE(nome);
        const QString caminho = Pilha::pastaPilha() + QLatin1Char('/') + QLatin1String(nome);
        // Existence is settled first, so that the permission check below judges a real file.
        ASSERT_TRUE(QFile::exists(caminho));
        EXPECT_EQ(QFile::permissions(caminho) & kOutros, QFileDevice::Permissions {});
    }
}

TEST(Site, EnderecosPoliticaEFotos)
{
    httplib::Client c("127.0.0.1", Pilha::valor("PORTA_SITE").toInt());
    auto r = c.Get("/meu_ip.php");
    // The result is false when no response came at all, for instance on a refused connection. It
    // has to be tested before its status or body is read.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Seu IP:127.0.0.1");
    r = c.Get("/ip_url.php?ipxx=localhost");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "IP:127.0.0.1") << "os dois endereços iguais: o app usa o endereço local das fotos";
    // The .invalid ending is reserved and never resolves in public DNS, so this case does not
    // depend on a real host being absent.
    r = c.Get("/ip_url.php?ipxx=nao-existe.invalid");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
    for (const char* pagina : { "/politica-privacidade/politica-privacidade-vendas.html",
             "/politica-privacidade/politica-privacidade-pedidos.html" }) {
        r = c.Get(pagina);
        ASSERT_TRUE(r) << pagina;
        EXPECT_EQ(r->status, 200);
        // The status alone would also accept some other page, so the title is searched for in the
        // body as UTF-8 bytes.
        EXPECT_NE(r->body.find("Política de Privacidade"), std::string::npos);
    }
    // A path that climbs out of the photo folder with ".." must be answered with 404, not with the
    // file it points to.
    EXPECT_EQ(c.Get("/fotos/../estado.env")->status, 404);
}

TEST(Site, FotoDeCadaProdutoConfereComOMd5DoBackOffice)
{
    CopiaBase b("n");
    ASSERT_TRUE(b.ok()) << b.erro().toStdString();
    fb::Resultado r;
    // At most 20 products are checked, limited to those with a recorded MD5, since the comparison
    // below needs one.
    ASSERT_TRUE(b.executa(
        "select first 20 p.codigo, c.descricao, p.md5_foto from produtos p join class_prod c on "
        "c.codigo = p.classificacao where p.md5_foto is not null order by p.classificacao desc, p.codigo",
        &r));
    // With no rows the loop would check nothing and the test would still pass.
    ASSERT_FALSE(r.tabela.linhas.isEmpty());
    httplib::Client c("127.0.0.1", Pilha::valor("PORTA_SITE").toInt());
    for (const auto& l : r.tabela.linhas) {
        // The class folder as the app forms it ('/' -> '_'), spaces sent as %20.
        QString pasta = l[1].toString();
        pasta.replace('/', '_');
        // Spaces are left out of the encoding and then replaced by hand. A class "A/B C" becomes
        // "A_B C" and then "A_B%20C", so the path is /fotos/n/A_B%20C/ followed by the product
        // code.
        const QString caminho = "/fotos/n/"
            + QString::fromUtf8(QUrl::toPercentEncoding(pasta, " ")).replace(" ", "%20") + "/"
            + l[0].toString();
        SCOPED_TRACE(caminho.toStdString());
        auto foto = c.Get((caminho + ".jpg").toStdString());
        ASSERT_TRUE(foto);
        ASSERT_EQ(foto->status, 200);
        // The digest covers the raw bytes of the body and is written in lower-case hex, so the
        // stored value must be lower case too.
        EXPECT_EQ(
            QCryptographicHash::hash(QByteArray::fromStdString(foto->body), QCryptographicHash::Md5).toHex(),
            l[2].toString().toLatin1());
        auto mini = c.Get((caminho + "_mini.jpg").toStdString());
        ASSERT_TRUE(mini);
        EXPECT_EQ(mini->status, 200);
        // The thumbnail must be strictly smaller in bytes, so a copy of the full photo under the
        // _mini name fails.
        EXPECT_LT(mini->body.size(), foto->body.size());
    }
    // Extra photos and colour photos exist where the back office lists them.
    ASSERT_TRUE(b.executa(
        "select first 5 f.cod_prod, c.descricao, f.tamanho, f.cor, f.numero from produtos_fotos f join "
        "produtos p on p.codigo = f.cod_prod join class_prod c on c.codigo = p.classificacao",
        &r));
    for (const auto& l : r.tabela.linhas) {
        QString pasta = l[1].toString();
        pasta.replace('/', '_');
        // The file name joins product, size, colour and number with underscores: product 123, size
        // P, colour 4, number 1 gives 123_P_4_1.jpg.
        const QString caminho = "/fotos/n/"
            + QString::fromUtf8(QUrl::toPercentEncoding(pasta, " ")).replace(" ", "%20") + "/"
            + l[0].toString() + "_" + l[2].toString() + "_" + l[3].toString() + "_" + l[4].toString()
            + ".jpg";
        auto foto = c.Get(caminho.toStdString());
        ASSERT_TRUE(foto);
        EXPECT_EQ(foto->status, 200) << caminho.toStdString();
    }
    // The procedure runs once for each order colour row, taking its arguments from the tables
    // before it in the join, and returns a path relative to the company's photo folder.
    ASSERT_TRUE(b.executa(
        "select first 3 f.url_foto_cor from cores_pedido k join cores c on c.numero = k.cod_cor, "
        "APP_PEGA_CAMINHO_FOTO_COR_TAM(k.cod_prod, c.nome, k.tamanho) f where f.url_foto_cor is not null",
        &r));
    for (const auto& l : r.tabela.linhas) {
        const QString caminho = "/fotos/n/" + l[0].toString().replace(" ", "%20");
        // QUrl encodes accented letters and keeps the %20 already in place, so spaces are not
        // encoded twice.
        auto foto = c.Get(QString::fromUtf8(QUrl(caminho).toEncoded()).toStdString());
        ASSERT_TRUE(foto);
        EXPECT_EQ(foto->status, 200) << caminho.toStdString();
    }
}

// Every server of the stack listens on 127.0.0.1 and nowhere else (/proc/net/tcp, tcp6).
TEST(Pilha, SoEscutaNoLoopback)
{
    QMap<int, QStringList> enderecos; // port -> local addresses of LISTEN sockets
    for (const char* arquivo : { "/proc/net/tcp", "/proc/net/tcp6" }) {
        QFile f(arquivo);
        // The tcp6 table may be absent where IPv6 is turned off, so a file that cannot be opened
        // is skipped.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> linhas = f.readAll().split('\n');
        // The first line holds the column titles. The columns are padded with spaces, which
        // simplified() reduces to one so that the indexes hold: 1 is the local address, 3 the
        // state, and 0A means listening.
        for (int i = 1; i < linhas.size(); ++i) {
            const QList<QByteArray> c = linhas[i].simplified().split(' ');
            if (c.size() < 4 || c[3] != "0A")
                continue;
            // Address and port are both in hex: 0100007F:1F90 gives address 0100007F and port
            // 8080.
            const QList<QByteArray> local = c[1].split(':');
            enderecos[local.value(1).toInt(nullptr, 16)] << QString::fromLatin1(local.value(0));
        }
    }
    // The middleware's port is checked only when the stack says it is running.
    QStringList portas { "PORTA_SITE", "PORTA_MARIADB" };
    if (Pilha::valor("MIDDLEWARE") == "sim")
        portas << "PORTA_MIDDLEWARE";
    for (const QString& chave : portas) {
        const int porta = Pilha::valor(chave).toInt();
        SCOPED_TRACE(chave.toStdString());
        // A port without a listener would leave the loop below empty and pass unnoticed.
        ASSERT_TRUE(enderecos.contains(porta)) << "nada escuta na porta " << porta;
        for (const QString& e : enderecos.value(porta))
            EXPECT_EQ(e, "0100007F") << "escuta em outro endereço que 127.0.0.1";
    }
}

} // namespace
} // namespace vendas::teste
