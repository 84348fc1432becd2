// The print server call against the real stand-in: what travels (Base64 in 76-character lines,
// URL-encoded), the probe, the reply rules, and the receipt arriving in the spool folder byte-exact.

#include "documents/Impressao.h"

#include "ServicosDocumentos.h"
#include "support/HttpServidorTeste.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vendas::teste {
namespace {

using namespace Qt::StringLiterals;

// Sorted by name, so two listings of an unchanged folder compare equal. The folder is read again
// on each call.
QStringList ArquivosSpool()
{
    return QDir(Servicos::spool()).entryList(QDir::Files, QDir::Name);
}

TEST(CodificaImpressao, Base64EmLinhasDe76EDepoisUrl)
{
    // 164 Base64 characters: lines of 76, 76 and 12 joined by CR LF, which travel as %0D%0A.
    const QString texto = u"Preço: R$ 1.234,50 — ½ dúzia nº 3\r\n"_s.repeated(3);
    // One copy of the text is 41 UTF-8 bytes (ç, ú, ½ and º take two, the dash three), so three
    // copies make 123 bytes and 123 / 3 * 4 = 164 characters. 123 divides by 3, hence no "=" at
    // the end, and no break follows the last line.
    EXPECT_EQ(CodificaTextoImpressao(texto),
        "UHJlw6dvOiBSJCAxLjIzNCw1MCDigJQgwr0gZMO6emlhIG7CuiAzDQpQcmXDp286IFIkIDEuMjM0%0D%0A"
        "LDUwIOKAlCDCvSBkw7p6aWEgbsK6IDMNClByZcOnbzogUiQgMS4yMzQsNTAg4oCUIMK9IGTDunpp%0D%0A"
        "YSBuwrogMw0K");
    // "+", "/" and "=" of the Base64 alphabet are encoded; a text of 57 bytes gives one line.
    EXPECT_EQ(CodificaTextoImpressao(u"û>?~"_s), "w7s%2BP34%3D");
    // 57 bytes become exactly 76 characters, a full line with no break after it; one byte more
    // gives 80 characters, split 76 + 4 by a single %0D%0A.
    EXPECT_EQ(CodificaTextoImpressao(QString(57, u'a')).count("%0D%0A"), 0);
    EXPECT_EQ(CodificaTextoImpressao(QString(58, u'a')).count("%0D%0A"), 1);
}

TEST(CodificaImpressao, LimpaEscapesDaResposta)
{
    const struct {
        const char* nome;
        QString resposta;
        QString limpa;
    } casos[] = {
        { "barra r barra n -> um retorno só", uR"({"result":["Erro: sem papel\r\nTroque a bobina"]})"_s,
            u"{\"result\":[\"Erro: sem papel\rTroque a bobina\"]}"_s },
        { "aspas escapadas e barras soltas -> sem barras", uR"({"result":["a \"b\" c\\d"]})"_s,
            u"{\"result\":[\"a \"b\" cd\"]}"_s },
        { "texto sem escapes -> igual", u"Impresso"_s, u"Impresso"_s },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(LimpaEscapes(c.resposta), c.limpa);
    }
}

TEST(CodificaImpressao, UsuarioESenhaSaoOsDoisUltimosSegmentos)
{
    // Unencoded, "/" would add a path segment, "?" would start a query and "#" a fragment, and the
    // password would no longer be the last segment.
    EXPECT_EQ(UrlImpressao(u"192.168.0.9"_s, 8080, u"loja"_s, u"s/n?a #1"_s),
        u"http://192.168.0.9:8080/datasnap/rest/TServerMethods1/print_json/loja/s%2Fn%3Fa%20%231"_s);
}

TEST(EnviaImpressao, ReciboChegaAoSpoolByteAByte)
{
    // More than 57 Base64 bytes (several lines), accents, "½", "º" and the receipt's CR LF.
    const QString recibo = u"            ** DOCUMENTO SEM VALOR FISCAL **             \r\n"
                           "PEDIDO NRO..: A ENVIAR           NUM.PED.DISP: 000012\r\n"
                           "  CODIGO  : 5-MAGAZINE DAS CRIANÇAS E BEBÊS          \r\n"
                           "  P                        ½           3,333       39,996\r\n"
                           "Obs.: ½ DÚZIA POR CAIXA º                             \r\n"_s;
    // The spool folder is shared by the whole test executable, so the new receipt is found by
    // difference: names present before the call are taken out of the listing made after it.
    const QStringList antes = ArquivosSpool();
    QString erro;
    ASSERT_TRUE(EnviaImpressao(recibo, u"127.0.0.1"_s, Servicos::portaImpressao(),
        Servicos::usuarioImpressao(), Servicos::senhaImpressao(), 3000, &erro))
        << erro.toStdString();
    // The last argument is filled on success too, with the server's reply.
    EXPECT_TRUE(erro.startsWith(u"{\"result\":[\"Impresso: recibo-"_s)) << erro.toStdString();

    QStringList novos = ArquivosSpool();
    for (const QString& a : antes)
        novos.removeAll(a);
    // Fatal, because novos.first() below needs an element.
    ASSERT_EQ(novos.size(), 1);
    QFile f(QDir(Servicos::spool()).filePath(novos.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), recibo.toUtf8());
}

// The settings page keeps the print user in upper case: the user as stored prints.
TEST(EnviaImpressao, UsuarioGuardadoEmMaiusculasImprime)
{
    QString erro;
    EXPECT_TRUE(EnviaImpressao(u"RECIBO\r\n"_s, u"127.0.0.1"_s, Servicos::portaImpressao(),
        Servicos::usuarioImpressao().toUpper(), Servicos::senhaImpressao(), 3000, &erro))
        << erro.toStdString();
}

TEST(EnviaImpressao, FalhasNaoImprimem)
{
    PortaFechada fechada;
    const struct {
        const char* nome;
        QString ip;
        int porta;
        QString usuario, senha;
        bool comecaCom; // the text is a prefix of the error, not the whole of it
        QString erro;
    } casos[] = {
        { "porta vazia (0) -> não encontrado, nada enviado", u"127.0.0.1"_s, 0, Servicos::usuarioImpressao(),
            Servicos::senhaImpressao(), false, QString::fromUtf8(kMsgServidorImpressaoAusente) },
        { "ninguém na porta -> não encontrado", u"127.0.0.1"_s, fechada.porta(), Servicos::usuarioImpressao(),
            Servicos::senhaImpressao(), false, QString::fromUtf8(kMsgServidorImpressaoAusente) },
        { "usuário e senha trocados -> recusado, dito em português", u"127.0.0.1"_s,
            Servicos::portaImpressao(), Servicos::senhaImpressao(), Servicos::usuarioImpressao(), false,
            u"O servidor de impressão recusou o usuário e a senha (HTTP 401). Verifique o usuário e a senha "
            "em \"Configurações de impressão\"."_s },
        { "senha em outra caixa -> recusada (a senha vale como digitada)", u"127.0.0.1"_s,
            Servicos::portaImpressao(), Servicos::usuarioImpressao(), Servicos::senhaImpressao().toUpper(),
            true, u"O servidor de impressão recusou o usuário e a senha (HTTP 401)."_s },
        { "endereço com barra -> recusado antes de qualquer envio", u"127.0.0.1/x?"_s,
            Servicos::portaImpressao(), Servicos::usuarioImpressao(), Servicos::senhaImpressao(), true,
            u"Erro: Endereço do servidor de impressão inválido"_s },
    };
    // One listing serves the whole table: a receipt written by any case makes the comparison after
    // the loop fail, though it does not tell which case wrote it.
    const QStringList antes = ArquivosSpool();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new string for each case, so a message left by the case before cannot satisfy this
        // one.
        QString erro;
        EXPECT_FALSE(EnviaImpressao(u"RECIBO"_s, c.ip, c.porta, c.usuario, c.senha, 3000, &erro));
        if (c.comecaCom)
            EXPECT_TRUE(erro.startsWith(c.erro)) << erro.toStdString();
        else
            EXPECT_EQ(erro, c.erro);
    }
    EXPECT_EQ(ArquivosSpool(), antes) << "nenhum recibo gravado";
}

TEST(EnviaImpressao, RespostaComErroDoServidorEhFalha)
{
    // The stand-in keeps the receipt but its CUPS queue does not exist: it answers "Erro: ...".
    QString erro;
    // The server is reached and replies, so the failure has to be read from the "Erro:" inside the
    // result. This server has its own spool folder, which keeps its receipt out of
    // ArquivosSpool().
    EXPECT_FALSE(EnviaImpressao(u"RECIBO\r\n"_s, u"127.0.0.1"_s, Servicos::portaImpressaoSemFila(),
        Servicos::usuarioImpressao(), Servicos::senhaImpressao(), 3000, &erro));
    EXPECT_TRUE(
        erro.startsWith(u"{\"result\":[\"Erro: a impressora fila-que-nao-existe não aceitou o recibo."_s))
        << erro.toStdString();
    EXPECT_FALSE(erro.contains(u'\\')) << "barras limpas para exibição";
}

} // namespace
} // namespace vendas::teste
