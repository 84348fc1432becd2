// Screens that fit the phone in the hand: the layout check over every screen at the phone,
// default and desktop sizes, the check itself on a screen built to break each rule, and the
// layout rules that the check cannot see (the header form's room, the end of the order items
// bar, readable widths on a desktop, contrast, the look of messages).

#include "FixturePedido.h"
#include "order/ui/UDesconto_Frete.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaLogin.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaPedido.h"
#include "support/TelasApp.h"
#include "support/VerificaLayout.h"
#include "ui/Loading.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Relative luminance and contrast ratio as the accessibility guidelines define them.
double Luminancia(const QColor& c)
{
    auto canal = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * canal(c.red()) + 0.7152 * canal(c.green()) + 0.0722 * canal(c.blue());
}

double Contraste(const QColor& a, const QColor& b)
{
    double x = Luminancia(a), y = Luminancia(b);
    if (x < y)
        std::swap(x, y);
    return (x + 0.05) / (y + 0.05);
}

// The strongest contrast in `area` of `img` against the colour at `fundo`: for a text, its
// darkest pixel (antialiasing only lightens the edges).
double ContrasteMaximo(const QImage& img, const QRect& area, const QPoint& fundo)
{
    const QColor f = img.pixelColor(fundo);
    double maior = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            maior = std::max(maior, Contraste(img.pixelColor(x, y), f));
    return maior;
}

TFormPrincipal& IniciaNoTamanho(Ambiente& a, const QSize& tamanho)
{
    TFormPrincipal& f = a.Inicia();
    f.resize(tamanho);
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    return f;
}

// A control's rectangle in the coordinates of `outro`.
QRect Em(const QWidget* w, const QWidget* outro)
{
    return QRect(
        w->mapTo(outro->window(), QPoint(0, 0)) - outro->mapTo(outro->window(), QPoint(0, 0)), w->size());
}

// Centred in the window; a vertical scroll bar beside a form moves its centre by half its width.
bool Centrado(const QWidget* w, const QWidget* janela)
{
    const QRect r = Em(w, janela);
    const bool ok = std::abs(r.center().x() - janela->rect().center().x()) <= 4;
    if (!ok)
        qWarning("%s fora do centro: %d..%d numa janela de %d", qPrintable(w->objectName()), r.left(),
            r.right(), janela->width());
    return ok;
}

// The app's rows, each given the height of a one-line row whatever its texts need.
class LinhaDeAlturaFixa : public TMultiDetailItemAppearance {
public:
    explicit LinhaDeAlturaFixa(QObject* pai)
        : TMultiDetailItemAppearance(Modo::Normal, pai)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(0, AlturaLinha);
    }
};

} // namespace

class TstLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    void todasAsTelas()
    {
        QStringList problemas;
        int telas = 0;
        PercorreTelas(TamanhosDeTela(), [&](const TelaVisitada& t) {
            ++telas;
            QStringList daTela = ProblemasDeLayout(*t.tela);
            // The screen (or the dialog over it) must also keep to the size it was given.
            if (const QString p = ProblemaDeTamanho(*t.janela, t.tamanho); !p.isEmpty())
                daTela.prepend(p);
            if (t.tela != t.janela)
                if (const QString p = ProblemaDeTamanho(*t.tela, t.tamanho); !p.isEmpty())
                    daTela.prepend(p);
            for (const QString& p : daTela)
                problemas << QStringLiteral("%1 %2x%3 %4")
                                 .arg(t.nome)
                                 .arg(t.tamanho.width())
                                 .arg(t.tamanho.height())
                                 .arg(p);
        });
        QVERIFY(telas >= 31 * TamanhosDeTela().size());
        for (const QString& p : problemas)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problemas.isEmpty(),
            qPrintable(QStringLiteral("%1 problema(s) de layout, listados acima").arg(problemas.size())));
    }

    // The check on a screen where each control breaks one rule (and a few are right as they are).
    void verificacaoApontaCadaControle()
    {
        QWidget tela;
        auto poe = [&](QWidget* w, const char* nome, const QRect& r) {
            w->setParent(&tela);
            w->setObjectName(QString::fromLatin1(nome));
            w->setGeometry(r);
            return w;
        };
        poe(new QLabel(QStringLiteral("Linha 1\nLinha 2")), "RotuloEspremido", QRect(10, 10, 200, 14));
        poe(new QLabel(QStringLiteral("TEXTO BEM COMPRIDO QUE NÃO CABE")), "RotuloLargo",
            QRect(10, 40, 60, 24));
        poe(new QPushButton(QStringLiteral("Confirmar pedido")), "BotaoEstreito", QRect(10, 70, 60, 48));
        poe(new QToolButton, "BotaoMiudo", QRect(80, 70, 24, 24));
        poe(new QRadioButton(QStringLiteral("Atacado")), "RadioPequeno", QRect(120, 70, 150, 48));
        poe(new QPushButton(QStringLiteral("OK")), "BotaoForaDaTela", QRect(300, 130, 100, 48));
        auto* lista = new QComboBox;
        lista->addItem(QStringLiteral("MASTERCARD CREDITO PARCELADO"));
        poe(lista, "ListaEstreita", QRect(200, 190, 120, 44));
        poe(new QPushButton(QStringLiteral("OK")), "BotaoBom", QRect(10, 130, 120, 48));
        poe(new TRadio(QStringLiteral("Varejo")), "RadioBom", QRect(140, 130, 120, 48));
        auto* elidido = new TRotuloElidido;
        elidido->setText(QStringLiteral("ALFA CONFECCOES E COMERCIO DE ROUPAS LTDA"));
        poe(elidido, "NomeElidido", QRect(10, 190, 80, 24));
        poe(new QLabel(QStringLiteral("MUITO COMPRIDO PARA CABER")), "RotuloEscondido", QRect(10, 220, 20, 5))
            ->hide();
        // A button below the fold of a scroll box can be scrolled to: not cut.
        auto* caixa = new QScrollArea;
        poe(caixa, "CaixaRolavel", QRect(10, 250, 300, 100));
        auto* conteudo = new QWidget;
        conteudo->resize(280, 400);
        auto* fundo = new QPushButton(QStringLiteral("Salvar"), conteudo);
        fundo->setObjectName(QStringLiteral("BotaoNoFimDaCaixa"));
        fundo->setGeometry(10, 340, 120, 48);
        caixa->setWidget(conteudo);
        // A caption under an icon that fits the button's width but not the room inside its padding.
        auto* barra = new QToolButton;
        barra->setText(QStringLiteral("Compartilhar"));
        barra->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        barra->setStyleSheet(QStringLiteral("padding: 10px;"));
        poe(barra, "BotaoDeBarraEstreito",
            QRect(10, 850, barra->fontMetrics().horizontalAdvance(barra->text()) + 4, 72));
        // A bar of buttons that does not scroll up and down, shorter than its buttons.
        auto* baixa = new QScrollArea;
        baixa->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        poe(baixa, "BarraBaixa", QRect(10, 360, 300, 50));
        auto* fileira = new QWidget;
        fileira->resize(300, 80);
        auto* cortado = new QPushButton(QStringLiteral("Sair"), fileira);
        cortado->setObjectName(QStringLiteral("BotaoAbaixoDaBarra"));
        cortado->setGeometry(10, 20, 100, 48);
        baixa->setWidget(fileira);
        // A scroll box that does not follow a drag.
        auto* parada = new QScrollArea;
        // Kinetic scrolling reaches every scroll box as it is shown: this one is marked as having
        // had it, and goes without.
        parada->viewport()->setProperty("rolagemCinetica", true);
        poe(parada, "CaixaSemArrasto", QRect(10, 420, 300, 40));
        // Lists: one-line rows that do not wrap a long name, the app's rows (which wrap), and the
        // app's rows forced to the height of a short one.
        const QString longo = QStringLiteral("123-CAMISETA BASICA GOLA CARECA MANGA CURTA ALGODAO PENTEADO");
        auto* curta = new QListWidget;
        curta->addItem(longo);
        poe(curta, "ListaQueCorta", QRect(10, 470, 200, 50));
        QStandardItemModel modelo;
        modelo.appendRow(new QStandardItem(QStringLiteral("800-GRAVATA")));
        auto* longa = new QStandardItem(longo);
        longa->setData(QStringLiteral("ENTREGAR NA LOJA DO CENTRO"), TMultiDetailItemAppearance::Detail1);
        longa->setData(QStringLiteral("AZUL ROYAL M"), TMultiDetailItemAppearance::Detail2);
        longa->setData(QStringLiteral("R$ 25,50 x 2,5 = R$ 63,75"), TMultiDetailItemAppearance::Detail3);
        modelo.appendRow(longa);
        auto* quebra = new QListView;
        quebra->setModel(&modelo);
        quebra->setItemDelegate(
            new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, quebra));
        poe(quebra, "ListaQueQuebra", QRect(10, 530, 340, 150));
        auto* apertada = new QListView;
        apertada->setModel(&modelo);
        apertada->setItemDelegate(new LinhaDeAlturaFixa(apertada));
        poe(apertada, "ListaApertada", QRect(10, 690, 340, 150));
        tela.resize(360, 940);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));

        const QStringList p = ProblemasDeLayout(tela);
        auto tem = [&p](const QString& inicio) {
            return std::any_of(p.cbegin(), p.cend(), [&](const QString& l) { return l.startsWith(inicio); });
        };
        const char* esperados[] = { "RotuloEspremido: Altura", "RotuloLargo: Texto", "BotaoEstreito: Texto",
            "BotaoMiudo: Toque", "RadioPequeno: Toque", "BotaoForaDaTela: Cortado", "ListaEstreita: Texto",
            "BotaoDeBarraEstreito: Texto", "BotaoAbaixoDaBarra: Cortado", "CaixaSemArrasto: Rolagem",
            "ListaQueCorta: Linha", "ListaApertada: Linha: linha 1" };
        for (const char* e : esperados)
            QVERIFY2(tem(QString::fromLatin1(e)),
                qPrintable(e + QStringLiteral(" em:\n") + p.join(QLatin1Char('\n'))));
        for (const char* bom : { "BotaoBom", "RadioBom", "NomeElidido", "RotuloEscondido",
                 "BotaoNoFimDaCaixa", "CaixaRolavel", "ListaQueQuebra", "ListaApertada: Linha: linha 0" })
            QVERIFY2(!tem(QString::fromLatin1(bom)), qPrintable(p.join(QLatin1Char('\n'))));

        // An exception lifts its own rule for its own control, nothing else.
        const QStringList comExcecao = ProblemasDeLayout(
            tela, { { QStringLiteral("RotuloLargo"), RegraLayout::Texto, QStringLiteral("teste") } });
        QCOMPARE(comExcecao.size(), p.size() - 1);
        QVERIFY(!std::any_of(comExcecao.cbegin(), comExcecao.cend(),
            [](const QString& l) { return l.startsWith(QLatin1String("RotuloLargo: Texto")); }));
        const QStringList outraRegra = ProblemasDeLayout(
            tela, { { QStringLiteral("RotuloLargo"), RegraLayout::Altura, QStringLiteral("teste") } });
        QCOMPARE(outraRegra, p);
    }

    // One call checks a screen at every size and puts its size back.
    void verificacaoNosTamanhos()
    {
        QWidget tela;
        auto* b = new QPushButton(QStringLiteral("Confirmar"), &tela);
        b->setObjectName(QStringLiteral("BtnLargo"));
        b->setGeometry(10, 10, 400, 48); // wider than both phones, not than the default window
        tela.resize(1000, 500);
        tela.show();
        const QStringList p = ProblemasNosTamanhos(tela);
        QVERIFY2(p.size() == 2, qPrintable(p.join(QLatin1Char('\n'))));
        QVERIFY(p.at(0).startsWith(QLatin1String("360x640 BtnLargo: Cortado")));
        QCOMPARE(tela.size(), QSize(1000, 500));
    }

    // A row whose controls need 400 px makes the window grow past both phones: each control fits
    // the grown window, so only the window's own size shows the fault.
    void janelaMaiorQueATela()
    {
        QWidget tela;
        auto* linha = new QHBoxLayout(&tela);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->setSpacing(0);
        for (const char* nome : { "Caixa1", "Caixa2" }) {
            auto* b = new QPushButton(QStringLiteral("Consultar"), &tela);
            b->setObjectName(QString::fromLatin1(nome));
            b->setMinimumSize(200, 48);
            linha->addWidget(b);
        }
        tela.resize(1000, 500);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        tela.resize(360, 640);
        QApplication::processEvents();
        QVERIFY(tela.width() > 360);
        QVERIFY(ProblemasDeLayout(tela).isEmpty()); // the controls alone do not show it
        QVERIFY(ProblemaDeTamanho(tela, QSize(360, 640)).startsWith(QLatin1String("Janela: ")));
        QVERIFY(ProblemaDeTamanho(tela, QSize(1280, 800)).isEmpty());
        const QStringList p = ProblemasNosTamanhos(tela);
        QVERIFY2(p.size() == 2, qPrintable(p.join(QLatin1Char('\n'))));
        QVERIFY(p.at(0).startsWith(QLatin1String("360x640 Janela: ")));
        QVERIFY(p.at(1).startsWith(QLatin1String("390x844 Janela: ")));
    }

    void cabecalhoRolaSemEspremer_data() { TabelaDeTamanhos(); }

    // The header's boxes keep their natural height and the form scrolls, with 500 px of room
    // below the box's height, and with the keyboard's height once it shows, at any size.
    void cabecalhoRolaSemEspremer()
    {
        QFETCH(QSize, tamanho);
        Ambiente a;
        TFormPrincipal& f = IniciaNoTamanho(a, tamanho);
        f.MudaPagina(P::Cliente);
        QApplication::processEvents();
        PaginaCliente* c = f.TabItemCliente;
        QWidget* caixa = c->VertScrollBoxCliente->viewport();
        auto confere = [&](int folga) {
            QTRY_VERIFY(c->LayoutAltura->height() >= caixa->height() + folga);
            QVERIFY(c->LayoutAltura->height() >= c->LayoutAltura->layout()->totalMinimumSize().height());
            for (QWidget* w : c->LayoutAltura->findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
                    QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(w->objectName()));
        };
        confere(500);
        // The last box can be scrolled whole into view.
        const QRect memo = Em(c->MemoObs, c->LayoutAltura);
        c->VertScrollBoxCliente->ensureVisible(
            memo.center().x(), memo.center().y(), 0, memo.height() / 2 + 2);
        QApplication::processEvents();
        QVERIFY(Em(c->MemoObs, caixa).top() >= 0);
        QVERIFY2(Em(c->MemoObs, caixa).bottom() <= caixa->height(),
            qPrintable(QStringLiteral("%1 > %2, rolagem %3 de %4")
                           .arg(Em(c->MemoObs, caixa).bottom())
                           .arg(caixa->height())
                           .arg(c->VertScrollBoxCliente->verticalScrollBar()->value())
                           .arg(c->VertScrollBoxCliente->verticalScrollBar()->maximum())));

        f.TecladoMostrado(QRect(0, f.height() - 300, f.width(), 300));
        confere(300);
        f.resize(tamanho.width(), tamanho.height() - 100); // the room follows the box
        confere(300);
    }

    void barraDoPedidoTerminaInteira_data() { cabecalhoRolaSemEspremer_data(); }

    // Opening the order items page shows the bar's last button whole, also when the window
    // changes size after the page opened; a scroll by the user is left alone, and opening the
    // page again goes back to the end.
    void barraDoPedidoTerminaInteira()
    {
        QFETCH(QSize, tamanho);
        Ambiente a;
        PedidoComUmaLinha(a);
        // Opened at the default size, then the window takes the screen's size (as a phone does
        // with the window it is given) while the page is shown.
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(420, 800));
        f.MudaPagina(P::Pedido);
        QApplication::processEvents();
        f.resize(tamanho);
        QScrollArea* barra = f.TabItemPedido->HorzScrollBoxPedido;
        QScrollBar* rolagem = barra->horizontalScrollBar();
        auto ultimoInteiro = [&] {
            const QRect r = Em(f.TabItemPedido->BtnPedidoConfirmar, barra->viewport());
            return r.left() >= 0 && r.right() < barra->viewport()->width();
        };
        QTRY_VERIFY(ultimoInteiro());
        QCOMPARE(rolagem->value(), rolagem->maximum());

        if (rolagem->maximum() > 0) {
            rolagem->setValue(0); // the user swipes back to the start
            f.resize(tamanho.width() - 20, tamanho.height());
            QApplication::processEvents();
            QCOMPARE(rolagem->value(), 0);
            f.MudaPagina(P::Menu);
            f.MudaPagina(P::Pedido); // coming back: the end again
            QTRY_VERIFY(ultimoInteiro());
        }
    }

    void caixasDaImpressoraComRotulos()
    {
        Ambiente a;
        a.Sql(QStringLiteral("update configuracoes set ip = '-', porta = '211'"));
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Config);
        QApplication::processEvents();
        PaginaConfig* c = f.TabItemConfig;
        const std::pair<const char*, QLineEdit*> pares[]
            = { { "IP", c->EditConfigIP }, { "Porta", c->EditConfigPorta },
                  { "Usuário", c->EditConfigUsuario }, { "Senha", c->EditConfigSenha } };
        QCOMPARE(c->EditConfigIP->text(), QStringLiteral("-"));
        QCOMPARE(c->EditConfigIP->placeholderText(), QStringLiteral("DataSnap IP"));
        for (const auto& [legenda, caixa] : pares) {
            // The label right above the box, where the eye looks for it.
            QLabel* rotulo = nullptr;
            for (QLabel* l : c->LayoutConfigSenha->findChildren<QLabel*>())
                if (l->text() == QString::fromUtf8(legenda))
                    rotulo = l;
            QVERIFY2(rotulo && rotulo->isVisible(), legenda);
            const QRect r = Em(rotulo, c->LayoutConfigSenha), b = Em(caixa, c->LayoutConfigSenha);
            QVERIFY2(r.bottom() < b.top() && b.top() - r.bottom() <= 12, legenda);
            QCOMPARE(r.left(), b.left());
        }
    }

    // On a desktop the forms and sheets stay at a readable width, centred; the lists use the width.
    void formulariosLegiveisNaTelaLarga()
    {
        Ambiente a;
        PedidoComUmaLinha(a);
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(1280, 800));
        for (QWidget* w :
            std::initializer_list<QWidget*> { f.TabItemLogin->EditUsuario, f.TabItemLogin->BtnLogin }) {
            QVERIFY(w->width() <= Estilo::kLarguraLegivel);
            QVERIFY(Centrado(w, &f));
        }
        f.MudaPagina(P::Cliente);
        QApplication::processEvents();
        for (QWidget* w : std::initializer_list<QWidget*> {
                 f.TabItemCliente->EditClienteNome, f.TabItemCliente->BtnClienteVoltar->parentWidget() }) {
            QVERIFY(w->width() <= Estilo::kLarguraLegivel);
            QVERIFY(Centrado(w, &f));
        }
        f.MudaPagina(P::Pedido);
        QApplication::processEvents();
        QCOMPARE(f.TabItemPedido->ListViewPedido->width(), f.width());
        auto* folha = AbreFolha<TDesconto_Frete>(a, "BtnDescontoeFrete");
        QVERIFY(folha);
        QWidget* painel = Tformmodal::GetInstance()->Painel();
        QVERIFY(painel->width() <= Estilo::kLarguraLegivel);
        QVERIFY(Centrado(painel, &f));
        // The totals sit next to their captions, not at the far side of the screen.
        QLabel* total = folha->LabelTotal;
        QVERIFY(Em(total, painel).right() < painel->width());
        FechaFolhaAberta();
    }

    // Prompts in boxes, read-only or not, at 4.5:1 or more; the scroll indicator of a button
    // bar at 3:1 or more against the bar.
    void contraste()
    {
        Ambiente a;
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(360, 640));
        f.MudaPagina(P::Cliente);
        QApplication::processEvents();
        for (QLineEdit* e : { f.TabItemCliente->EditClienteNome, f.TabItemCliente->EdtPrazo }) {
            QVERIFY(e->isReadOnly() && e->text().isEmpty());
            const QImage img = e->grab().toImage();
            const double c = ContrasteMaximo(img, QRect(10, 8, img.width() / 2, img.height() - 16),
                QPoint(img.width() - 6, img.height() / 2));
            QVERIFY2(c >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(e->objectName()).arg(c)));
        }
        f.MudaPagina(P::Login);
        QApplication::processEvents();
        {
            QLineEdit* senha = f.TabItemLogin->EditSenha;
            senha->clear();
            const QImage img = senha->grab().toImage();
            const double c = ContrasteMaximo(img, QRect(10, 8, img.width() / 2, img.height() - 16),
                QPoint(img.width() - 6, img.height() / 2));
            QVERIFY2(c >= 4.5, qPrintable(QString::number(c)));
        }
        // A box given a style of its own keeps the readable prompt.
        f.TabItemLogin->EditSenha->setStyleSheet(QStringLiteral("font-size: 17px;"));
        QApplication::processEvents();
        QCOMPARE(f.TabItemLogin->EditSenha->palette().color(QPalette::PlaceholderText), Estilo::CorDica());

        // A bar too narrow for its tiles scrolls and shows its indicator.
        f.TabItemMenu->HorzScrollBoxMenu->setFixedWidth(200);
        f.MudaPagina(P::Menu);
        QApplication::processEvents();
        QScrollBar* barra = f.TabItemMenu->HorzScrollBoxMenu->horizontalScrollBar();
        QTRY_VERIFY(barra->isVisible() && barra->maximum() > 0);
        const QImage img = f.grab().toImage();
        const QRect r = Em(barra, &f);
        const int y = r.center().y();
        // The handle sits at the start; the end of the groove shows the bar's own background.
        const double c = ContrasteMaximo(img, QRect(r.left(), y, r.width() / 3, 1), QPoint(r.right() - 2, y));
        QVERIFY2(c >= 3.0, qPrintable(QString::number(c)));
    }

    void mensagemComOMesmoFundo_data()
    {
        QTest::addColumn<int>("pagina");
        QTest::addColumn<bool>("aguardando");
        QTest::addColumn<bool>("escondeDurante");
        QTest::newRow("login, during the login's busy overlay -> dimmed, overlay back after")
            << int(P::Login) << true << false;
        QTest::newRow("login, overlay hidden for good while the message is up -> not brought back")
            << int(P::Login) << true << true;
        QTest::newRow("settings page -> dimmed") << int(P::Config) << false << false;
        QTest::newRow("menu -> dimmed") << int(P::Menu) << false << false;
    }

    // Every message dims its window the same way, whichever page is under it.
    void mensagemComOMesmoFundo()
    {
        QFETCH(int, pagina);
        QFETCH(bool, aguardando);
        QFETCH(bool, escondeDurante);
        Ambiente a;
        TFormPrincipal& f = IniciaNoTamanho(a, QSize(390, 844));
        f.MudaPagina(P::Pagina(pagina));
        if (aguardando)
            f.Aguarde->Mostra();
        QApplication::processEvents();
        MensagensDialogo dialogo;
        QColor topo, meio;
        bool viu = false;
        QTimer::singleShot(100, [&] {
            QWidget* dlg = QApplication::activeModalWidget();
            QVERIFY(dlg);
            QWidget* fundo = f.findChild<QWidget*>(QStringLiteral("FundoMensagem"));
            QVERIFY(fundo && fundo->isVisible());
            QCOMPARE(fundo->geometry(), f.rect());
            QVERIFY(!f.Aguarde->isVisible());
            const QImage img = f.grab().toImage();
            topo = img.pixelColor(3, 3);
            meio = img.pixelColor(3, f.height() - 3);
            viu = true;
            if (escondeDurante)
                f.Aguarde->Esconde();
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
        });
        dialogo.Mensagem(QStringLiteral("Informe sua senha antes de efetuar login."));
        QVERIFY(viu);
        QVERIFY(!f.findChild<QWidget*>(QStringLiteral("FundoMensagem")));
        QCOMPARE(f.Aguarde->isVisible(), aguardando && !escondeDurante);
        // The header colour under half black, on every page.
        const QColor esperado(
            Estilo::CorFundo().red() / 2, Estilo::CorFundo().green() / 2, Estilo::CorFundo().blue() / 2);
        QVERIFY2(std::abs(topo.red() - esperado.red()) <= 2 && std::abs(topo.blue() - esperado.blue()) <= 2,
            qPrintable(topo.name()));
        QVERIFY(Luminancia(meio) < 0.3);
    }
};

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
