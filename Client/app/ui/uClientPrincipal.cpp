/*
 * Builds the main window, moves between its pages and closes the run. The constructor creates the
 * widgets and connects them; FormCreate must follow, since it loads the settings, shows the login
 * page and lets a remembered user continue. Page changes go through the index of TabControl1,
 * whose change signal leads to TabControl1Change and from there to the entry method of the page.
 * Secondary screens open through AbreTela, and the back key is caught by an application-wide event
 * filter.
 */
#include "app/ui/uClientPrincipal.h"

#include "common/Formatos.h"
#include "documents/Impressao.h"
#include "documents/Recibo.h"
#include "lookups/ui/PesquisaPreco.h"
#include "lookups/ui/VisualizaFotos.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaConfig.h"
#include "pages/ui/PaginaLogin.h"
#include "pages/ui/PaginaMenu.h"
#include "pages/ui/PaginaPedido.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "remote/SegundoPlano.h"
#include "ui/Loading.h"
#include "ui/TeclaEnter.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// The timer is returned stopped; the code that needs the delay starts it. `dono` owns it and
// deletes it.
QTimer* CriaTimer(QObject* dono, const char* nome, int intervaloMs)
{
    auto* t = new QTimer(dono);
    t->setObjectName(QString::fromLatin1(nome));
    t->setInterval(intervaloMs);
    t->setSingleShot(true); // each timer stops itself when it fires
    return t;
}

} // namespace

// `estado` is a reference into the data module, so `dmConta` must outlive this window.
TFormPrincipal::TFormPrincipal(TDMConta& dmConta, QWidget* pai)
    : QWidget(pai)
    , dm(dmConta)
    , estado(dmConta.estado)
{
    setObjectName(QStringLiteral("TFormPrincipal"));
    reciboPadrao_ = std::make_unique<ReciboLocal>(dm.db);
    impressoraPadrao_ = std::make_unique<ImpressoraRest>();
    // These are plain pointers to objects owned by the two members above. Pointing them elsewhere
    // transfers no ownership.
    ReciboImpressao = reciboPadrao_.get();
    ServidorDeImpressao = impressoraPadrao_.get();
    telas.PesquisaPreco = [](TFormPrincipal& f) -> QDialog* { return new TPesquisaPreco(f); };
    telas.VisualizaFotos
        = [](TFormPrincipal& f) -> QDialog* { return new TFormVisualizaFotos(f, OrigemFotosDoApp(f.dm)); };
    setWindowTitle(QStringLiteral("Talvora Vendas"));
    CorFundo = Estilo::CorFundo();
    // The widgets must exist before LigaSinais connects them. Adding the first page also makes it
    // current, and because nothing is connected yet, no entry method runs during construction.
    MontaTela();
    LigaSinais();
}

TFormPrincipal::~TFormPrincipal() = default;

void TFormPrincipal::MontaTela()
{
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    VertScrollBox1 = new QScrollArea(this);
    VertScrollBox1->setObjectName(QStringLiteral("VertScrollBox1"));
    VertScrollBox1->setFrameShape(QFrame::NoFrame);
    VertScrollBox1->setWidgetResizable(true);
    VertScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both bars hidden the scroll position can still be set from code.
    VertScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MainLayout1 = new QWidget;
    MainLayout1->setObjectName(QStringLiteral("MainLayout1"));
    auto* lm = new QVBoxLayout(MainLayout1);
    lm->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QStackedWidget(MainLayout1);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    lm->addWidget(TabControl1);
    VertScrollBox1->setWidget(MainLayout1);
    raiz->addWidget(VertScrollBox1);

    TabItemLogin = new PaginaLogin;
    TabItemConfig = new PaginaConfig;
    TabItemMenu = new PaginaMenu;
    TabItemCliente = new PaginaCliente;
    TabItemPedido = new PaginaPedido;
    TabItemProduto = new PaginaProduto;
    TabItemQuantidade = new PaginaQuantidade;
    // The order must match the Pagina values, because PaginaAtual and MudaPagina convert directly
    // between a Pagina and a stack index. A page inserted in the middle needs the same place in
    // both.
    for (QWidget* p : std::initializer_list<QWidget*> { TabItemLogin, TabItemConfig, TabItemMenu,
             TabItemCliente, TabItemPedido, TabItemProduto, TabItemQuantidade })
        TabControl1->addWidget(p);

    auto acao = [this](const char* nome, int pagina) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nome));
        addAction(a);
        // A negative page gives an action without a page change; ChangeTabActionConta is created
        // this way.
        if (pagina >= 0)
            connect(a, &QAction::triggered, this, [this, pagina] { MudaPagina(Pagina(pagina)); });
        return a;
    };
    ChangeTabActionLogin = acao("ChangeTabActionLogin", Login);
    ChangeTabActionConfig = acao("ChangeTabActionConfig", Config);
    ChangeTabActionMenu = acao("ChangeTabActionMenu", Menu);
    ChangeTabActionCliente = acao("ChangeTabActionCliente", Cliente);
    ChangeTabActionPedido = acao("ChangeTabActionPedido", Pedido);
    ChangeTabActionProduto = acao("ChangeTabActionProduto", Produto);
    ChangeTabActionQuantidade = acao("ChangeTabActionQuantidade", Quantidade);
    ChangeTabActionConta = acao("ChangeTabActionConta", -1);

    TimerEntrar = CriaTimer(this, "TimerEntrar", 100);
    MakeScreenShot = CriaTimer(this, "MakeScreenShot", 250);
    Timer_Efetua_Ped = CriaTimer(this, "Timer_Efetua_Ped", 200);
    TimerPesquisa = CriaTimer(this, "TimerPesquisa", 800);
    TimerMaisList = CriaTimer(this, "TimerMaisList", 100);
    TimerFoto = CriaTimer(this, "TimerFoto", 10);

    Guarda = new TGuardaClique(this);
    Guarda->setObjectName(QStringLiteral("Guarda"));
    Guarda->Vigia(TabItemMenu->HorzScrollBoxMenu);
    Guarda->Vigia(TabItemConfig->HorzScrollBoxConfig);
    Guarda->Vigia(TabItemPedido->HorzScrollBoxPedido);

    Aguarde = new TAguarde(this);
    // Installed on the application, the filter sees the events of every widget, including those of
    // other windows, so eventFilter has to sort out which belong here.
    qApp->installEventFilter(this);
    // Every screen opens over this one: Enter presses only the buttons meant for it.
    TeclaEnter::Instala();

    // Phone-shaped window, centred on a desktop screen.
    const QSize tamanho(420, 800);
    // This size stands when there is no primary screen. Otherwise it is cut to the free area: with
    // 1366 x 728 available at the origin, the window becomes 420 x 728 and is moved to x = 682 -
    // 209 = 473, y = 363 - 363 = 0.
    resize(tamanho);
    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        resize(tamanho.boundedTo(area.size()));
        move(area.center() - rect().center());
    }
}

void TFormPrincipal::LigaSinais()
{
    connect(TabControl1, &QStackedWidget::currentChanged, this, &TFormPrincipal::TabControl1Change);
    connect(MakeScreenShot, &QTimer::timeout, this, &TFormPrincipal::MakeScreenShotTimer);
    connect(TimerEntrar, &QTimer::timeout, this, &TFormPrincipal::TimerEntrarTimer);
    LigaSinaisLogin();
    LigaSinaisConfig();
    LigaSinaisMenu();
    LigaSinaisPedido();
    LigaSinaisCliente();
    LigaSinaisProduto();
    LigaSinaisQuantidade();
    LigaTeclado();
}

// Second stage of start-up, separate from the constructor because it can fail. On false the
// overlay is hidden again and `erro` holds the reason; the program entry then exits without
// showing the window.
bool TFormPrincipal::FormCreate(QString* erro)
{
    // Cleared before the load because CarregaConfiguracoesLocal sets it only when the settings row
    // has the field; with an older file the reservation stays off.
    estado.empenha = false;
    Aguarde->Mostra();
    estado.vpedido_id = -1;

    // The order header's form is 500 taller than its scroll box (never shorter than its controls).
    TabItemCliente->LayoutAltura->DefineFolga(500);
    CorFundo = Estilo::CorFundo();

    estado.Compartilhar = false;
    setWindowTitle(QStringLiteral("Talvora Vendas"));
    AplicaFormatosProcesso();

    MostraGrupoCodigo();
    estado.CodigoCliente = -1;
    estado.quantidade_global = 1;

    QString e;
    if (!CarregaConfiguracoes(&e)) {
        Aguarde->Esconde();
        if (erro)
            *erro = e;
        return false;
    }
    AplicaTipoUsuario();

    TabControl1->setCurrentIndex(Login);
    TabControl1Change(Login); // the first page is shown without a change of index
    TabItemProduto->SwitchCategoria->hide();
    TabItemProduto->LabelCategoria->hide();
    TabItemProduto->BtnCodigoBarras->hide();

    // -1 means that no user is remembered. The seller is put back to -1 here, since the local load
    // gives 0 for a null seller.
    if (estado.UsuarioLogin == -1) {
        estado.AtendenteLogin = -1;
        ModoFracao = false;
        TabItemQuantidade->EditQuantidade->hide();
        TabItemQuantidade->LabelCaptionQuantidade->hide();
    } else {
        // The remembered user logs in without being asked: the settings were loaded just above,
        // so the login goes on from there.
        ContinuaEntrada();
    }

    Aguarde->Esconde();
    altura_teclado = 0;
    Teclado_aberto = false;

    // Must come before the copies below, which take the connection values that this call reads
    // into the data module.
    dm.servidor->BuscarDadosMySQL(dm);
    // The reachability probe waits on the network (the whole time-out when there is none): it
    // runs on a worker, and the screen learns the answer when it comes.
    TDMConta* d = &dm;
    // The worker gets its own copies, so a later change of these fields on the screen thread
    // cannot disturb the probe.
    const QString host = dm.HostMy;
    const QString porta = dm.PortMy;
    const int tempo = dm.TimeOut;
    SegundoPlano<bool>(
        dm.Trabalhos(), this,
        [d, host, porta, tempo] { return d->servidor->testa_porta(*d, host, porta, tempo); },
        [this](bool alcancou) { estado.CONEXAO_ONLINE = alcancou; });
    return true;
}

TFormPrincipal::Pagina TFormPrincipal::PaginaAtual() const
{
    return Pagina(TabControl1->currentIndex());
}

void TFormPrincipal::MudaPagina(Pagina p)
{
    // Choosing the page already shown emits no change signal, so its entry method does not run
    // again. FormCreate calls TabControl1Change itself for that reason.
    TabControl1->setCurrentIndex(p);
}

bool TFormPrincipal::Offline() const
{
    return marcadorOffline_;
}

void TFormPrincipal::TabControl1Change(int indice)
{
    // A search still waiting for its delay is dropped on leaving the product page, so that it does
    // not fire while another page is shown.
    if (indice != Produto)
        TimerPesquisa->stop();
    // Emitted before the entry method, so directly connected listeners run while the page still
    // has its previous content.
    Q_EMIT paginaMostrada(indice);
    switch (Pagina(indice)) {
    case Login:
        EntraLogin();
        break;
    case Config:
        EntraConfig();
        break;
    case Menu:
        EntraMenu();
        break;
    case Cliente:
        EntraCliente();
        break;
    case Pedido:
        EntraPedido();
        break;
    case Produto:
        EntraProduto();
        break;
    case Quantidade:
        EntraQuantidade();
        break;
    }
}

void TFormPrincipal::EntraLogin()
{
    AplicaTipoUsuario();
}

void TFormPrincipal::EntraConfig() { }

// Takes over the dialog: it becomes a child of this window and is deleted after it finishes. The
// call returns at once, so work that depends on the outcome belongs in `aoFechar`, which receives
// the dialog's result code. A null dialog is ignored and `aoFechar` is not called.
void TFormPrincipal::AbreTela(QDialog* tela, std::function<void(int)> aoFechar)
{
    if (!tela)
        return;
    // Setting a parent without flags would turn the dialog into an embedded child widget; passing
    // its flags with Qt::Dialog keeps it a window of its own.
    tela->setParent(this, tela->windowFlags() | Qt::Dialog);
    tela->setWindowModality(Qt::WindowModal);
    tela->setGeometry(geometry());
    connect(tela, &QDialog::finished, this, [tela, aoFechar](int resultado) {
        if (aoFechar)
            aoFechar(resultado);
        // Deletion is deferred until after the callback, which may therefore still read the
        // dialog's fields.
        tela->deleteLater();
    });
    // The calling handler returns before the screen shows.
    QTimer::singleShot(0, tela, [tela] { tela->open(); });
}

QString TFormPrincipal::MensagemIndisponivel()
{
    return QStringLiteral("Esta função ainda não está disponível nesta versão.");
}

QDialog* TFormPrincipal::CriaTela(const FabricaTela& fabrica)
{
    // An unset factory and one that returns null are treated alike: the user gets the message and
    // the caller gets null.
    QDialog* tela = fabrica ? fabrica(*this) : nullptr;
    if (!tela)
        Mensagens().Mensagem(MensagemIndisponivel());
    return tela;
}

bool TFormPrincipal::AbreTela(const FabricaTela& fabrica, std::function<void(int)> aoFechar)
{
    QDialog* tela = CriaTela(fabrica);
    if (!tela)
        return false;
    AbreTela(tela, std::move(aoFechar));
    // True means that the screen is about to open, not that the user has finished with it.
    return true;
}

// The back key reaches the screen from whichever control has the focus.
bool TFormPrincipal::eventFilter(QObject* obj, QEvent* ev)
{
    // The widget check must come before the cast, because the filter also receives events of
    // objects that are not widgets.
    if (ev->type() == QEvent::KeyRelease && obj->isWidgetType()) {
        auto* w = static_cast<QWidget*>(obj);
        // isAncestorOf is true only within the same window, so Escape released in a dialog opened
        // over this one is left to that dialog.
        if (w == this || isAncestorOf(w))
            return TeclaVoltar(static_cast<QKeyEvent*>(ev));
    }
    return QWidget::eventFilter(obj, ev);
}

void TFormPrincipal::keyReleaseEvent(QKeyEvent* ev)
{
    // Covers a release handed straight to this method; one delivered by the application has
    // already passed through eventFilter.
    if (!TeclaVoltar(ev))
        QWidget::keyReleaseEvent(ev);
}

// Back key (Escape on a desktop): consumed unless the on-screen keyboard is open; on the login
// page it offers to close the app, on the other pages it does nothing.
bool TFormPrincipal::TeclaVoltar(QKeyEvent* ev)
{
    if (ev->key() != Qt::Key_Back && ev->key() != Qt::Key_Escape)
        return false;
    if (Teclado_aberto) {
        ev->ignore(); // the keyboard takes the back key to close itself
        return false;
    }
    ev->accept();
    // Holding the key down produces repeated releases; they are consumed here so that the question
    // is not asked again for each one.
    if (ev->isAutoRepeat() || PaginaAtual() != Login)
        return true;
    if (Mensagens().OkCancelar(QStringLiteral("Deseja fechar a aplicação?")))
        close();
    return true;
}

void TFormPrincipal::closeEvent(QCloseEvent* ev)
{
    // A window can be closed more than once, so the flag limits the teardown to the first time.
    if (!fechado_) {
        fechado_ = true;
        // Stopped first, so that a pending login step does not start once the server proxy and the
        // database are gone.
        TimerEntrar->stop();
        dm.servidor->desconecta();
        dm.Desconecta();
        estado.Compartilhar = false;
    }
    ev->accept();
}

} // namespace vendas
