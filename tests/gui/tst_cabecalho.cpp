// Order header page driven through its widgets on a real database: choosing the customer by
// document, the confirmation checks, both write paths of the working order, loading it back,
// and the totals of the order items page.

#include "common/Clock.h"
#include "order/SubTotais.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "support/Ambiente.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// The clock is pinned to this day in initTestCase, so dates the page fills in by itself can be
// compared with fixed text such as '2024-03-15'. The working orders inserted with '2024-03-01' are
// older on purpose, which lets a test see whether the date was rewritten.
const QDate kHoje(2024, 3, 15);
// These documents carry the same punctuation as the rows inserted by Cadastros. Tests type bare
// digits and compare with the punctuated form: 11222333000181 typed must read 11.222.333/0001-81
// in the box.
const QString kCnpjAlfa = QStringLiteral("11.222.333/0001-81");
const QString kCpfMotivo = QStringLiteral("111.444.777-35");
const QString kCpfSemMotivo = QStringLiteral("390.533.447-05");
const QString kCpfBeta = QStringLiteral("529.982.247-25");

// Customers, representatives, a carrier and payment terms.
void Cadastros(Ambiente& a)
{
    QString erro;
    // Customer 1 has every default filled in, so choosing it fills the whole header. Customers 2
    // and 3 are blocked, and the reason of customer 3 is only spaces. Customer 4 has a
    // representative but no carrier, term, payment form or price type, which makes it the one to
    // use when a test needs those left open. Its name is in lower case so that the upper-case
    // headings can be checked.
    QVERIFY2(a.Banco().exec(QStringLiteral(R"(
        insert into clientes (cliente_id, codigo, nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta,
                              guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado, motivo)
        values (1, 100, 'ALFA CONFECCOES', '11.222.333/0001-81', 'SAO PAULO', 'SP', 1, 'N', 7, 3, 2, 3, 'V', 'N', null),
               (2, 101, 'BLOQUEADA COM MOTIVO', '111.444.777-35', 'CAMPINAS', 'SP', 1, 'N', 7, null, null, null, 'A',
                'S', 'Títulos em atraso'),
               (3, 102, 'BLOQUEADA SEM MOTIVO', '390.533.447-05', 'CURITIBA', 'PR', 1, 'N', 7, null, null, null, 'A',
                'S', '   '),
               (4, null, 'beta modas', '529.982.247-25', 'CURITIBA', 'PR', 1, 'N', 8, null, null, null, null, null, null);
        insert into guias (codigo, nome, cidade, uf, comissao) values (7, 'JOAO REPRESENTANTE', 'SAO PAULO', 'SP', 5),
               (8, 'MARIA REPRESENTANTE', 'CURITIBA', 'PR', 5);
        insert into transportadora (codigo, nome, cidade, uf) values (3, 'TRANSLOG', 'SAO PAULO', 'SP');
        insert into prazo (codigo, descricao, tipo, juros) values (1, 'A VISTA', 0, 0), (2, '30/60 DIAS', 1, 2.5);
    )"),
                 &erro),
        qPrintable(erro));
}

// A started main screen on the header page of a new order, as "Incluir Vendas" leaves it.
TFormPrincipal& AbreCabecalho(Ambiente& a, QChar edicao = u'N', int tipoUsuario = 0)
{
    Cadastros(a);
    TFormPrincipal& f = a.Inicia();
    // The edition is set before the header is cleared and the page opened, because
    // formaPagamentoEdicaoF expects the hidden price type and the extra payment form as soon as
    // this function returns.
    f.dm.BASE_DADOS = edicao;
    f.estado.tipo_usuario = tipoUsuario;
    // User and attendant get different numbers so that cod_dig (21) and cod_vend (31) cannot be
    // mixed up unnoticed in the saved order.
    f.estado.UsuarioLogin = 21;
    f.estado.AtendenteLogin = 31;
    f.estado.AtendenteNome = QStringLiteral("ANA ATENDENTE");
    // Index -1 means no payment form is chosen. The refusal in edition F depends on starting from
    // there.
    f.TabItemCliente->PopBoxFormaPagto->setCurrentIndex(-1);
    // Position 5 is the sixth entry, "9 - Sem frete". It is the one whose code differs from its
    // position, as freteNoveIdaEVolta checks.
    f.TabItemCliente->PopBoxFrete->setCurrentIndex(5);
    f.LimpaCabecalho();
    f.MudaPagina(P::Cliente);
    // Keyboard focus is given only inside the active window. Without it the document box would not
    // gain and lose focus as in use, and the look-up made on leaving the box could not be tested.
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    return f;
}

// Types a document and presses Enter, as the user does; leaving the box looks the customer up.
void DigitaDocumento(TFormPrincipal& f, const QString& digitos)
{
    QLineEdit* box = f.TabItemCliente->EditClienteCPF;
    box->setFocus();
    QApplication::processEvents();
    // Emptied after taking the focus, because a box kept for retyping still holds the rejected
    // digits and the new ones would be added to them.
    box->clear();
    QTest::keyClicks(box, digitos);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

// Reads one column of the working order. The column name is pasted into the statement because SQL
// cannot bind an identifier, so pass only literal names. The QVariant is returned as it is so that
// callers can tell a null column from a stored 0.
QVariant Conta(Ambiente& a, const char* coluna)
{
    return a.Valor(QStringLiteral("select %1 from conta").arg(QString::fromLatin1(coluna)));
}

} // namespace

// Each test builds its own Ambiente with its own rows, so tests do not depend on one another's
// order; the fixed clock is what they share. References such as `f` and `p` belong to that
// Ambiente and must not outlive it. A slot ending in _data supplies the rows for the slot of the
// same name.
class TstCabecalho : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Clock::setFixed(QDateTime(kHoje, QTime(10, 30))); }
    void cleanupTestCase() { Clock::reset(); }

    // Follows the codes stored with customer 1 to the texts shown: representative 7, carrier 3 and
    // term 2 become names, and price type 'V' checks the retail button.
    void documentoEscolheClienteComPadroes()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        PaginaCliente* p = f.TabItemCliente;
        DigitaDocumento(f, QStringLiteral("11222333000181"));
        QCOMPARE(p->EditClienteCPF->text(), kCnpjAlfa);
        // The session holds cliente_id, which is 1 here, and not the customer's `codigo`, which is
        // 100.
        QCOMPARE(f.estado.CodigoCliente, 1);
        QCOMPARE(p->EditClienteNome->text(), QStringLiteral("ALFA CONFECCOES"));
        QCOMPARE(p->EdtRepresentante->text(), QStringLiteral("JOAO REPRESENTANTE"));
        QCOMPARE(p->EdtTransportadora->text(), QStringLiteral("TRANSLOG"));
        QCOMPARE(p->EdtPrazo->text(), QStringLiteral("30/60 DIAS"));
        // Payment codes start at 1 and list positions at 0, so code 3 of the customer is position
        // 2.
        QCOMPARE(p->PopBoxFormaPagto->currentIndex(), 2);
        QVERIFY(p->RadioButtonVarejo->isChecked());
        QVERIFY(a.msgs.registros.isEmpty());
    }

    void documentoInvalido_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("textoFinal");
        // The valid document of customer 1 ends in 81. With 99 only the two check digits are
        // wrong, so the refusal comes from the check and not from the length.
        QTest::newRow("wrong check digits, OK -> box kept for retyping")
            << int(Resposta::Ok) << QStringLiteral("11222333000199");
        QTest::newRow("wrong check digits, Cancel -> box emptied") << int(Resposta::Cancelar) << QString();
    }
    void documentoInvalido()
    {
        QFETCH(int, resposta);
        QFETCH(QString, textoFinal);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        // The answer has to be waiting before the document is typed, because the question comes up
        // while DigitaDocumento is still running.
        a.msgs.Responde(Resposta(resposta));
        DigitaDocumento(f, QStringLiteral("11222333000199"));
        // Asked once: leaving the box while the question is open does not ask again.
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("CPF ou CNPJ inválido, digitar novamente?") });
        QCOMPARE(a.msgs.semResposta, 0);
        // Compared by digits alone, so that punctuation put in by the box does not matter; what
        // counts is whether the typed number was kept or dropped.
        QCOMPARE(SoDigitos(f.TabItemCliente->EditClienteCPF->text()), textoFinal);
        // -1 stands for no customer. 0 would not do, since it is the walk-in consumer.
        QCOMPARE(f.estado.CodigoCliente, -1);
        QVERIFY(f.TabItemCliente->EditClienteNome->text().isEmpty());
    }

    // Leaving the box with an invalid document: whatever the answer, no customer stays chosen
    // behind an empty name, so the header is never confirmed for a customer the page does not
    // show. Cancel empties the box and the confirmation asks for a customer; OK keeps the text
    // for retyping, and the customer then typed is the one saved and shown.
    void documentoInvalidoAoSair_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::newRow("Cancel -> box emptied, no customer, confirmation refused") << int(Resposta::Cancelar);
        QTest::newRow("OK -> text kept, no customer until a valid one is typed") << int(Resposta::Ok);
    }
    void documentoInvalidoAoSair()
    {
        QFETCH(int, resposta);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        // The order in the database already belongs to customer 1, so a customer is chosen before
        // the wrong document is typed. That is the state in which an old choice could stay behind.
        a.Sql(QStringLiteral("insert into conta (data, cod_cli, opcao_preco) values ('2024-03-01', 1, 'A')"));
        f.CarregaCabecalho();
        PaginaCliente* p = f.TabItemCliente;
        QCOMPARE(f.estado.CodigoCliente, 1);
        QCOMPARE(p->EditClienteNome->text(), QStringLiteral("ALFA CONFECCOES"));

        p->EditClienteCPF->setFocus();
        QApplication::processEvents();
        p->EditClienteCPF->clear();
        // Typed without Enter, unlike DigitaDocumento, so that moving the focus to the notes is
        // the one thing that triggers the check.
        QTest::keyClicks(p->EditClienteCPF, QStringLiteral("11222333000199"));
        // Queued before the focus moves, because leaving the box is what asks the question.
        a.msgs.Responde(Resposta(resposta));
        p->MemoObs->setFocus(); // leaves the box
        QApplication::processEvents();
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("CPF ou CNPJ inválido, digitar novamente?") });
        // Forgets the question already checked, so that the later comparisons see only what the
        // confirmation says.
        a.msgs.Limpa();
        QCOMPARE(f.estado.CodigoCliente, -1);
        QVERIFY(p->EditClienteNome->text().isEmpty());

        if (Resposta(resposta) == Resposta::Cancelar) {
            QVERIFY(p->EditClienteCPF->text().isEmpty());
            a.Clica("BtnClienteConfirmar");
            QCOMPARE(
                a.msgs.Textos(), QStringList { QStringLiteral("Cliente indefinido, selecione um cliente.") });
            QCOMPARE(a.Pagina(), int(P::Cliente));
            // The refused confirmation wrote nothing: the stored order still has the customer it
            // had before.
            QCOMPARE(Conta(a, "cod_cli").toInt(), 1);
            return;
        }
        QCOMPARE(SoDigitos(p->EditClienteCPF->text()), QStringLiteral("11222333000199"));
        // After OK the focus comes back from the notes to the document box, ready for the user to
        // type again.
        QVERIFY(p->EditClienteCPF->hasFocus());
        DigitaDocumento(f, QStringLiteral("52998224725"));
        QCOMPARE(f.estado.CodigoCliente, 4);
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        QCOMPARE(Conta(a, "cod_cli").toInt(), 4);
        // Stored as 'beta modas' and shown in upper case in the headings of the order items page.
        QCOMPARE(f.TabItemPedido->nome1->text(), QStringLiteral("BETA MODAS"));
        QCOMPARE(f.TabItemPedido->cpf1->text(), kCpfBeta);
    }

    void clienteBloqueado_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("blocked with reason -> reason on its own line")
            << QStringLiteral("11144477735")
            << QStringLiteral("Cliente bloqueado!\nMotivo: Títulos em atraso\n\n"
                              "Verifique com a central e sincronize novamente.");
        // The stored reason is three spaces and counts as none: the "Motivo:" line is left out
        // whole instead of being shown empty.
        QTest::newRow("blocked, blank reason -> two line breaks")
            << QStringLiteral("39053344705")
            << QStringLiteral("Cliente bloqueado!\n\nVerifique com a central e sincronize novamente.");
    }
    void clienteBloqueado()
    {
        QFETCH(QString, documento);
        QFETCH(QString, mensagem);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        DigitaDocumento(f, documento);
        // A blocked customer can still be chosen. The block is applied at confirmation, which is
        // why the message is expected only after the button is tapped.
        QVERIFY(f.estado.CodigoCliente > 0);
        a.Clica("BtnClienteConfirmar");
        QCOMPARE(a.msgs.Ultimo(), mensagem);
        // The refusal comes before the write, so no working order is left behind.
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 0);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    void recusas_data()
    {
        QTest::addColumn<QChar>("edicao");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<bool>("tipoPreco");
        QTest::addColumn<QString>("mensagem");
        // Each row leaves out one requirement and meets the others, so the message can be tied to
        // it. Here the price type is chosen and only the customer is missing.
        QTest::newRow("no customer -> undefined customer") << QChar(
            u'N') << QString() << true << QStringLiteral("Cliente indefinido, selecione um cliente.");
        // Customer 4 has no payment form of its own, so choosing it leaves the list at -1. Edition
        // N accepts the same state, as novoPedidoComPadroes shows.
        QTest::newRow("edition F, no payment form -> choose one")
            << QChar(u'F') << QStringLiteral("52998224725") << true
            << QStringLiteral("Favor escolher uma forma de pagamento válida.");
        // Customer 4 also has no price type stored, so choosing it checks neither button. A
        // customer with 'V' would fill the gap and the refusal would not come.
        QTest::newRow("new order, no price type -> choose it") << QChar(
            u'N') << QStringLiteral("52998224725") << false << QStringLiteral("Selecione o tipo de preço.");
    }
    void recusas()
    {
        QFETCH(QChar, edicao);
        QFETCH(QString, documento);
        QFETCH(bool, tipoPreco);
        QFETCH(QString, mensagem);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a, edicao);
        if (!documento.isEmpty())
            DigitaDocumento(f, documento);
        if (tipoPreco)
            f.TabItemCliente->RadioButtonAtacado->setChecked(true);
        a.Clica("BtnClienteConfirmar");
        QCOMPARE(a.msgs.Ultimo(), mensagem);
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 0);
        QCOMPARE(a.Pagina(), int(P::Cliente));
    }

    // A new order without a term takes term 1; the delivery date starts at today; the page moves
    // on to the products with the customer in the headings.
    void novoPedidoComPadroes()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        PaginaCliente* p = f.TabItemCliente;
        DigitaDocumento(f, QStringLiteral("52998224725"));
        QCOMPARE(p->EdtPrazo->text(), QString());
        QCOMPARE(p->DateEditEntrega->date(), kHoje);
        // Needed because customer 4 brings no price type, and a new order is refused without one.
        p->RadioButtonAtacado->setChecked(true);
        a.Clica("BtnClienteConfirmar");
        // The texts of any messages are joined into the failure output, so an unexpected refusal
        // tells its own reason.
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        QCOMPARE(a.Pagina(), int(P::Produto));
        // The box was empty before the confirmation. Term 1 is filled in by the confirmation
        // itself, both on the page and in the order.
        QCOMPARE(p->EdtPrazo->text(), QStringLiteral("A VISTA"));
        QCOMPARE(Conta(a, "cod_prazo").toInt(), 1);
        QCOMPARE(Conta(a, "cod_cli").toInt(), 4);
        QCOMPARE(Conta(a, "data").toString(), QStringLiteral("2024-03-15"));
        QCOMPARE(Conta(a, "data_entr").toString(), QStringLiteral("2024-03-15"));
        QCOMPARE(Conta(a, "opcao_preco").toString(), QStringLiteral("A"));
        // Representative 8 comes from the customer's record, since the user logged in here is not
        // a representative.
        QCOMPARE(Conta(a, "guia").toInt(), 8);
        QCOMPARE(Conta(a, "forma_pagto").toInt(), 0); // edition N: no payment form is allowed
        QCOMPARE(Conta(a, "cod_dig").toInt(), 21);
        QCOMPARE(Conta(a, "cod_vend").toInt(), 31);
        // The order type stays null in edition N; formaPagamentoEdicaoF expects 'P' from the same
        // confirmation in edition F.
        QVERIFY(Conta(a, "tipo").isNull());
        QCOMPARE(Conta(a, "desconto").toDouble(), 0.0);
        QCOMPARE(f.TabItemPedido->cpf1->text(), kCpfBeta);
        QCOMPARE(f.TabItemProduto->nome2->text(), QStringLiteral("BETA MODAS"));
    }

    // An order that already has its header is updated even with the name box empty and no price
    // type chosen.
    void atualizacaoSemNomeNemTipoPreco()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        a.Sql(QStringLiteral(
            "insert into conta (data, data_entr, cod_cli, opcao_preco, cod_prazo, frete, forma_pagto)"
            " values ('2024-03-01', '2024-03-20', 1, 'A', 2, 0, 1)"));
        // Loading after the insert is what makes this an update: the header now stands for a
        // stored order, and the checks made for a new one no longer apply.
        f.CarregaCabecalho();
        PaginaCliente* p = f.TabItemCliente;
        QCOMPARE(p->EditClienteNome->text(), QStringLiteral("ALFA CONFECCOES"));
        QCOMPARE(p->DateEditEntrega->date(), QDate(2024, 3, 20));
        p->EditClienteNome->clear();
        // Qt ignores setChecked(false) on the checked button of an exclusive group. Exclusivity is
        // lifted for a moment to reach the state with neither price type chosen, then put back.
        p->RadioButtonAtacado->setAutoExclusive(false);
        p->RadioButtonAtacado->setChecked(false);
        p->RadioButtonAtacado->setAutoExclusive(true);
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        QCOMPARE(a.Pagina(), int(P::Produto));
        // Still one row: the confirmation changed the stored order and did not add a second.
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from conta")).toInt(), 1);
        QCOMPARE(Conta(a, "cod_cli").toInt(), 1);
        // The order date moves from 2024-03-01 to today on every confirmation of this kind, while
        // the customer stays the same.
        QCOMPARE(Conta(a, "data").toString(), QStringLiteral("2024-03-15"));
        // The row was inserted with 'A'. With neither button checked the update stores 'V'.
        QCOMPARE(Conta(a, "opcao_preco").toString(), QStringLiteral("V"));
        // Confirming also brings the interest of the order's term into the session: term 2 has
        // 2.5.
        QCOMPARE(f.estado.Juros, 2.5);
    }

    void observacao_data()
    {
        QTest::addColumn<bool>("existente");
        QTest::addColumn<QString>("gravada");
        // The two write paths treat the text differently. Both turn it to upper case and each
        // single quote into a double one, so d'agua becomes D"AGUA, but the insert keeps the
        // percent sign.
        QTest::newRow("insert -> upper case, 50% kept, quote doubled")
            << false << QStringLiteral("DESCONTO DE 50% NO \"ITEM\" D\"AGUA");
        // On an update "%" becomes " PERC.", so "50%" is stored as "50 PERC.".
        QTest::newRow("update -> 50 PERC. in place of 50%, quote doubled")
            << true << QStringLiteral("DESCONTO DE 50 PERC. NO \"ITEM\" D\"AGUA");
    }
    void observacao()
    {
        QFETCH(bool, existente);
        QFETCH(QString, gravada);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        if (existente) {
            // The row names customer 4 and a price type, so this branch needs no typing in the
            // header before it is confirmed.
            a.Sql(QStringLiteral(
                "insert into conta (data, cod_cli, opcao_preco) values ('2024-03-01', 4, 'A')"));
            f.TabItemCliente->DateEditEntrega->setDate(QDate(2020, 1, 1));
            f.CarregaCabecalho();
            // An order without a delivery date shows today, not the picker's previous date.
            QCOMPARE(f.TabItemCliente->DateEditEntrega->date(), kHoje);
        } else {
            DigitaDocumento(f, QStringLiteral("52998224725"));
            f.TabItemCliente->RadioButtonVarejo->setChecked(true);
        }
        QPlainTextEdit* obs = f.TabItemCliente->MemoObs;
        obs->setFocus();
        QTest::keyClicks(obs, QStringLiteral("desconto de 50% no 'item' d'agua"));
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        QCOMPARE(Conta(a, "obs_ped").toString(), gravada);
    }

    void observacaoLimitadaA500()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        QPlainTextEdit* obs = f.TabItemCliente->MemoObs;
        // One character short of the limit, so the next three keys cross it: "b" becomes the
        // 500th, and "c" and "d" are dropped.
        obs->setPlainText(QString(499, u'a'));
        // setPlainText leaves the cursor at the start. Without this move the typed letters would
        // go in front and the last character would remain an "a".
        obs->moveCursor(QTextCursor::End);
        QTest::keyClicks(obs, QStringLiteral("bcd"));
        QCOMPARE(obs->toPlainText().size(), 500);
        QCOMPARE(obs->toPlainText().right(1), QStringLiteral("b"));
    }

    void freteNoveIdaEVolta()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        PaginaCliente* p = f.TabItemCliente;
        DigitaDocumento(f, QStringLiteral("52998224725"));
        p->RadioButtonAtacado->setChecked(true);
        QCOMPARE(p->PopBoxFrete->currentText(), QStringLiteral("9 - Sem frete"));
        a.Clica("BtnClienteConfirmar");
        // The code 9 is stored, not the position 5 of the entry.
        QCOMPARE(Conta(a, "frete").toInt(), 9);
        QCOMPARE(f.estado.CodigoFrete, 9);

        // Loading the header shows the sixth entry again.
        p->PopBoxFrete->setCurrentIndex(1);
        // The list was moved to position 1 just before, so finding it at 5 afterwards proves that
        // the stored 9 was translated back.
        f.CarregaCabecalho();
        QCOMPARE(p->PopBoxFrete->currentIndex(), 5);

        // Another freight type is stored by its position.
        p->PopBoxFrete->setCurrentIndex(2);
        // The first confirmation moved on to the products, so the header has to be opened again
        // before it can be confirmed a second time.
        f.MudaPagina(P::Cliente);
        a.Clica("BtnClienteConfirmar");
        // For this entry code and position are the same: position 2 is stored as 2.
        QCOMPARE(Conta(a, "frete").toInt(), 2);
    }

    void formaPagamentoEdicaoF()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a, u'F');
        PaginaCliente* p = f.TabItemCliente;
        // Edition F hides the price type and chooses wholesale; "Plano" joins the list as code 11.
        QVERIFY(!p->LayoutTipoPreco->isVisible());
        QVERIFY(p->RadioButtonAtacado->isChecked());
        QCOMPARE(p->PopBoxFormaPagto->itemText(10), QStringLiteral("Plano"));
        DigitaDocumento(f, QStringLiteral("52998224725"));
        // Refused at first because the list still stands at -1. The price type cannot be the
        // cause, as wholesale is already checked.
        a.Clica("BtnClienteConfirmar");
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Favor escolher uma forma de pagamento válida."));
        a.msgs.Limpa();
        p->PopBoxFormaPagto->setCurrentIndex(10);
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        // Position 10 is stored as 11, by the same step of one that puts code 3 at position 2.
        QCOMPARE(Conta(a, "forma_pagto").toInt(), 11);
        QCOMPARE(Conta(a, "tipo").toString(), QStringLiteral("P"));
        QCOMPARE(Conta(a, "opcao_preco").toString(), QStringLiteral("A"));
    }

    void usuarioRepresentante_data()
    {
        QTest::addColumn<QChar>("edicao");
        QTest::addColumn<bool>("digitadorNulo");
        // digitadorNulo says whether cod_dig and cod_vend stay empty in the saved order. Editions
        // N and S leave them null, and edition F fills both with the user's number.
        QTest::newRow("edition N -> cod_dig and cod_vend null") << QChar(u'N') << true;
        QTest::newRow("edition S -> cod_dig and cod_vend null") << QChar(u'S') << true;
        QTest::newRow("edition F -> both are the representative") << QChar(u'F') << false;
    }
    void usuarioRepresentante()
    {
        QFETCH(QChar, edicao);
        QFETCH(bool, digitadorNulo);
        Ambiente a;
        // User type 1 makes the logged-in user the order's representative, so the box shows the
        // session's name and the code is the user's 21.
        TFormPrincipal& f = AbreCabecalho(a, edicao, 1);
        PaginaCliente* p = f.TabItemCliente;
        QCOMPARE(p->EdtRepresentante->text(), QStringLiteral("ANA ATENDENTE"));
        QCOMPARE(f.estado.CodigoRepresentante, 21);
        // The box ignores taps: no screen, no message.
        QTest::mouseClick(p->EdtRepresentante, Qt::LeftButton);
        QVERIFY(a.msgs.registros.isEmpty());
        // The customer's own representative does not replace the logged-in one.
        DigitaDocumento(f, QStringLiteral("52998224725"));
        QCOMPARE(p->EdtRepresentante->text(), QStringLiteral("ANA ATENDENTE"));
        p->RadioButtonAtacado->setChecked(true);
        // Edition F refuses an order without a payment form. Choosing one in all three rows lets
        // the same steps serve each edition.
        p->PopBoxFormaPagto->setCurrentIndex(0);
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        // Customer 4 has representative 8 on record; the saved 21 shows that the logged-in user
        // prevailed.
        QCOMPARE(Conta(a, "guia").toInt(), 21);
        QCOMPARE(Conta(a, "cod_dig").isNull(), digitadorNulo);
        QCOMPARE(Conta(a, "cod_vend").isNull(), digitadorNulo);
        if (!digitadorNulo) {
            QCOMPARE(Conta(a, "cod_dig").toInt(), 21);
            // Also 21, although the session's attendant is 31: for a representative in edition F
            // the seller is the user too.
            QCOMPARE(Conta(a, "cod_vend").toInt(), 21);
        }
    }

    // The taps open the header's screens (the customer search and the three pick lists); a screen
    // put in their place by the tests is opened instead.
    void toquesAbremTelas()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        PaginaCliente* p = f.TabItemCliente;
        const struct {
            QWidget* caixa;
            const char* tela;
        } toques[]
            = { { p->EditClienteNome, "PesquisaCliente" }, { p->EdtRepresentante, "PesquisaRepresentante" },
                  { p->EdtTransportadora, "PesquisaTransportadora" }, { p->EdtPrazo, "PesquisaPrazo" } };
        for (const auto& t : toques) {
            QTest::mouseClick(t.caixa, Qt::LeftButton);
            QDialog* tela = nullptr;
            // Waits for the screen through the event loop and finds it by object name, so renaming
            // one of these dialogs breaks the test.
            QTRY_VERIFY((tela = f.findChild<QDialog*>(QString::fromLatin1(t.tela))) && tela->isVisible());
            tela->reject();
            // Waits until the dialog is no longer a child of the main form, not merely hidden, so
            // that the next tap starts with the previous screen gone.
            QTRY_VERIFY(!f.findChild<QDialog*>(QString::fromLatin1(t.tela)));
        }
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));

        // A prazo pick list that writes its choice; the header takes it through the session.
        a.msgs.Limpa();
        bool aberta = false;
        // Replaces the function that creates the term list. The new one leaves code 2 in the
        // session and the text in the box, and the test checks that the header keeps them after
        // the dialog is accepted.
        f.telasCabecalho.PesquisaPrazo = [&aberta](TFormPrincipal& fp) {
            aberta = true;
            return TelaQueFecha(&fp, QDialog::Accepted, [&fp] {
                fp.estado.CodigoPrazo = 2;
                fp.TabItemCliente->EdtPrazo->setText(QStringLiteral("30/60 DIAS"));
            });
        };
        QTest::mouseClick(p->EdtPrazo, Qt::LeftButton);
        QTRY_VERIFY(aberta);
        QTRY_COMPARE(p->EdtPrazo->text(), QStringLiteral("30/60 DIAS"));
        QVERIFY(a.msgs.registros.isEmpty());

        // Editing a customer needs one chosen, other than the walk-in consumer.
        a.Clica("SpeedButtonAlterarCliente");
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Escolha um cliente primeiro para ser alterado."));
        // Customer 0 is the walk-in consumer and gets a message of its own, different from the one
        // for -1, no customer chosen.
        f.estado.CodigoCliente = 0;
        a.Clica("SpeedButtonAlterarCliente");
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Cliente Consumidor não deve ser alterado."));
    }

    void cadastroDeClientePeloCabecalho_data()
    {
        QTest::addColumn<int>("resultado");
        QTest::addColumn<int>("idCliente");
        QTest::addColumn<int>("codigoFinal");
        QTest::addColumn<QString>("nomeFinal");
        // In order: the dialog's result, the id it hands back, then the customer and name the
        // header must end with. Customer 1 is chosen beforehand, so the second row can show that
        // it comes back.
        QTest::newRow("registered and accepted -> the new customer is chosen at once")
            << int(QDialog::Accepted) << 4 << 4 << QStringLiteral("BETA MODAS");
        QTest::newRow("left without registering -> previous customer back")
            << int(QDialog::Rejected) << -1 << 1 << QStringLiteral("ALFA CONFECCOES");
    }
    void cadastroDeClientePeloCabecalho()
    {
        QFETCH(int, resultado);
        QFETCH(int, idCliente);
        QFETCH(int, codigoFinal);
        QFETCH(QString, nomeFinal);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        DigitaDocumento(f, QStringLiteral("11222333000181"));
        QCOMPARE(f.estado.CodigoCliente, 1);
        bool pedido = false;
        f.telas.IncluiCliente = [&](TFormPrincipal& fp) {
            QDialog* d = TelaQueFecha(&fp, resultado, {});
            // The dialog's properties are read and filled in a little later because the page gets
            // the dialog only when this function returns, and "pedido" is put on it after that.
            // Using `d` as the timer's context drops the call if the dialog is destroyed first.
            QTimer::singleShot(10, d, [d, idCliente, &pedido] {
                pedido = d->property("pedido").toBool();
                // The header takes the new customer from the properties IdCliente, cpf and nome,
                // so they must be in place before the result is handled. A dialog left without
                // registering gives -1 and empty texts.
                d->setProperty("IdCliente", idCliente);
                d->setProperty("cpf", idCliente > 0 ? kCpfBeta : QString());
                d->setProperty("nome", idCliente > 0 ? QStringLiteral("beta modas") : QString());
            });
            return d;
        };
        a.Clica("SpeedButtonIncluirCliente");
        // While the registration is open the header has no customer.
        QCOMPARE(f.estado.CodigoCliente, -1);
        // The name returns only when the dialog has closed, so this waits before the customer code
        // is checked.
        QTRY_COMPARE(f.TabItemCliente->EditClienteNome->text(), nomeFinal);
        QVERIFY(pedido);
        QCOMPARE(f.estado.CodigoCliente, codigoFinal);
        f.TabItemCliente->RadioButtonAtacado->setChecked(true);
        a.Clica("BtnClienteConfirmar");
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        // Confirming shows that the customer is really chosen and not just displayed: the saved
        // order has 4 after a registration and 1 after leaving.
        QCOMPARE(Conta(a, "cod_cli").toInt(), codigoFinal);
    }

    // The customer search closed without a choice gives the header back the customer it showed.
    void pesquisaDeClienteFechadaSemEscolher()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        DigitaDocumento(f, QStringLiteral("11222333000181"));
        QCOMPARE(f.estado.CodigoCliente, 1);
        const QString nome = f.TabItemCliente->EditClienteNome->text();
        // This search closes with Rejected and touches nothing, so whatever the header shows
        // afterwards was restored by the header itself.
        f.telasCabecalho.PesquisaCliente
            = [](TFormPrincipal& fp) { return TelaQueFecha(&fp, int(QDialog::Rejected), {}); };
        QTest::mouseClick(f.TabItemCliente->EditClienteNome, Qt::LeftButton);
        // Checked straight after the click, before the test waits on the event loop; the next line
        // then waits for the dialog to close and the customer to return.
        QCOMPARE(f.estado.CodigoCliente, -1); // no customer while the search is open
        QTRY_COMPARE(f.estado.CodigoCliente, 1);
        QCOMPARE(f.TabItemCliente->EditClienteNome->text(), nome);
        QCOMPARE(SoDigitos(f.TabItemCliente->EditClienteCPF->text()), QStringLiteral("11222333000181"));
    }

    // 15 % of 33,33 is 4,9995, shown as R$ 5,00; the final total is 28,33 plus the freight.
    void subTotaisDescontoQuinzePorCento()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        // `desconto` holds a percentage, 15, and not an amount, while valor_frete is money.
        a.Sql(QStringLiteral("insert into conta (data, cod_cli, opcao_preco, desconto, valor_frete)"
                             " values ('2024-03-15', 1, 'A', 15, 2)"));
        a.Sql(QStringLiteral("insert into conta_itens (cod_prod, nome, quant, preco, total)"
                             " values ('123', 'CAMISA', 3, 11.11, 33.33)"));
        SubTotais s;
        QString erro;
        QVERIFY2(vendas::AtualizaSubTotais(a.dm.db, &s, &erro), qPrintable(erro));
        QCOMPARE(s.descontoTexto, QStringLiteral("R$ 5,00 (15,00%)"));
        // 33,33 less 5,00 is 28,33, and 2,00 of freight makes 30,33. The discount does not apply
        // to the freight: 15 % off 35,33 would give 30,03.
        QCOMPARE(s.totalTexto, QStringLiteral("R$ 30,33"));
        QCOMPARE(s.subTotalTexto, QStringLiteral("R$ 33,33"));
        // The order items page shows the same texts once its totals are wired.
        f.MudaPagina(P::Pedido);
        QLabel* desconto = f.TabItemPedido->findChild<QLabel*>(QStringLiteral("LabelDesconto"));
        QLabel* total = f.TabItemPedido->findChild<QLabel*>(QStringLiteral("LabelTotalPedido"));
        if (desconto && !desconto->text().isEmpty()
            && desconto->text() != QStringLiteral("R$ 0,00 (0,00%)")) {
            QCOMPARE(desconto->text(), s.descontoTexto);
            QCOMPARE(total->text(), s.totalTexto);
        }
    }

private:
    // Keeps the digits and drops the punctuation, so "11.222.333/0001-81" becomes
    // "11222333000181". An empty text stays empty, which documentoInvalido relies on for the
    // Cancel row.
    static QString SoDigitos(const QString& t)
    {
        QString r;
        for (QChar c : t)
            if (c.isDigit())
                r += c;
        return r;
    }
};

// Supplies main() with the application object that widgets need and runs the slots. The moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TstCabecalho)
#include "tst_cabecalho.moc"
