// Closing sheet of a back-office user in edition 'N': order or direct sale, payment received in
// cash or by card, classification and sale type, the checks of "Confirmar", the remembered
// choices file read back (also when it is garbled), "Voltar", the defaults taken from the last
// saved order, and the print choice handed to the print-server interface.

#include "FixturePedido.h"
#include "order/Fechamento.h"
#include "order/ui/Pergunta.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "lookups/ui/UPesquisa_Pedido_local.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Reference lists, a working order of one line whose header chose payment form 2, and the
// working folder (where the remembered choices file lives) set to the test's own folder.
void PedidoParaFechar(Ambiente& a)
{
    // A check that fails in this helper returns only from the helper: the calling test is marked
    // as failed but still runs on. The folder change comes first because the remembered choices
    // file is looked up there, so each test starts without one.
    QVERIFY(QDir::setCurrent(a.dir.path()));
    a.Provisiona();
    a.Catalogo();
    a.PedidoEmEdicao();
    // Payment form 2 is neither cash (1) nor card (3). A saved row with 2 therefore shows that the
    // header's form was kept, and a row with 1 or 3 that the sheet replaced it.
    a.Sql(QStringLiteral("update conta set forma_pagto = 2, data = '2026-12-15'"));
    InsereLinha(a, { "123", "123-CAMISETA", 2, 25.5, {}, {}, {}, {}, {} });
    // The classification codes (1, 2) and the sale type codes (5, 6) do not overlap, so a code
    // written to the wrong column shows up when the saved row is compared.
    a.Sql(QStringLiteral("insert into classif_ped (codigo, descricao) values (1, 'VAREJO'), (2, 'ATACADO')"));
    a.Sql(QStringLiteral("insert into tipo_venda (codigo, descricao) values (5, 'BALCAO'), (6, 'ENTREGA')"));
    a.Sql(QStringLiteral("insert into parcelas (numero, descricao) values (1, '1X'), (2, '2X'), (3, '3X')"));
    // Three cards for three situations: VISA is active and has its own instalment rows, MASTER is
    // active and has none, so it offers the whole instalment list, and ELO is inactive and must
    // not be offered.
    a.Sql(
        QStringLiteral("insert into cartao (codigo, desconto, descricao, prazo, bandeira, parc, ativo) values"
                       " (10, 0, 'VISA', 30, 1, 'S', 'S'), (11, 0, 'MASTER', 30, 2, 'N', 'S'),"
                       " (12, 0, 'ELO', 30, 3, 'N', 'N')"));
    // Instalment 3 is left out for card 10, which makes VISA's list (1X, 2X) shorter than the full
    // one (1X, 2X, 3X).
    a.Sql(QStringLiteral("insert into cartao_parcelas (codigo, parcela) values (10, 1), (10, 2)"));
}

// Returns the texts in the order shown, so comparing the result also checks the sorting: the cards
// are inserted as VISA, MASTER and expected as MASTER, VISA.
QStringList Itens(QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

void Escolhe(QComboBox* c, const QString& texto)
{
    // findText gives -1 for a text that is not listed, and setCurrentIndex(-1) would silently
    // clear the box. The check reports the missing text instead.
    const int i = c->findText(texto);
    QVERIFY2(i >= 0, qPrintable(texto));
    c->setCurrentIndex(i);
}

// A NULL result becomes an empty text here, so use Valor with isNull where NULL and empty must be
// told apart.
QString Linha(Ambiente& a, const QString& sql)
{
    return a.Valor(sql).toString();
}

void EscreveArquivo(const QByteArray& dados)
{
    // Call this after PedidoParaFechar, which sets the working folder, and before the sheet opens
    // and reads the file. The file is closed when f goes out of scope, so the bytes are written by
    // the time the helper returns.
    QFile f(ArquivoConfigPergunta());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Records what the closing sheet sends to the print server.
class ImpressoraTeste : public ReciboPedido, public ServidorImpressao {
public:
    bool MontaImpressao(int pedidoId, QString* texto, QString*) override
    {
        // The order number goes into the text, so a test can tell that what reaches EnviaImpressao
        // is the receipt built here for that very order.
        pedido = pedidoId;
        *texto = QStringLiteral("RECIBO %1").arg(pedidoId);
        return true;
    }
    bool EnviaImpressao(const QString& texto, const QString& ip, int p, const QString& u, const QString& s,
        int timeoutMs, QString* erro) override
    {
        // The arguments are recorded before the answer is decided, so a refused print can be
        // checked as fully as an accepted one.
        enviado = texto;
        host = ip;
        porta = p;
        usuario = u;
        senha = s;
        timeout = timeoutMs;
        // The reason is filled in only on refusal. The user then reads it on the second line of
        // the message, after "Erro ao Imprimir".
        if (!aceita)
            *erro = QStringLiteral("recusado");
        return aceita;
    }
    bool aceita = true;
    // -1 means that no receipt was asked for.
    int pedido = -1;
    QString enviado, host, usuario, senha;
    // Starts at -1 and not 0, because 0 is a real expected value: an empty port box is sent as
    // port 0.
    int porta = -1;
    int timeout = 0;
};

} // namespace

// Each test builds its own Ambiente, opens the order page in edition 'N' and reaches the sheet
// through the page's own button. Checks then look at the three places a closing touches: the
// messages, the database and the remembered choices file.
class TstFechamento : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one. Some
    // tests, such as verificacoes, end with the sheet open, and the sheet's host is one shared
    // instance, so it has to be closed before the next row. The working folder then moves away
    // from the finished test's folder.
    void cleanup()
    {
        FechaFolhaAberta();
        QDir::setCurrent(QDir::tempPath());
    }

    void confirmaEGrava_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("linha"); // pedidos row afterwards
        QTest::addColumn<QString>("mensagem");

        const QString sql = QStringLiteral(
            "tipo|recebimento|forma_pagto|cartao|parcela|autorizacao_cc|classif_ped|tipo_venda|compartilhar");
        // The expected row is read field by field in the order of the select further down. Here:
        // type P, not received, payment form 2 from the header, no card, instalment or
        // authorisation, classification 2 (ATACADO), no sale type, not shared.
        QTest::newRow("order with a classification -> P, header payment form kept")
            << "pedido"
            << "P|N|2||||2||N"
            << "Pedido registrado com sucesso.\r\n";
        QTest::newRow("direct sale paid in cash -> V, received, form 1, sale type")
            << "dinheiro"
            << "V|S|1|||||6|N"
            << "Orçamento de venda registrado com sucesso.\r\n";
        // Read as type V, received S, form 3, card 10 (VISA), instalment 2, authorisation 0012, no
        // classification, sale type 5 (BALCAO), not shared. The authorisation has to stay text all
        // the way, since as a number it would come back as 12.
        QTest::newRow("direct sale paid by card -> form 3, card, instalment, authorisation with zeros")
            << "cartao"
            << "V|S|3|10|2|0012||5|N"
            << "Orçamento de venda registrado com sucesso.\r\n";
        QTest::newRow("direct sale not paid now -> header payment form kept, classification dropped")
            << "venda"
            << "V|N|2|||||5|N"
            << "Orçamento de venda registrado com sucesso.\r\n";
    }

    void confirmaEGrava()
    {
        QFETCH(QString, caso);
        QFETCH(QString, linha);
        QFETCH(QString, mensagem);

        Ambiente a;
        PedidoParaFechar(a);
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        // The customer code and tax number are set before closing so that their reset can be seen
        // at the end: the code must return to -1 and the box must be empty.
        f.estado.CodigoCliente = 5;
        f.TabItemCliente->EditClienteCPF->setText(QStringLiteral("12.345.678/0001-95"));
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        // No order saved yet: nothing is chosen, and the print server is not set up.
        QVERIFY(!s->RadBtnPedido->isChecked() && !s->RadBtnVenda->isChecked());
        QCOMPARE(s->CheckCompartilhar->text(), QStringLiteral("Compartilhar"));
        // 1 is the account offered when there is no remembered choices file. A file with garbled
        // bytes falls back to the same value.
        QCOMPARE(s->EditConta->text(), QStringLiteral("1"));

        if (caso == QLatin1String("pedido")) {
            s->RadBtnPedido->click();
            // isHidden asks whether this layout itself was hidden. isVisible would also depend on
            // its parents, and so on how far the sheet has got in opening.
            QVERIFY(!s->LayoutClassPedido->isHidden());
            QVERIFY(s->LayoutTipoVenda->isHidden());
            QVERIFY(s->LayoutRecebimento->isHidden());
            Escolhe(s->ClassPed, QStringLiteral("ATACADO"));
        } else {
            s->RadBtnVenda->click();
            QVERIFY(s->LayoutClassPedido->isHidden());
            QVERIFY(!s->LayoutTipoVenda->isHidden());
            QVERIFY(!s->LayoutRecebimento->isHidden());
            // A classification chosen before switching stays out of the order.
            Escolhe(s->ClassPed, QStringLiteral("VAREJO"));
            Escolhe(s->ComboTipoVenda,
                caso == QLatin1String("dinheiro") ? QStringLiteral("ENTREGA") : QStringLiteral("BALCAO"));
        }
        // Only these two cases tick the payment as received. The case "venda" leaves it unticked,
        // which is why its row keeps N and the header's form 2.
        if (caso == QLatin1String("dinheiro") || caso == QLatin1String("cartao")) {
            s->ChkBoxRecebimento->click();
            QVERIFY(!s->LayoutFormaPagto->isHidden());
        }
        if (caso == QLatin1String("dinheiro")) {
            // Cash shows the account box and hides the card fields. It is saved as payment form 1
            // and replaces the 2 of the header.
            Escolhe(s->PopBoxFormaPagto, QStringLiteral("Dinheiro"));
            QVERIFY(!s->LayoutContaDinheiro->isHidden());
            QVERIFY(s->LayoutCartao->isHidden());
        }
        if (caso == QLatin1String("cartao")) {
            Escolhe(s->PopBoxFormaPagto, QStringLiteral("Cartão"));
            QVERIFY(!s->LayoutCartao->isHidden());
            QVERIFY(!s->LayoutParcela->isHidden());
            // Only active cards; VISA takes only the instalments listed for it.
            QCOMPARE(Itens(s->PopBoxCartao), (QStringList { "MASTER", "VISA" }));
            // MASTER is chosen before VISA so that the instalment box has to be rebuilt on a
            // change of card: it goes from three entries down to two. Choosing only VISA would not
            // show that the old entries are removed.
            Escolhe(s->PopBoxCartao, QStringLiteral("MASTER"));
            QCOMPARE(Itens(s->PopBoxParcela), (QStringList { "1X", "2X", "3X" }));
            Escolhe(s->PopBoxCartao, QStringLiteral("VISA"));
            QCOMPARE(Itens(s->PopBoxParcela), (QStringList { "1X", "2X" }));
            Escolhe(s->PopBoxParcela, QStringLiteral("2X"));
            // Typed key by key, so that any input filter on the field takes part, which setText
            // would bypass.
            QTest::keyClicks(s->EdtAutorizacao, QStringLiteral("0012"));
        }
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        // The sheet slides away after a successful confirmation, so the results are checked only
        // once it has closed.
        QVERIFY(EsperaFolhaFechar());

        // The whole list is compared, so a second message, even a harmless one, fails the test.
        QCOMPARE(a.msgs.Textos(), QStringList { mensagem });
        // In SQL, joining a NULL to a text makes the whole result NULL, hence the coalesce on the
        // columns that may be empty. Type, received and shared have none: a NULL there empties the
        // row text and the comparison fails. The select has no filter because one saved order is
        // expected.
        QCOMPARE(
            Linha(a,
                QStringLiteral("select tipo || '|' || recebimento || '|' || coalesce(forma_pagto, '') || '|'"
                               " || coalesce(cartao, '') || '|' || coalesce(parcela, '') || '|'"
                               " || coalesce(autorizacao_cc, '') || '|' || coalesce(classif_ped, '') || '|'"
                               " || coalesce(tipo_venda, '') || '|' || compartilhar from pedidos")),
            linha);
        // Saving moves the working order into pedidos, so both the header and the lines must be
        // gone from the working tables.
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 0);
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta_itens")).toInt(), 0);
        QCOMPARE(a.Pagina(), int(P::Menu));
        QCOMPARE(f.estado.CodigoCliente, -1);
        QVERIFY(f.TabItemCliente->EditClienteCPF->text().isEmpty());
        // The choices are remembered for the next closing.
        QFile cfg(ArquivoConfigPergunta());
        QVERIFY(cfg.open(QIODevice::ReadOnly));
        const QStringList linhas = QString::fromUtf8(cfg.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(linhas.value(0).trimmed(), QStringLiteral("1"));
    }

    // A double tap on "Confirmar": the second tap, while the sheet slides away, does nothing, so
    // the user reads only the success. A refused confirmation leaves the button working.
    void toqueDuploEmConfirmar()
    {
        Ambiente a;
        PedidoParaFechar(a);
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        f.estado.CodigoCliente = 5;
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        // With nothing chosen this first tap is refused. The same button must then accept the next
        // tap, so the guard against double taps may not stay set after a refusal.
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        QCOMPARE(
            a.msgs.Textos(), QStringList { QStringLiteral("Selecione a opção pedido ou venda direta.") });
        // Cleared so that the comparison at the end sees only the messages of the accepted
        // confirmation.
        a.msgs.Limpa();
        s->RadBtnPedido->click();
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        // This is the precondition of the test: if the sheet had already closed, the next two taps
        // would prove nothing.
        QVERIFY(Tformmodal::GetInstance()->Aberto()); // still sliding away
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        // "Voltar" is tapped during the slide as well. It must not turn the confirmed closing into
        // a cancelled one.
        QTest::mouseClick(s->BtnVoltar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Pedido registrado com sucesso.\r\n") });
        // One row shows that the second tap did not save the order again.
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos")).toInt(), 1);
        QCOMPARE(a.Pagina(), int(P::Menu));
        // The choices were remembered: the sheet was closed by its confirmation, not by "Voltar".
        QVERIFY(QFile::exists(ArquivoConfigPergunta()));
    }

    void verificacoes_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        // The rows go one step further each time, from nothing chosen to a card without
        // instalments, and each expects just the message for the first thing still missing.
        QTest::newRow("nothing chosen -> choose order or sale")
            << "nada"
            << "Selecione a opção pedido ou venda direta.";
        QTest::newRow("received without a form -> choose the form") << "semForma"
                                                                    << "Selecione a forma de pagamento.";
        QTest::newRow("cash with an account of no digits -> invalid account")
            << "contaVazia"
            << "Favor definir uma conta válida.";
        QTest::newRow("card without a card -> choose card and instalments")
            << "semCartao"
            << "Selecione o cartão e parcelas.";
        QTest::newRow("card without an instalment -> choose the instalments") << "semParcela"
                                                                              << "Selecione as parcelas.";
    }

    void verificacoes()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        Ambiente a;
        PedidoParaFechar(a);
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        // The other cases share a starting point: a direct sale marked as received, with no
        // payment form yet. "semForma" stops there.
        if (caso != QLatin1String("nada")) {
            s->RadBtnVenda->click();
            s->ChkBoxRecebimento->click();
        }
        if (caso == QLatin1String("contaVazia")) {
            Escolhe(s->PopBoxFormaPagto, QStringLiteral("Dinheiro"));
            // Replaces the offered account 1 with a text that has no digit at all.
            s->EditConta->setText(QStringLiteral("abc"));
        }
        if (caso == QLatin1String("semCartao") || caso == QLatin1String("semParcela"))
            Escolhe(s->PopBoxFormaPagto, QStringLiteral("Cartão"));
        // Only the card is chosen. The expected message also shows that choosing a card does not
        // select an instalment by itself.
        if (caso == QLatin1String("semParcela"))
            Escolhe(s->PopBoxCartao, QStringLiteral("VISA"));
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        // Exactly one message, even where several things are missing: "semCartao" lacks the
        // instalment too, and still only one text is shown.
        QCOMPARE(a.msgs.Textos(), QStringList { mensagem });
        // A refusal keeps the sheet open, saves no order and leaves the type of the working order
        // NULL, so the user can correct the choice and confirm again.
        QVERIFY(Tformmodal::GetInstance()->Aberto());
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos")).toInt(), 0);
        QVERIFY(a.Valor(QStringLiteral("select tipo from conta")).isNull());
    }

    void escolhasLembradas_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("classificacao");
        QTest::addColumn<QString>("tipoVenda");
        // The file holds one value per line: account, classification code, sale type code. "7",
        // "2", "6" therefore give account 7, ATACADO and ENTREGA.
        QTest::newRow("three lines -> all read back") << QByteArray("7\n2\n6\n") << "7"
                                                      << "ATACADO"
                                                      << "ENTREGA";
        QTest::newRow("Windows line breaks -> read the same") << QByteArray("7\r\n1\r\n5\r\n") << "7"
                                                              << "VAREJO"
                                                              << "BALCAO";
        // The account is kept as plain text, so "12a" comes back unchanged. The classification is
        // looked up by its code, and "abc" matches none. A bad second line does not stop the third
        // from being read.
        QTest::newRow("12a and abc -> account 12a, no classification") << QByteArray("12a\nabc\n5\n") << "12a"
                                                                       << ""
                                                                       << "BALCAO";
        // The length 11 has to be given because the data contains a zero byte. Without it
        // QByteArray would stop there and the test would cover only the first two bytes. Count the
        // bytes again when changing this text.
        QTest::newRow("garbled bytes -> defaults") << QByteArray("\xff\xfe\x00\x01zz\n\x80x9\n", 11) << "1"
                                                   << ""
                                                   << "";
        QTest::newRow("one line only -> the rest empty") << QByteArray("33") << "33"
                                                         << ""
                                                         << "";
        // The account stands although both codes are unknown: 99 and 77 are in neither list, so
        // both boxes stay empty.
        QTest::newRow("code of a classification that no longer exists -> none")
            << QByteArray("4\n99\n77\n") << "4"
            << ""
            << "";
    }

    void escolhasLembradas()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, conta);
        QFETCH(QString, classificacao);
        QFETCH(QString, tipoVenda);
        Ambiente a;
        PedidoParaFechar(a);
        EscreveArquivo(arquivo);
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        QCOMPARE(s->EditConta->text(), conta);
        QCOMPARE(s->ClassPed->currentText(), classificacao);
        QCOMPARE(s->ComboTipoVenda->currentText(), tipoVenda);
        // The box beside the classification must agree with the list: both filled or both empty. A
        // code that matches nothing may not remain there without its name.
        QCOMPARE(s->EditClassPed->text().isEmpty(), classificacao.isEmpty());
        // A file that could not be read never stops the closing.
        s->RadBtnPedido->click();
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        // Several rows reach this point without a classification, so this also shows that an order
        // can be closed without one.
        QVERIFY(EsperaFolhaFechar());
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos")).toInt(), 1);
    }

    void escolhasGravadasSaoLidasDeNovo()
    {
        Ambiente a;
        PedidoParaFechar(a);
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        s->RadBtnVenda->click();
        // ENTREGA and account 42 both differ from what an untouched sheet offers, so finding them
        // again later can only come from the file.
        Escolhe(s->ComboTipoVenda, QStringLiteral("ENTREGA"));
        s->ChkBoxRecebimento->click();
        Escolhe(s->PopBoxFormaPagto, QStringLiteral("Dinheiro"));
        s->EditConta->setText(QStringLiteral("42"));
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());

        // The next order: the sheet opens with the sale chosen (the last saved order) and the
        // remembered account and sale type.
        a.Sql(QStringLiteral("insert into conta (cod_cli, data) values (5, '2026-12-15')"));
        // The first closing emptied the working order, so a new header and line are needed. The
        // new header says nothing about order or sale, so the preselected sale must come from the
        // order just saved.
        InsereLinha(a, { "123", "123-CAMISETA", 1, 25.5, {}, {}, {}, {}, {} });
        // Saving returned to the menu, and the button that opens the sheet belongs to the order
        // page.
        a.F().MudaPagina(P::Pedido);
        s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        QVERIFY(s->RadBtnVenda->isChecked());
        QVERIFY(!s->LayoutRecebimento->isHidden());
        QCOMPARE(s->EditConta->text(), QStringLiteral("42"));
        QCOMPARE(s->ComboTipoVenda->currentText(), QStringLiteral("ENTREGA"));
        // The box beside the list shows the code behind the name: 6 for ENTREGA.
        QCOMPARE(s->EditTipoVenda->text(), QStringLiteral("6"));

        // "Voltar" leaves without saving and without rewriting the file.
        s->EditConta->setText(QStringLiteral("99"));
        QTest::mouseClick(s->BtnVoltar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        // Still 42 and not the 99 typed just before, so the file is written on confirmation only.
        QCOMPARE(LeConfigPergunta(ArquivoConfigPergunta()).conta, QStringLiteral("42"));
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from pedidos")).toInt(), 1);
        // The working order remains and the order page stays in front, so the user can go on
        // editing after "Voltar".
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 1);
        QCOMPARE(a.Pagina(), int(P::Pedido));
    }

    void pedidoReabertoMostraOQueTinha()
    {
        Ambiente a;
        PedidoParaFechar(a);
        // The choices are set on the working order itself while pedidos is empty. What the sheet
        // shows can therefore come neither from a last saved order nor from the choices file,
        // which does not exist here.
        a.Sql(
            QStringLiteral("update conta set pedido_id = 41, tipo = 'V', recebimento = 'S', forma_pagto = 3,"
                           " cartao = 10, parcela = 2, autorizacao_cc = '0099', compartilhar = 'S'"));
        AbrePaginaPedido(a, u'N', 0);
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        QVERIFY(s->RadBtnVenda->isChecked());
        QVERIFY(s->ChkBoxRecebimento->isChecked());
        QVERIFY(!s->LayoutRecebimento->isHidden());
        QCOMPARE(s->PopBoxFormaPagto->currentText(), QStringLiteral("Cartão"));
        QCOMPARE(s->PopBoxCartao->currentText(), QStringLiteral("VISA"));
        // The instalment box is filled according to the card, so 2X can be selected only after
        // card 10 has brought its list. The order of restoring is card first, instalment second.
        QCOMPARE(s->PopBoxParcela->currentText(), QStringLiteral("2X"));
        QCOMPARE(s->EdtAutorizacao->text(), QStringLiteral("0099"));
        QVERIFY(!s->LayoutCartao->isHidden());
        QVERIFY(s->CheckCompartilhar->isChecked());
        // The form's own state has to follow the check box already on opening, before the user
        // touches anything.
        QVERIFY(a.F().estado.Compartilhar);
    }

    void imprimir_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::addColumn<bool>("comImpressora");
        QTest::addColumn<bool>("aceita");
        QTest::addColumn<int>("portaEnviada");
        QTest::addColumn<QStringList>("mensagens");
        QTest::newRow("port 8080 -> printed to 8080, order still marked for sharing")
            << "8080" << true << true << 8080 << QStringList {};
        // The settings table still holds port 8080 in this case. Sending 0 shows that the port is
        // taken from the box on the settings page and that an empty text counts as 0.
        QTest::newRow("empty port box -> printed to port 0") << "" << true << true << 0 << QStringList {};
        // A refused print comes after saving and does not undo it: the order remains and the
        // reason is shown once.
        QTest::newRow("print server refuses -> Erro ao Imprimir, order saved")
            << "8080" << true << false << 8080
            << QStringList { QStringLiteral("Erro ao Imprimir\r\nrecusado") };
    }

    void imprimir()
    {
        QFETCH(QString, porta);
        QFETCH(bool, comImpressora);
        QFETCH(bool, aceita);
        QFETCH(int, portaEnviada);
        QFETCH(QStringList, mensagens);
        Ambiente a;
        PedidoParaFechar(a);
        a.Sql(QStringLiteral("update configuracoes set ip = '127.0.0.1', porta = '8080', usuario = 'loja',"
                             " senha = 'x'"));
        TFormPrincipal& f = AbrePaginaPedido(a, u'N', 0);
        ImpressoraTeste impressora;
        impressora.aceita = aceita;
        // The form's own printing objects are kept aside so that they can be put back at the end.
        ReciboPedido* const reciboApp = f.ReciboImpressao;
        ServidorImpressao* const servidorApp = f.ServidorDeImpressao;
        if (comImpressora) {
            f.ReciboImpressao = &impressora;
            f.ServidorDeImpressao = &impressora;
        }
        // The settings boxes are filled before the sheet opens, because the caption of its check
        // box depends on them: "Imprimir" with a print server set up, "Compartilhar" without.
        f.TabItemConfig->EditConfigIP->setText(QStringLiteral("127.0.0.1"));
        f.TabItemConfig->EditConfigPorta->setText(porta);
        f.TabItemConfig->EditConfigUsuario->setText(QStringLiteral("loja"));
        f.TabItemConfig->EditConfigSenha->setText(QStringLiteral("x"));
        auto* s = AbreFolha<TfPergunta>(a, "BtnPedidoConfirmar");
        QVERIFY(s);
        QCOMPARE(s->CheckCompartilhar->text(), QStringLiteral("Imprimir"));
        s->RadBtnPedido->click();
        s->CheckCompartilhar->setChecked(true);
        QTest::mouseClick(s->BtnConfirmar, Qt::LeftButton);
        QVERIFY(EsperaFolhaFechar());
        // The saved order is marked for sharing, so the order history opens on its receipt too.
        TPesquisa_Pedido_local* h = nullptr;
        // The history opens some time after the sheet has closed, so it is polled for up to three
        // seconds. The macro evaluates its condition repeatedly, and the assignment inside it
        // leaves the window found in h for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((h = f.findChild<TPesquisa_Pedido_local*>()) && h->isVisible(), 3000);
        QCOMPARE(a.msgs.Textos(), mensagens);
        const int id = a.Valor(QStringLiteral("select pedido_id from pedidos")).toInt();
        QCOMPARE(h->vpedido_id, id);
        QCOMPARE(h->TabControl1->currentWidget(), h->TabItemRecibo);
        QCOMPARE(a.Valor(QStringLiteral("select compartilhar from pedidos")).toString(), QStringLiteral("S"));
        QCOMPARE(impressora.porta, portaEnviada);
        if (comImpressora) {
            QCOMPARE(impressora.pedido, id);
            QCOMPARE(impressora.enviado, QStringLiteral("RECIBO %1").arg(id));
            QCOMPARE(impressora.host, QStringLiteral("127.0.0.1"));
            QCOMPARE(impressora.timeout, kTimeoutImpressaoMs);
        }
        f.ReciboImpressao = reciboApp;
        f.ServidorDeImpressao = servidorApp;
    }
};

QTEST_MAIN(TstFechamento)
#include "tst_fechamento.moc"
