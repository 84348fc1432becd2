// The order PDF from the vendor-site stand-in over HTTPS: the document of a saved order is
// posted, the answer is a PDF that a text extractor (pdftotext) reads back with the order's
// number, customer and item lines; refusals and an unreachable host give their messages.

#include "ServicosDocumentos.h"
#include "documents/DocumentoPedido.h"
#include "order/OrderFixture.h"
#include "support/HttpServidorTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vendas::teste_pedido {
namespace {

using namespace Qt::StringLiterals;
using teste::Servicos;

// Gives each test a database with one saved order, whose figures agree with each other: 3 pieces
// at 10.50 make the 31.50 of the order, and with no discount and 12.50 of freight the total is
// 44.00. A change to one row has to be carried to the others and to the texts expected from the
// PDF.
class PdfTest : public BancoPedido {
protected:
    void SetUp() override
    {
        BancoPedido::SetUp();
        // The order points to the customer by codigo (77), not by cliente_id (1); the two differ
        // so that a mix-up would show.
        Sql(dm.db,
            u"insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta) values"
            " (1, 77, 'CONFECÇÕES ALFA LTDA', 'RECIFE', 'PE', 1, 'N')"_s);
        InsereProduto(dm.db, Produto(u"1001"_s, u"CAMISA POLO PIQUET"_s));
        InsereCor(dm.db, 1, u"AZUL"_s, u"AZ"_s);
        // The key is 5 and the printed number 315: the tests ask for 5 and look for 000315. SQL
        // literals have no backslash escapes, so the line break in the note is built with char(13)
        // and char(10).
        Sql(dm.db,
            u"insert into pedidos (pedido_id, numero, data, status, cod_cli, valor, desconto, valor_frete,"
            " obs_ped) values (5, 315, '2024-05-09', 'S', 77, 31.5, 0, 12.5, 'ENTREGAR' || char(13) ||"
            " char(10) || 'PELA MANHÃ')"_s);
        Sql(dm.db,
            u"insert into pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco, autoinc_tam)"
            " values (5, '1001', 'M', 3, 10.5, 1)"_s);
        // The colour row repeats the size M and the autoinc_tam 1 of the item line, and its
        // quantity covers all 3 pieces.
        Sql(dm.db,
            u"insert into pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant, autoinc_tam)"
            " values (5, '1001', 1, 'M', 3, 1)"_s);
    }
};

TEST_F(PdfTest, PdfDoPedidoAbreNoLeitorDeTexto)
{
    QByteArray json;
    QString erro;
    ASSERT_TRUE(MontaDocumentoPedido(dm, 5, &json, &erro)) << erro.toStdString();
    const RespostaPdf r
        = PedePdf(UrlServicoPdf(Servicos::hostSite(), Servicos::usuarioPdf(), Servicos::senhaPdf()), json,
            Servicos::certificado());
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    // Checked before the external program runs, so that a wrong answer fails here and not as a
    // pdftotext error.
    ASSERT_TRUE(r.pdf.startsWith("%PDF-"));

    const QString arquivo = dir.filePath(u"pedido.pdf"_s);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(r.pdf);
    // Closing flushes the buffered bytes; pdftotext opens the file by name and needs it complete.
    f.close();
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns of the page.
    // The program has to be on the PATH: if it cannot start, the wait below returns false and the
    // test fails.
    p.start(u"pdftotext"_s, { u"-layout"_s, arquivo, u"-"_s });
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // The texts cover the formatting as well as the data: 315 is padded to six digits, 31.5
    // becomes 31,50, and 31.5 + 12.5 appears as R$ 44,00. "PELA MANHÃ" is the second line of the
    // note, so it also shows that the text after the line break is printed.
    for (const QString& esperado : { u"PEDIDO 000315"_s, u"77 - CONFECÇÕES ALFA LTDA"_s,
             u"CAMISA POLO PIQUET"_s, u"1-AZUL"_s, u"31,50"_s, u"PELA MANHÃ"_s, u"R$ 44,00"_s })
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << " ausente em:\n"
                                              << texto.toStdString();
}

TEST_F(PdfTest, RecusasMostramCodigoEMensagem)
{
    QByteArray json;
    QString erro;
    ASSERT_TRUE(MontaDocumentoPedido(dm, 5, &json, &erro));
    teste::PortaFechada fechada;
    // Each case spoils one thing and keeps the rest valid: the password, the body, or the host. An
    // answer with an HTTP status starts the message with that status; without an answer it starts
    // with "Verifique Internet!".
    const struct {
        const char* nome;
        QString url;
        QByteArray corpo;
        QString mensagem;
    } casos[] = {
        { "senha errada -> 401 e o que verificar",
            UrlServicoPdf(Servicos::hostSite(), Servicos::usuarioPdf(), u"errada"_s), json,
            u"401 - O serviço de PDF recusou o usuário e a senha (HTTP 401). Verifique as configurações do "
            "serviço de PDF com o suporte."_s },
        { "documento que não é JSON -> 400",
            UrlServicoPdf(Servicos::hostSite(), Servicos::usuarioPdf(), Servicos::senhaPdf()), "{nao e json",
            u"400 - O serviço de PDF recusou o pedido (HTTP 400)."_s },
        { "ninguém no host -> Verifique Internet! e a conexão recusada",
            UrlServicoPdf(
                u"127.0.0.1:%1"_s.arg(fechada.porta()), Servicos::usuarioPdf(), Servicos::senhaPdf()),
            json,
            u"Verifique Internet!\r\nNão foi possível conectar com o serviço de PDF: a conexão foi recusada."_s },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const RespostaPdf r = PedePdf(c.url, c.corpo, Servicos::certificado());
        EXPECT_FALSE(r.ok);
        // Only the start is compared, which leaves room for details after it.
        EXPECT_TRUE(r.mensagem.startsWith(c.mensagem)) << r.mensagem.toStdString();
        EXPECT_FALSE(r.mensagem.contains(u"Falha na requisição HTTP"_s)) << r.mensagem.toStdString();
    }
}

TEST_F(PdfTest, CertificadoNaoConfiavelEhRecusado)
{
    // Without the stand-in's certificate as CA, HTTPS verification refuses the host.
    QByteArray json;
    QString erro;
    ASSERT_TRUE(MontaDocumentoPedido(dm, 5, &json, &erro));
    const RespostaPdf r = PedePdf(
        UrlServicoPdf(Servicos::hostSite(), Servicos::usuarioPdf(), Servicos::senhaPdf()), json, QString());
    EXPECT_FALSE(r.ok);
    // The first line is the same as for a refused connection; the second one tells the certificate
    // problem apart.
    EXPECT_EQ(r.mensagem,
        u"Verifique Internet!\r\nConexão segura recusada: o certificado do serviço de PDF não pôde ser "
        "verificado. Verifique a data e a hora do aparelho."_s);
}

TEST_F(PdfTest, RespostaQueNaoEhPdfNaoViraPedidosPdf)
{
    teste::HttpServidorTeste site;
    site.publica("/x", "nada", "text/html");
    // An answer does arrive here, so the message has to speak of its content and not of the
    // connection.
    const RespostaPdf r = PedePdf(site.url(u"/eco"_s), "<html>erro do PHP</html>", QString());
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensagem.startsWith(u"O serviço de PDF não devolveu um documento PDF."_s))
        << r.mensagem.toStdString();
}

} // namespace
} // namespace vendas::teste_pedido
