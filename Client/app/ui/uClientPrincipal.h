#pragma once
// TFormPrincipal: the main screen. Seven pages in one stack, switched only by the program
// through named change-tab actions; every change of page runs TabControl1Change, which calls
// the entry step of the page shown. The page controls live in the page classes of pages/ui; the
// behaviour of each page lives in its own file (uClientPrincipal_<Page>.cpp).
//
// Secondary screens are created on demand by the factories in `telas`, shown over the main
// screen with its size, and report back through a close callback.

#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QPixmap;
class QAction;
class QModelIndex;
class QScrollArea;
class QStackedWidget;
class QTimer;

namespace vendas {

class PaginaCliente;
class PaginaConfig;
class PaginaLogin;
class PaginaMenu;
class PaginaPedido;
class PaginaProduto;
class PaginaQuantidade;
class TAguarde;
class TGuardaClique;
class TDadosProduto; // product and quantity pages
class Scanner;
class ReciboPedido;
class ServidorImpressao;
struct LeituraCodigo;
struct PadroesCliente;

class TFormPrincipal : public QWidget {
    Q_OBJECT
public:
    enum Pagina { Login = 0, Config, Menu, Cliente, Pedido, Produto, Quantidade };

    explicit TFormPrincipal(TDMConta& dm, QWidget* pai = nullptr);
    ~TFormPrincipal() override;

    // Start-up steps of the main screen. Returns false with the message when the local
    // database cannot be opened or read; the program then ends.
    bool FormCreate(QString* erro);

    // ---- Running state
    TDMConta& dm;
    SessionState& estado;
    QColor CorFundo;
    bool Teclado_aberto = false;
    int altura_teclado = 0;
    QRect FKBBounds;
    bool FNeedOffset = false;
    bool EnviadoDaConfig = false; // the settings page sent the user to log in first
    int ItemEditado = 0; // conta_itens_id of the line reopened on the quantity page; 0 = new
    bool ModoFracao = false; // fractional quantities accepted for the current product
    // The quantity page's confirm has started writing its line: further taps do nothing until
    // the page is opened again for a line (or the write failed and the user may try again).
    bool ConfirmandoItem = false;
    bool PlanoIncluido = false; // "Plano" was added to the payment forms (edition 'F')

    // ---- Screen parts
    QScrollArea* VertScrollBox1;
    QWidget* MainLayout1;
    QStackedWidget* TabControl1;
    PaginaLogin* TabItemLogin;
    PaginaConfig* TabItemConfig;
    PaginaMenu* TabItemMenu;
    PaginaCliente* TabItemCliente;
    PaginaPedido* TabItemPedido;
    PaginaProduto* TabItemProduto;
    PaginaQuantidade* TabItemQuantidade;
    TAguarde* Aguarde;
    TGuardaClique* Guarda; // tap-versus-scroll guard of the button bars

    QAction* ChangeTabActionLogin;
    QAction* ChangeTabActionConfig;
    QAction* ChangeTabActionMenu;
    QAction* ChangeTabActionCliente;
    QAction* ChangeTabActionPedido;
    QAction* ChangeTabActionProduto;
    QAction* ChangeTabActionQuantidade;
    QAction* ChangeTabActionConta; // no target page: changes nothing

    QTimer* TimerEntrar;
    QTimer* MakeScreenShot;
    QTimer* Timer_Efetua_Ped;
    QTimer* TimerPesquisa;
    QTimer* TimerMaisList;
    QTimer* TimerFoto;

    // ---- Pages
    Pagina PaginaAtual() const;
    void MudaPagina(Pagina p);
    bool Offline() const; // the "Offline" marker is shown

    // ---- Secondary screens
    using FabricaTela = std::function<QDialog*(TFormPrincipal&)>;
    struct Telas {
        FabricaTela AtualizaDados; // synchronisation (TFormAtualizaDados)
        FabricaTela IncluiCliente; // customer registration
        FabricaTela PesquisaPedidoLocal; // local order history (shows estado.vpedido_id when set)
        FabricaTela ConsultaOnline; // online order history
        FabricaTela PesquisaPreco; // price check
        FabricaTela VisualizaFotos; // photos of estado.Codigo_Produto_Foto (product picture taps)
        FabricaTela Configuracao; // device provisioning (TConfiguracao)
    };
    Telas telas;
    // The provisioning screen for the login page's user and password (the app's
    // telas.Configuracao).
    QDialog* NovaTelaConfiguracao();
    // Shows `tela` over the main screen with its size on the next turn of the event loop (so
    // the calling handler returns first); `aoFechar` gets the result code when it closes.
    void AbreTela(QDialog* tela, std::function<void(int)> aoFechar = {});
    // Opens the screen of `fabrica`, or says that it is not available in this version.
    bool AbreTela(const FabricaTela& fabrica, std::function<void(int)> aoFechar = {});
    // The screen of `fabrica`, not yet shown (to be given its properties, then AbreTela); null
    // after saying that it is not available in this version.
    QDialog* CriaTela(const FabricaTela& fabrica);
    // Said by every tap whose screen is not in this version yet.
    static QString MensagemIndisponivel();

    // ---- Settings record (uClientPrincipal_Config.cpp)
    bool CarregaConfiguracoes(QString* erro = nullptr);
    // The record and the directory's answer shown on the pages (the part of the load on the
    // screen thread).
    void AplicaConfiguracoes(const ResultadoCarga& carga);
    void BtnConfigConfirmarClick();
    void BtnConfigVoltarClick();
    void EdtSenhaTyping();
    void SwitchExibeFotoSwitch();
    void LabelIMEIClick();
    void LabelPoliticaPrivacidadeClick();
    void LabelRestauraClick(); // "Restaurar Base": the database restore
    void MostraGrupoCodigo();

    // ---- Login (uClientPrincipal_Login.cpp)
    void AplicaTipoUsuario();
    void BtnLoginClick();
    // The login: the checks of the typed fields, the settings load with the directory read on a
    // worker, then (ContinuaEntrada) the remembered, offline or online login, the back office's
    // check on a worker too. The busy overlay stays up until the end (FimEntrada).
    void TimerEntrarTimer();
    void ContinuaEntrada();
    void FimEntrada();
    // A login is waiting for the directory or the back office.
    bool Entrando() const { return entrando_; }
    void EditUsuarioExit();
    void BtnSairClick();
    void SpeedButtonConfigClick();

    // ---- Menu (uClientPrincipal_Menu.cpp)
    void BtnAtualizarDadosClick();
    void BtnAtualizarPedidosClick();
    void BtnIncluirClienteClick();
    void BtnIncluirPedidoClick();
    void BtnPesquisarPedidoClick();
    void BtnConsultaOnlineClick();
    void ButtonPesqPrecoClick();
    void MakeScreenShotTimer();

    // ---- Order pages (uClientPrincipal_Pedido.cpp)
    void BtnClienteVoltarClick();
    void BtnPedidoVoltarClick();
    void BtnPedidoAdicionaItensClick();
    void BtnProdutoVoltarClick();
    void BtnQuantidadeVoltarClick();
    void BtnClienteConfirmarClick();
    void BtnPedidoExluirClick();
    void BtnPedidoConfirmarClick();
    void BtnDescontoeFreteClick();
    // Hooks filled by the order-entry controllers.
    void LimpaCabecalho();
    void CarregaCabecalho();
    void ReabreItensPedido();
    void AtualizaSubTotais();
    void LimpaListaProdutos();
    void AtualizaContagensMenu(); // the menu summary (AtualizaInformacaoMenu)
    // ---- Synchronisation (uClientPrincipal_Menu.cpp)
    void AtualizaInformacaoMenu();
    // Opens the progress screen of a run (telas.AtualizaDados); false when it could not open.
    bool AbreAtualizacao();
    // A run brought the device in step: online flag set, "Offline" marker hidden.
    void DadosSincronizados();
    void MostraClienteNosCabecalhos(const QString& documento, const QString& nome);

    // ---- Order items page and its sheets (uClientPrincipal_Pedido.cpp)
    // The totals labels (LabelItensPedido, LabelQuantidadePedido, LabelSubTotalPedido,
    // LabelDesconto, LabelFrete, LabelTotalPedido) and the empty-list text Label7 are children of
    // TabItemPedido found by name; the three plain-number hints are their "hint" property.
    void MontaTotaisPedido();
    void ListViewPedidoItemClick(const QModelIndex& indice);
    void Timer_Efetua_PedTimer();
    void AbreFechamento(); // the closing sheet TfPergunta
    // Empties the header boxes that a saved or cancelled order leaves behind.
    void LimpaEscolhasCabecalho();
    // Receipt and print-server call used by the closing sheet and the order history (not owned;
    // they start as the app's own, tests may put others in their place).
    class ReciboPedido* ReciboImpressao = nullptr;
    class ServidorImpressao* ServidorDeImpressao = nullptr;

    // ---- Header page (uClientPrincipal_Cliente.cpp)
    // Screens opened from the header page. The customer search gets the dynamic property
    // "tipo" (user type position) and fills the header itself when a customer is picked; the
    // pick lists write CodigoRepresentante / CodigoTransportadora / CodigoPrazo in estado and
    // the name in their box. The registration (telas.IncluiCliente) gets "pedido" = true and
    // reports back through the properties "IdCliente", "cpf" and "nome".
    struct TelasCabecalho {
        FabricaTela PesquisaCliente; // TPesquisaCliente
        FabricaTela PesquisaRepresentante; // TPesquisaRepresentante
        FabricaTela PesquisaTransportadora; // TPesquisaTransportadora
        FabricaTela PesquisaPrazo; // TPesquisaPrazo
    };
    TelasCabecalho telasCabecalho;
    bool EditClienteCPFTag = false; // a question about the typed document is open
    void LigaSinaisCliente();
    void EditClienteCPFKeyDown(); // Enter in the document box
    void EditClienteCPFExit();
    void EditClienteNomeClick();
    void SpeedButtonAlterarClienteClick();
    void SpeedButtonIncluirClienteClick();
    void EdtRepresentanteClick();
    void EdtTransportadoraClick();
    void EdtPrazoClick();
    // A customer picked by the customer search: its codes go into the session and its document,
    // name and defaults onto the header page.
    void AplicaClienteEscolhido(const PadroesCliente& c);

    // ---- Product and quantity pages (uClientPrincipal_Produto.cpp, uClientPrincipal_Quantidade.cpp)
    // Their working data (results, paging, thumbnails, chosen product, scanner), created on
    // first use and owned by the screen.
    TDadosProduto& DadosProduto();
    // Connects the product page's controls (once; safe to call again).
    void LigaSinaisProduto();
    // Connects the quantity page's controls (once, at creation).
    void LigaSinaisQuantidade();
    // Shows `foto` (the not-found picture when null) as the quantity page's product picture.
    void MostraFotoQuantidade(const QPixmap& foto);
    // The scanner the barcode button uses; nullptr puts the desktop dialog back (not owned).
    void DefineScanner(Scanner* scanner);
    void EditProdutoTyping();
    void TimerPesquisaTimer();
    bool EditProdutoKeyDownEnter(); // true when the key was consumed
    void PesquisaProdutos(bool direto);
    void ListViewProdutoScroll();
    void CarregaDetalhesVisiveis(int primeiro, int ultimo);
    void TimerMaisListTimer();
    void ListViewProdutoItemClick(int linha);
    void BtnCodigoBarrasClick();
    void LeituraRecebida(const LeituraCodigo& leitura);
    void RecarregaFotosVisiveis(); // after the photo switch changed
    // Quantity page for a new line of list row `linha` (colour and size of a coded search).
    void AbreQuantidadeNovaLinha(
        int linha, const QVariant& cor = QVariant(), const QString& tamanho = QString());
    // Reopens an existing line of the order being edited on the quantity page.
    void AbreItemNaQuantidade(int contaItensId);
    void SpeedButtonMaisClick();
    void SpeedButtonMenosClick();
    void LabelQuantidadeClick();
    void EditQuantidadeExit();
    void EditObservacaoTyping();
    void ImageProdutoClick();
    void BtnQuantidadeConfirmarClick();
    void BtnQuantidadeExcluirClick();

    // ---- On-screen keyboard (uClientPrincipal_Teclado.cpp)
    void TecladoMostrado(const QRect& teclado);
    void TecladoEscondido();
    void ArrumaFoco();
    void Arruma_Foco();

Q_SIGNALS:
    void paginaMostrada(int pagina);
    // The quantity page's product picture changed (a product chosen, or its photo arrived).
    void fotoQuantidadeMudou();

protected:
    void keyReleaseEvent(QKeyEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void MontaTela();
    bool GravaItemQuantidade(); // the quantity page's confirm; true when the line was written
    void LigaSinais();
    void LigaSinaisConfig();
    void LigaSinaisLogin();
    void LigaSinaisMenu();
    void LigaSinaisPedido();
    void LigaTeclado();
    void TabControl1Change(int indice);
    // One entry step per page.
    void EntraLogin();
    void EntraConfig();
    void EntraMenu();
    void EntraCliente();
    void EntraPedido();
    void EntraProduto();
    void EntraQuantidade();
    void MostraErroConexao(const QString& erro);
    bool LoginOfflineRecusado(const QString& motivo);
    void EntradaConcluida();
    bool TeclaVoltar(QKeyEvent* ev);

    std::unique_ptr<ReciboPedido> reciboPadrao_;
    std::unique_ptr<ServidorImpressao> impressoraPadrao_;
    bool marcadorOffline_ = true;
    bool validandoUsuario_ = false;
    bool entrando_ = false; // a login is waiting for the directory or the back office
    bool fechado_ = false;
};

} // namespace vendas
