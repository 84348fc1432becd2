// Restoring the device's database from the vendor-site stand-in (HTTPS): a good copy replaces the
// database and the old file is kept; every bad download leaves the database byte-identical and
// the app working on it.

#include "documents/Restauracao.h"

#include "ServicosDocumentos.h"
#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "store/Db.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"
#include "support/HttpServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

using namespace Qt::StringLiterals;

// A file that cannot be opened reads as empty, just like an empty file; where the difference
// matters, the tests ask QFile::exists.
QByteArray Le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing folders and replaces earlier content. The ASSERT_ macros need a void
// function and leave only this one: the calling test goes on after a failure here.
void Grava(const QString& caminho, const QByteArray& dados)
{
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(dados), dados.size());
}

// A database of this app with `marca` as its settings row's name, under `chave`; its bytes.
QByteArray BaseDoApp(const QString& pasta, const QString& marca, const QString& chave)
{
    // The mark is part of the file name, so models made in the same folder do not overwrite each
    // other. It is also pasted into the SQL text and must hold no apostrophe.
    const QString caminho = pasta + u"/modelo-"_s + marca + u".db"_s;
    {
        Db db;
        QString e;
        // EXPECT_ and not ASSERT_, because the function returns a value. The inner block ends the
        // life of db before Le reads the file.
        EXPECT_TRUE(LocalStore::Conecta(db, caminho, chave, &e)) << e.toStdString();
        EXPECT_TRUE(db.exec(u"update configuracoes set nome = '"_s + marca + u"'"_s, &e)) << e.toStdString();
    }
    return Le(caminho);
}

// Runs each test on an encrypted database of its own in a temporary folder. The name in its
// settings row works as a mark: ANTIGA is the device's database, and another value shows that a
// copy has taken its place.
class RestauracaoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Opcoes passes on this same key and the good models are made with it, so a copy made
        // under another key counts as foreign.
        dm.cfg.fraseSenhaBanco = u"Chave-Do-Aparelho"_s;
        banco = dir.filePath(u"vendas.db"_s);
        QString e;
        ASSERT_TRUE(dm.Conecta(&e, banco)) << e.toStdString();
        ASSERT_TRUE(dm.db.exec(u"update configuracoes set nome = 'ANTIGA'"_s, &e));
        // The restore folder is shared by all tests, so the test's name gives each one its own
        // subfolder. It is cut at 40 characters: the long name about the copy in the clear ends in
        // "ECifr".
        identificador = u"A1B2C3D4-%1"_s.arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).left(40));
    }

    // Reads through the app's own connection, so it tells which database the app is working on,
    // not merely what lies on disk.
    QString Marca()
    {
        bool ok = false;
        return dm.db.scalar(u"select nome from configuracoes"_s, &ok).toString();
    }

    void Publica(const QByteArray& dados)
    {
        Grava(Servicos::pastaRestauracao() + u'/' + identificador + u"/vendas.db"_s, dados);
    }

    // Without an address, the copy of this test's identifier is requested from the HTTPS site; the
    // test of the broken connection passes the address of its own server.
    OpcoesRestauracao Opcoes(const QString& url = {})
    {
        OpcoesRestauracao o;
        o.url = url.isEmpty() ? UrlRestauracao(Servicos::hostSite(), identificador) : url;
        o.caminhoBanco = banco;
        o.fraseSenha = dm.cfg.fraseSenhaBanco;
        o.arquivoCA = Servicos::certificado();
        return o;
    }

    QTemporaryDir dir;
    TDMConta dm;
    QString banco;
    QString identificador;
};

TEST_F(RestauracaoTest, CopiaBoaSubstituiEGuardaAAnterior)
{
    Publica(BaseDoApp(dir.path(), u"RESTAURADA"_s, dm.cfg.fraseSenhaBanco));
    // The bytes are taken with the connection closed and later compared with the file kept as
    // vendas.db_old. The app is then connected again, because a restore starts from a working
    // database.
    dm.Desconecta();
    const QByteArray antes = Le(banco);
    QString e;
    ASSERT_TRUE(dm.Conecta(&e, banco));

    qint64 ultimoProgresso = 0;
    OpcoesRestauracao o = Opcoes();
    // Returns true so that the download goes on; the captured counter shows afterwards that bytes
    // were reported.
    o.progresso = [&](qint64 recebidos, qint64) {
        ultimoProgresso = recebidos;
        return true;
    };
    QString mensagem;
    // The restore has two steps. BaixaCopia only leaves a checked copy beside the database, which
    // is why the mark is still ANTIGA after it; InstalaCopia makes the exchange and leaves dm
    // connected to the new database, with no Conecta from the caller.
    ASSERT_TRUE(BaixaCopia(o, &mensagem)) << mensagem.toStdString();
    EXPECT_EQ(Marca(), u"ANTIGA"_s) << "a base do aparelho só muda na instalação";
    ASSERT_TRUE(InstalaCopia(dm, &mensagem)) << mensagem.toStdString();
    EXPECT_EQ(mensagem, QString::fromUtf8(kMsgRestaurada));
    EXPECT_EQ(Marca(), u"RESTAURADA"_s);
    EXPECT_EQ(Le(ArquivoAnterior(banco)), antes) << "a base substituída fica em vendas.db_old";
    EXPECT_FALSE(QFile::exists(ArquivoCopia(banco)));
    EXPECT_GT(ultimoProgresso, 0);
}

TEST_F(RestauracaoTest, CopiaAntigaEmTextoClaroEhAtualizadaECifrada)
{
    // A version-1 file in the clear, as an old install left it.
    const QString modelo = dir.filePath(u"antiga.db"_s);
    {
        // Opened directly and without a key, unlike BaseDoApp, so the file stays unencrypted and
        // at the version CriaBanco gives it.
        Db db;
        QString e;
        ASSERT_TRUE(db.open(modelo, &e));
        ASSERT_TRUE(uCriaSQLite::CriaBanco(db, &e)) << e.toStdString();
        ASSERT_TRUE(db.exec(u"update configuracoes set nome = 'V1'"_s, &e));
    }
    Publica(Le(modelo));
    QString mensagem;
    ASSERT_TRUE(BaixaCopia(Opcoes(), &mensagem)) << mensagem.toStdString();
    ASSERT_TRUE(InstalaCopia(dm, &mensagem)) << mensagem.toStdString();
    EXPECT_EQ(Marca(), u"V1"_s);
    bool ok = false;
    // The version is read through the app's connection and the encryption from the file itself, so
    // both the upgrade and the encryption are confirmed after the exchange.
    EXPECT_EQ(uCriaSQLite::LeVersao(dm.db, &ok), uCriaSQLite::VersaoAtual);
    EXPECT_EQ(LocalStore::EstadoCifra(banco), LocalStore::Cifra::Cifrado);
}

TEST_F(RestauracaoTest, DownloadRuimDeixaABaseIntacta)
{
    const QByteArray boa = BaseDoApp(dir.path(), u"BOA"_s, dm.cfg.fraseSenhaBanco);
    QByteArray outroApp;
    {
        // A valid, unencrypted SQLite file that lacks this app's tables: opening it works, so the
        // refusal has to come from looking at its content.
        const QString c = dir.filePath(u"outro.db"_s);
        Db db;
        ASSERT_TRUE(db.open(c));
        ASSERT_TRUE(db.exec(
            u"create table notas (id integer primary key, texto text); insert into notas values (1, 'x')"_s));
        db.close();
        outroApp = Le(c);
    }
    // A server that announces the whole file and drops the connection half-way.
    HttpServidorTeste cortado([&boa](httplib::Server& s) {
        s.Get("/restore/CORTE/vendas.db", [&boa](const httplib::Request&, httplib::Response& res) {
            // The full size is announced, but only half is sent. For 100 bytes, the first call
            // gets offset 0 and writes 50; the next gets offset 50 and returns false, which ends
            // the response early. boa is captured by reference and is declared before the server,
            // so it outlives it.
            res.set_content_provider(size_t(boa.size()), "application/octet-stream",
                [&boa](size_t inicio, size_t, httplib::DataSink& sink) {
                    if (inicio >= size_t(boa.size() / 2))
                        return false;
                    sink.write(boa.constData(), size_t(boa.size() / 2));
                    return true;
                });
        });
    });

    const struct {
        const char* nome;
        // False leaves no file on the site, which is not the same as true with empty content: the
        // first gives a 404, the second a download of zero bytes.
        bool publica;
        QByteArray arquivo;
        QString url;
        QString mensagem; // the start of the message
    } casos[] = {
        { "nada publicado -> 404: não há cópia deste aparelho", false, {}, {},
            u"Erro ao baixar o arquivo: Nenhuma cópia da base deste aparelho foi encontrada no servidor de "
            "restauração. Peça ao suporte que envie a cópia (HTTP 404)."_s },
        { "arquivo vazio -> vazio", true, QByteArray(), {}, u"O arquivo baixado está vazio."_s },
        { "arquivo cortado -> danificado", true, boa.left(boa.size() / 2), {}, u"O arquivo baixado "_s },
        { "base de outro aplicativo -> não é do Talvora", true, outroApp, {},
            u"O arquivo baixado não é uma base do Talvora Vendas."_s },
        { "cifrada com outra chave -> não abre com a chave do aparelho", true,
            BaseDoApp(dir.path(), u"OUTRA"_s, u"outra-chave"_s), {},
            u"O arquivo baixado não é uma base válida deste aparelho."_s },
        { "página de erro no lugar da base -> não abre", true, "<html>Manutenção</html>", {},
            u"O arquivo baixado não é uma base válida deste aparelho."_s },
        { "conexão cortada no meio -> erro do download", false, {},
            cortado.url(u"/restore/CORTE/vendas.db"_s),
            u"Erro ao baixar o arquivo: A conexão com o servidor de restauração caiu antes de a resposta chegar inteira."_s },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cases share one identifier, so the copy of the case before has to go, or the cases
        // that publish nothing would find it.
        QFile::remove(Servicos::pastaRestauracao() + u'/' + identificador + u"/vendas.db"_s);
        if (c.publica)
            Publica(c.arquivo);
        dm.Desconecta();
        const QByteArray antes = Le(banco);
        QString e;
        ASSERT_TRUE(dm.Conecta(&e, banco)) << e.toStdString();

        QString mensagem;
        EXPECT_FALSE(BaixaCopia(Opcoes(c.url), &mensagem));
        EXPECT_TRUE(mensagem.startsWith(c.mensagem)) << mensagem.toStdString();
        EXPECT_FALSE(QFile::exists(ArquivoCopia(banco))) << "nada fica para trás";
        EXPECT_EQ(Marca(), u"ANTIGA"_s) << "o aplicativo continua na sua base";
        // Nothing to install: the database stays as it is, and open.
        EXPECT_FALSE(InstalaCopia(dm, &mensagem));
        // A failed install must not cost the app its connection: the mark is read again through dm
        // without reconnecting.
        EXPECT_TRUE(dm.db.isOpen());
        EXPECT_EQ(Marca(), u"ANTIGA"_s);
        // Closed again before comparing, so both readings of the file are taken in the same state.
        // The absent vendas.db_old shows that nothing was moved aside, and the reconnection gives
        // the next case its starting point.
        dm.Desconecta();
        EXPECT_EQ(Le(banco), antes) << "a base ficou byte a byte igual";
        EXPECT_FALSE(QFile::exists(ArquivoAnterior(banco)));
        ASSERT_TRUE(dm.Conecta(&e, banco)) << e.toStdString();
    }
}

TEST(Restauracao, EnderecoPeloIdentificadorDoAparelho)
{
    // The host may carry a port, as Servicos::hostSite() does, and it is kept in the address.
    EXPECT_EQ(UrlRestauracao(u"web.exemplo:8443"_s, u"000000000000"_s),
        u"https://web.exemplo:8443/restore/000000000000/vendas.db"_s);
}

} // namespace
} // namespace vendas::teste
