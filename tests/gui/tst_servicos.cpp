// Shared screen services: messages, busy overlay, sliding sheet, list rows, Enter as Tab, the
// on-screen keyboard rules and the small widgets that keep screens fit for a phone.

#include "app/uTeclado.h"
#include "pages/ui/PaginaCliente.h"
#include "support/Ambiente.h"
#include "ui/Loading.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/utFormmodal.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

using namespace vendas;
using namespace vendas::teste;

namespace {

// The counters live outside the sheet because the test still reads them after the sheet has been
// destroyed.
struct Contagem {
    int mostrou = 0, fechou = 0, destruiu = 0;
};

// A minimal sheet that records when it is shown, closed and destroyed, and can be told to fail
// while closing.
class FolhaTeste : public FolhaModal {
public:
    // The counter is borrowed, not owned, and the destructor writes to it, so it must outlive the
    // sheet.
    FolhaTeste(Contagem* c, bool falhaAoFechar)
        : c_(c)
        , falha_(falhaAoFechar)
    {
        setObjectName(QStringLiteral("FolhaTeste"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QPushButton(QStringLiteral("Fechar"), this));
    }
    ~FolhaTeste() override { ++c_->destruiu; }
    void FormShow() override
    {
        ++c_->mostrou;
        // Data is loaded before the controls move into the panel.
        carregouForaDoPainel = parentWidget() == nullptr;
    }
    // The call is counted before the exception is thrown, so a failing close is still seen as one
    // close.
    void FormClose() override
    {
        ++c_->fechou;
        if (falha_)
            throw std::runtime_error("falha ao fechar");
    }
    // It starts as false and changes only in FormShow, so a sheet that was never shown cannot pass
    // for one loaded outside the panel.
    bool carregouForaDoPainel = false;

private:
    Contagem* c_;
    bool falha_;
};

} // namespace

class TstServicos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the application's style is in place before
    // any widget is built and measured.
    void initTestCase() { Estilo::Aplica(*qApp); }

    void roteiroRespondeEmOrdemERegistra()
    {
        MensagensRoteiro m;
        // Creating the script is enough to make it the current message service; nothing has to be
        // registered by hand.
        QCOMPARE(&Mensagens(), static_cast<MensagemServico*>(&m));
        m.Responde(Resposta::Ok);
        m.Responde(Resposta::Nao);
        // A plain message takes no answer from the queue. The Ok therefore still goes to p1 and
        // the Nao to p2.
        Mensagens().Mensagem(QStringLiteral("aviso"));
        QVERIFY(Mensagens().OkCancelar(QStringLiteral("p1")));
        QVERIFY(!Mensagens().SimNao(QStringLiteral("p2")));
        QCOMPARE(m.semResposta, 0);
        // No answer queued: the cautious one, and the test can see it happened.
        QCOMPARE(Mensagens().SimNaoCancelar(QStringLiteral("p3")), Resposta::Cancelar);
        QCOMPARE(m.semResposta, 1);
        QCOMPARE(m.Textos(), (QStringList { "aviso", "p1", "p2", "p3" }));
    }

    void roteiroSaiDeCenaAoAcabar()
    {
        MensagemServico* antes = &Mensagens();
        {
            // The script replaces the current service for the length of this block, and its end
            // must bring back the very same object as before.
            MensagensRoteiro m;
            QVERIFY(&Mensagens() != antes);
        }
        QCOMPARE(&Mensagens(), antes);
    }

    void dialogoDevolveOBotaoTocado_data()
    {
        QTest::addColumn<int>("botoes");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("resposta");
        QTest::newRow("OK/Cancel, OK tapped -> Ok")
            << int(Botoes::OkCancelar) << "BtnOk" << int(Resposta::Ok);
        QTest::newRow("OK/Cancel, Cancel tapped -> Cancelar")
            << int(Botoes::OkCancelar) << "BtnCancelar" << int(Resposta::Cancelar);
        QTest::newRow("Yes/No, No tapped -> Nao") << int(Botoes::SimNao) << "BtnNao" << int(Resposta::Nao);
        QTest::newRow("Yes/No/Cancel, Yes tapped -> Sim")
            << int(Botoes::SimNaoCancelar) << "BtnSim" << int(Resposta::Sim);
    }

    void dialogoDevolveOBotaoTocado()
    {
        QFETCH(int, botoes);
        QFETCH(QString, botao);
        QFETCH(int, resposta);
        MensagensDialogo d;
        QString texto;
        // Pergunta does not return until the dialog is answered, so the tap is scheduled before
        // the call and runs inside the dialog's own event loop.
        QTimer::singleShot(50, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            // The text is copied before the tap, because the dialog may no longer exist once the
            // question has been answered.
            texto = dlg->findChild<QLabel*>(QStringLiteral("LabelMensagem"))->text();
            QTest::mouseClick(dlg->findChild<QPushButton*>(botao), Qt::LeftButton);
        });
        QCOMPARE(int(d.Pergunta(QStringLiteral("Deseja fechar a aplicação?"), Botoes(botoes))), resposta);
        QCOMPARE(texto, QStringLiteral("Deseja fechar a aplicação?"));
    }

    void umaSobreposicaoPorVez()
    {
        QWidget tela;
        tela.resize(420, 800);
        tela.show();
        TLoading::Show(&tela, QStringLiteral("Carregando..."));
        // A QPointer turns null when its widget is deleted, so it can tell a destroyed overlay
        // from one that is merely hidden.
        QPointer<QWidget> primeira = TLoading::Atual();
        TLoading::Show(&tela, QStringLiteral("Enviando..."));
        // The first overlay must be gone as soon as the second Show returns, without waiting for
        // the event loop.
        QVERIFY(primeira.isNull());
        QCOMPARE(tela.findChildren<SobreposicaoCarregando*>().size(), 1);
        QCOMPARE(TLoading::Atual()->geometry(), tela.rect());
        // The overlay has to follow the screen when it changes size; otherwise part of the screen
        // would stay uncovered and could be tapped.
        tela.resize(400, 700);
        QCOMPARE(TLoading::Atual()->geometry(), tela.rect());
        TLoading::Hide();
        QVERIFY(!TLoading::Atual());
        QVERIFY(tela.findChildren<SobreposicaoCarregando*>().isEmpty());
        TLoading::Hide(); // nothing shown: nothing happens
    }

    void sobreposicaoSomeComATela()
    {
        // The screen is on the heap so that it can be deleted while the overlay is still showing.
        // The current overlay must then read as none, and the later Hide must have nothing to
        // touch.
        auto* tela = new QWidget;
        TLoading::Show(tela, QStringLiteral("x"));
        delete tela;
        QVERIFY(!TLoading::Atual());
        TLoading::Hide();
    }

    void folhaDeslizaEFecha_data()
    {
        QTest::addColumn<bool>("falhaAoFechar");
        QTest::newRow("close handler runs -> sheet destroyed") << false;
        QTest::newRow("close handler fails -> sheet destroyed all the same") << true;
    }

    void folhaDeslizaEFecha()
    {
        QFETCH(bool, falhaAoFechar);
        QWidget host;
        host.resize(420, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        Contagem c;
        FolhaTeste* folha = nullptr;
        Tformmodal* m = Tformmodal::GetInstance();
        QCOMPARE(Tformmodal::GetInstance(), m);
        m->FFormDestino = &host;
        // The sheet is made by this function when the modal asks for it, and the test keeps only a
        // plain pointer. That pointer must not be used after Hide, when the sheet is destroyed.
        m->FFormModalCom = [&] { return folha = new FolhaTeste(&c, falhaAoFechar); };
        QVERIFY(m->PrepararForm());
        // The spy is connected before Show so that the signal cannot be missed.
        QSignalSpy mostrado(m, &Tformmodal::mostrado);
        m->Show();
        // FormShow has already run when Show returns. The sheet had no parent at that moment and
        // is moved into the panel afterwards, as the next two checks confirm.
        QCOMPARE(c.mostrou, 1);
        QVERIFY(folha->carregouForaDoPainel);
        QCOMPARE(folha->parentWidget(), m->Painel());
        QVERIFY(m->Fundo()->isVisible());
        QVERIFY(m->Painel()->y() < 0); // starts above the top edge
        QVERIFY(mostrado.wait(2000));
        // At the end of the slide the panel is centred vertically. Across, it keeps 10 pixels on
        // each side: 420 - 20 = 400 wide.
        QCOMPARE(m->Painel()->y(), (host.height() - m->Painel()->height()) / 2);
        QCOMPARE(m->Painel()->x(), 10);
        QCOMPARE(m->Painel()->width(), host.width() - 20);
        QVERIFY(m->Painel()->height() >= Tformmodal::AlturaPainel);

        QSignalSpy fechado(m, &Tformmodal::fechado);
        m->Hide();
        // Hide only starts the slide out; the close handler runs when it ends, so the sheet is
        // still intact while it moves.
        QCOMPARE(c.fechou, 0); // only after the slide
        QVERIFY(fechado.wait(2000));
        QCOMPARE(c.fechou, 1);
        // The sheet is destroyed exactly once in both rows, so an exception from the close handler
        // must neither leak it nor keep the modal open.
        QCOMPARE(c.destruiu, 1);
        QVERIFY(!m->Aberto());
        QVERIFY(!m->Fundo());
        // The panel itself may go a little later, through the event loop, so this check is retried
        // instead of made once.
        QTRY_VERIFY(host.findChildren<QFrame*>(QStringLiteral("PainelModal")).isEmpty());
    }

    void linhaDeDetalhes_data()
    {
        QTest::addColumn<QString>("aparencia");
        QTest::addColumn<bool>("emiteBotao");
        QTest::addColumn<int>("marcaFinal");
        QTest::newRow("MultiDetailItem: tap on the accessory -> no glyph signal")
            << "MultiDetailItem" << false << int(Qt::Unchecked);
        QTest::newRow("MultiDetailItemDelete: glyph tap -> signal")
            << "MultiDetailItemDelete" << true << int(Qt::Unchecked);
        QTest::newRow("MultiDetailItemShowCheck: glyph tap -> checked and signal")
            << "MultiDetailItemShowCheck" << true << int(Qt::Checked);
    }

    void linhaDeDetalhes()
    {
        QFETCH(QString, aparencia);
        QFETCH(bool, emiteBotao);
        QFETCH(int, marcaFinal);
        // An unknown appearance name gives a null pointer and not some default delegate.
        QVERIFY(!TMultiDetailItemAppearance::Cria(QStringLiteral("Outro")));
        QListView lista;
        lista.resize(400, 400);
        QStandardItemModel modelo;
        auto* item = new QStandardItem(QStringLiteral("123-CAMISETA"));
        item->setData(QStringLiteral("Azul"), TMultiDetailItemAppearance::Detail1);
        item->setData(QStringLiteral("P M G"), TMultiDetailItemAppearance::Detail2);
        item->setData(QStringLiteral("R$ 25,50"), TMultiDetailItemAppearance::Detail3);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
        // The item is not user-checkable, so the view will not toggle it on its own; a changed
        // mark must come from the delegate.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        modelo.appendRow(item);
        lista.setModel(&modelo);
        auto* d = TMultiDetailItemAppearance::Cria(aparencia, &lista);
        QVERIFY(d);
        lista.setItemDelegate(d);
        lista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lista));
        const QRect linha = lista.visualRect(modelo.index(0, 0));
        QVERIFY(linha.height() >= TMultiDetailItemAppearance::AlturaLinha);
        QSignalSpy botao(d, &TMultiDetailItemAppearance::BotaoClicado);
        // All three rows are tapped at the same place, the middle of the accessory, so any
        // difference in the result comes from the appearance alone.
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, d->RetanguloBotao(linha).center());
        QCOMPARE(botao.count(), emiteBotao ? 1 : 0);
        QCOMPARE(modelo.item(0)->data(Qt::CheckStateRole).toInt(), marcaFinal);
    }

    void enterPassaParaOProximoCampo()
    {
        QWidget w;
        auto* l = new QVBoxLayout(&w);
        // The field made with the last argument set to true turns what is typed into capitals.
        QLineEdit* a = CriaEdit(QStringLiteral("A"), QString(), &w, true);
        QLineEdit* b = CriaEdit(QStringLiteral("B"), QString(), &w);
        l->addWidget(a);
        l->addWidget(b);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        a->setFocus();
        QTest::keyClicks(a, QStringLiteral("ab"));
        // The letter is sent as text with no known key code, so the change to Ç has to work on the
        // text and cannot depend on the key.
        QTest::sendKeyEvent(QTest::Click, a, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
        QCOMPARE(a->text(), QStringLiteral("ABÇ"));
        QTest::keyClick(a, Qt::Key_Return);
        // Return moves the focus to the next field and leaves the text of the first one as it was.
        QVERIFY(b->hasFocus());
        QCOMPARE(a->text(), QStringLiteral("ABÇ"));
    }

    void alturaDoTeclado_data()
    {
        QTest::addColumn<int>("relatada");
        QTest::addColumn<int>("tela");
        QTest::addColumn<int>("esperada");
        // A reported height under a fifth of the screen is replaced by an estimate: half the
        // screen when it is less than 500 high, 0.44 of it from 500 on. Here 48 of 480 is 10%, so
        // 240 is used.
        QTest::newRow("10% of 480 -> half the screen, 240") << 48 << 480 << 240;
        QTest::newRow("10% of 800 -> 0.44 of the screen, 352") << 80 << 800 << 352;
        // 499 and 500 sit on either side of the limit. Half of 499 is cut to 249, while 0.44 of
        // 500 gives 220.
        QTest::newRow("0 on 499 -> half, 249") << 0 << 499 << 249;
        QTest::newRow("0 on 500 -> 0.44, 220") << 0 << 500 << 220;
        // Exactly 20% already counts as a real report: 160 of 800 is kept.
        QTest::newRow("exactly 20% of 800 -> kept, 160") << 160 << 800 << 160;
        QTest::newRow("300 of 800 -> kept") << 300 << 800 << 300;
    }

    void alturaDoTeclado()
    {
        QFETCH(int, relatada);
        QFETCH(int, tela);
        QFETCH(int, esperada);
        QCOMPARE(Teclado::AlturaEfetiva(relatada, tela), esperada);
    }

    void rolagemSobreOTeclado_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("esperada");
        QTest::newRow("control above the keyboard -> no scroll") << 400 << 0;
        // 800 - 352 = 448 is the top of the keyboard. A control that ends exactly there is still
        // fully visible.
        QTest::newRow("control bottom at the keyboard top -> no scroll") << 448 << 0;
        // The control's bottom lies 600 - 448 = 152 below the keyboard's top, and 10 more are
        // added as a gap, giving 162.
        QTest::newRow("control behind the keyboard -> 10 past it") << 600 << 162;
    }

    void rolagemSobreOTeclado()
    {
        QFETCH(int, base);
        QFETCH(int, esperada);
        QCOMPARE(Teclado::Rolagem(base, 800, 352), esperada);
        // With a bottom of 800 against a keyboard top of 448, the content grows by the 352
        // covered: 800 + 352 = 1152. A bottom of 300 is above the keyboard, so the height stays at
        // 800.
        QCOMPARE(Teclado::AlturaConteudo(800, 800, 448), 1152);
        QCOMPARE(Teclado::AlturaConteudo(800, 300, 448), 800);
    }

    void tecladoLevaOCampoParaCima()
    {
        Ambiente a;
        a.Inicia();
        TFormPrincipal& f = a.F();
        f.MudaPagina(TFormPrincipal::Cliente);
        auto* obs = a.Filho<QPlainTextEdit>("MemoObs");
        // The field is first scrolled into view and given the focus, and the events are processed,
        // so the keyboard handler finds it settled.
        f.TabItemCliente->VertScrollBoxCliente->ensureWidgetVisible(obs);
        obs->setFocus();
        QApplication::processEvents();
        // The reported keyboard is only 80 high, so the form is expected to use the estimated
        // height, as the next check states.
        f.TecladoMostrado(QRect(0, f.height() - 80, f.width(), 80));
        QCOMPARE(f.altura_teclado, Teclado::AlturaEfetiva(80, f.height()));
        QVERIFY(f.Teclado_aberto);
        QVERIFY(f.FNeedOffset);
        QVERIFY(f.VertScrollBox1->verticalScrollBar()->value() > 0);
        f.TecladoEscondido();
        QVERIFY(!f.Teclado_aberto);
        QVERIFY(!f.FNeedOffset);
        // Hiding the keyboard must also undo the scroll, or the page would stay shifted with
        // nothing covering it.
        QCOMPARE(f.VertScrollBox1->verticalScrollBar()->value(), 0);
    }

    void marcadorAtendeNaLinhaToda_data()
    {
        QTest::addColumn<bool>("radio");
        QTest::newRow("radio button, tap at the row's corner -> checked") << true;
        QTest::newRow("check box, tap at the row's corner -> checked") << false;
    }

    // The marker stays small; a tap anywhere on the 44 px row, even far from the marker and the
    // text, checks it.
    void marcadorAtendeNaLinhaToda()
    {
        QFETCH(bool, radio);
        QWidget tela;
        auto* l = new QVBoxLayout(&tela);
        // The two branches have unrelated types, so one is cast to the common base to give the
        // conditional a single type.
        QAbstractButton* b = radio ? static_cast<QAbstractButton*>(new TRadio(QStringLiteral("Atacado")))
                                   : new TCaixaMarcar(QStringLiteral("Recebimento"));
        l->addWidget(b);
        tela.resize(300, 100);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QVERIFY(b->height() >= Estilo::kAlvoToque);
        // The tap lands 2 pixels from the right edge and 1 below the top, well away from the
        // marker and the text, so it passes only if the whole row reacts.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 2, 1));
        QVERIFY(b->isChecked());
    }

    // A name too long for its heading ends in an ellipsis; the label keeps the whole text and
    // does not make the screen wider.
    void rotuloElididoNaoAlargaATela()
    {
        const QString nome = QStringLiteral("ALFA CONFECCOES E COMERCIO DE ROUPAS LTDA");
        QWidget tela;
        auto* l = new QVBoxLayout(&tela);
        auto* r = new TRotuloElidido;
        r->setText(nome);
        l->addWidget(r);
        // The label must ask for little width even with a long name, as a layout cannot make a
        // window narrower than the minimum hints of its widgets.
        QVERIFY(r->minimumSizeHint().width() < 60);
        tela.resize(160, 60);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        QCOMPARE(tela.width(), 160);
        QCOMPARE(r->text(), nome);
        QVERIFY(r->TextoVisivel().endsWith(QChar(0x2026)));
        // Without the final ellipsis the visible text must be the beginning of the name, so
        // nothing is cut from the middle or the start.
        QVERIFY(nome.startsWith(r->TextoVisivel().chopped(1)));
        tela.resize(700, 60);
        // The new width has to reach the label before its visible text is read again, this time
        // without any ellipsis.
        QApplication::processEvents();
        QCOMPARE(r->TextoVisivel(), nome);
    }

    // A wrapped caption never leaves "R$" at the end of a line and its amount on the next.
    void rotuloQuebraMantemOValorJunto()
    {
        TRotuloQuebra r;
        r.setText(QStringLiteral("CAMISA POLO PIQUET - R$ 39,90"));
        QCOMPARE(r.text(), QStringLiteral("CAMISA POLO PIQUET - R$ 39,90")); // the text itself is kept
        // The widths below are measured in the label's own font, so the test does not depend on
        // which font is installed.
        const QFontMetrics fm = r.fontMetrics();
        // "R$ 39,90" is one unit: the narrowest the caption goes is that wide.
        QVERIFY(r.minimumSizeHint().width() >= fm.horizontalAdvance(QStringLiteral("R$ 39,90")));
        // At a width that holds "CAMISA POLO PIQUET - R$" but not the amount, the second line
        // of what the label lays out starts with "R$".
        QCOMPARE(r.TextoExibido(), QStringLiteral("CAMISA POLO PIQUET - R$\u00A039,90"));
        // The 2 extra pixels make sure that "R$" itself would fit on the first line. If it still
        // moves to the second, the cause is the no-break space and not a lack of room.
        const int largura = fm.horizontalAdvance(QStringLiteral("CAMISA POLO PIQUET - R$")) + 2;
        // The text is laid out here by hand, with the label's font and word wrapping, because a
        // label does not reveal where its lines break.
        QTextLayout layout(r.TextoExibido(), r.font());
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opcao);
        layout.beginLayout();
        QStringList linhas;
        // createLine returns an invalid line once all the text has been placed, which ends the
        // loop. Each line needs its width set before its start and length mean anything.
        for (QTextLine linha = layout.createLine(); linha.isValid(); linha = layout.createLine()) {
            linha.setLineWidth(largura);
            linhas << r.TextoExibido().mid(linha.textStart(), linha.textLength()).trimmed();
        }
        layout.endLayout();
        QCOMPARE(linhas.size(), 2);
        QVERIFY2(linhas.at(1).startsWith(QStringLiteral("R$")), qPrintable(linhas.join(QLatin1Char('|'))));
        // Ten times the width holds the caption on one line, so the label must report less height
        // there than at the narrow width.
        QVERIFY(r.heightForWidth(largura) > r.heightForWidth(10 * largura)); // two lines, then one
    }
};

// As in any test program with its class in the .cpp file, the generated moc code is included after
// the class, and this macro provides `main`.
QTEST_MAIN(TstServicos)
#include "tst_servicos.moc"
