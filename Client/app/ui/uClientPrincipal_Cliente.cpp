// Order header page ("Abertura do pedido"): clearing and loading the header, the customer
// document box and the defaults a customer brings, the taps that open the customer, representative,
// carrier and payment term screens, and the confirmation that writes the working order. The data
// work is in order/Cabecalho; this file moves values between it and the page.

#include "app/ui/uClientPrincipal.h"
#include "customers/ui/UPesquisaCliente.h"
#include "customers/ui/UPesquisaListas.h"
#include "customers/ui/uIncluiCliente.h"
#include "common/Clock.h"
#include "common/Documentos.h"
#include "common/uUtil.h"
#include "order/Cabecalho.h"
#include "pages/ui/PaginaCliente.h"
#include "pages/ui/PaginaProduto.h"
#include "pages/ui/PaginaQuantidade.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace vendas {

namespace {

// Calls `acao` when the watched box is tapped (read-only boxes that open a screen), or when
// Enter is pressed in it (the key is consumed and the Enter-as-Tab filter never sees it).
class FiltroToque : public QObject {
public:
    enum Tipo { Toque, Enter };
    FiltroToque(QObject* alvo, Tipo tipo, std::function<void()> acao)
        : QObject(alvo)
        , tipo_(tipo)
        , acao_(std::move(acao))
    {
        alvo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (tipo_ == Toque && ev->type() == QEvent::MouseButtonRelease) {
            acao_();
            return true;
        }
        if (tipo_ == Enter && ev->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(ev)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                acao_();
                return true;
            }
        }
        return false;
    }

private:
    Tipo tipo_;
    std::function<void()> acao_;
};

void MarcaTipoPreco(PaginaCliente* p, bool atacado, bool varejo)
{
    // Both radios can be cleared only with the group's exclusivity off for a moment.
    p->RadioButtonAtacado->setAutoExclusive(false);
    p->RadioButtonVarejo->setAutoExclusive(false);
    p->RadioButtonAtacado->setChecked(atacado);
    p->RadioButtonVarejo->setChecked(varejo);
    p->RadioButtonAtacado->setAutoExclusive(true);
    p->RadioButtonVarejo->setAutoExclusive(true);
}

// Puts a customer's defaults on the page (the session already holds the codes).
void MostraPadroes(PaginaCliente* p, const PadroesCliente& c)
{
    p->EditClienteNome->setText(c.nome);
    if (c.aplicaRepresentante)
        p->EdtRepresentante->setText(c.nomeRepresentante);
    p->EdtTransportadora->setText(c.nomeTransportadora);
    p->EdtPrazo->setText(c.descricaoPrazo);
    if (c.indiceFormaPagto >= 0)
        p->PopBoxFormaPagto->setCurrentIndex(c.indiceFormaPagto);
    if (!c.opcaoPreco.isEmpty()) {
        const bool atacado = c.opcaoPreco == QStringLiteral("A");
        MarcaTipoPreco(p, atacado, !atacado);
    }
}

// Moves the focus on as Tab would.
void PassaFoco(QWidget* w)
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &tab);
}

// The header's customer, kept while a search or registration screen is open.
struct ClienteGuardado {
    int codigo = -1;
    QString documento;
    QString nome;
};

ClienteGuardado GuardaCliente(const PaginaCliente* p, int codigo)
{
    return { codigo, p->EditClienteCPF->text(), p->EditClienteNome->text() };
}

// The header shows no customer while the screen picks one.
void LimpaCliente(PaginaCliente* p, int* codigo)
{
    *codigo = -1;
    p->EditClienteCPF->clear();
    p->EditClienteNome->clear();
}

// The screen closed without choosing: the header gets back what it showed, and with no customer
// the document box takes the focus.
void RestauraCliente(PaginaCliente* p, int* codigo, const ClienteGuardado& antes)
{
    *codigo = antes.codigo;
    p->EditClienteCPF->setText(antes.documento);
    p->EditClienteNome->setText(antes.nome);
    if (*codigo == -1) {
        p->EditClienteCPF->setFocus();
        p->EditClienteCPF->selectAll();
    }
}

} // namespace

void TFormPrincipal::LigaSinaisCliente()
{
    PaginaCliente* p = TabItemCliente;
    // The screens the header opens (tests may put others in their place).
    if (!telasCabecalho.PesquisaCliente)
        telasCabecalho.PesquisaCliente = [](TFormPrincipal& f) { return new TPesquisaCliente(f); };
    if (!telasCabecalho.PesquisaRepresentante)
        telasCabecalho.PesquisaRepresentante
            = [](TFormPrincipal& f) { return new TPesquisaRepresentante(f); };
    if (!telasCabecalho.PesquisaTransportadora)
        telasCabecalho.PesquisaTransportadora
            = [](TFormPrincipal& f) { return new TPesquisaTransportadora(f); };
    if (!telasCabecalho.PesquisaPrazo)
        telasCabecalho.PesquisaPrazo = [](TFormPrincipal& f) { return new TPesquisaPrazo(f); };
    if (!telas.IncluiCliente)
        telas.IncluiCliente = [](TFormPrincipal& f) { return new TIncluiCliente(f); };
    new FiltroToque(p->EditClienteCPF, FiltroToque::Enter, [this] { EditClienteCPFKeyDown(); });
    AoSair(p->EditClienteCPF, [this] { EditClienteCPFExit(); });
    new FiltroToque(p->EditClienteNome, FiltroToque::Toque, [this] { EditClienteNomeClick(); });
    new FiltroToque(p->EdtRepresentante, FiltroToque::Toque, [this] { EdtRepresentanteClick(); });
    new FiltroToque(p->EdtTransportadora, FiltroToque::Toque, [this] { EdtTransportadoraClick(); });
    new FiltroToque(p->EdtPrazo, FiltroToque::Toque, [this] { EdtPrazoClick(); });
    connect(p->SpeedButtonAlterarCliente, &QToolButton::clicked, this,
        &TFormPrincipal::SpeedButtonAlterarClienteClick);
    connect(p->SpeedButtonIncluirCliente, &QToolButton::clicked, this,
        &TFormPrincipal::SpeedButtonIncluirClienteClick);
}

// ---------------------------------------------------------------- clear and load

// Clears the header page for a new order.
void TFormPrincipal::LimpaCabecalho()
{
    PaginaCliente* p = TabItemCliente;
    const CabecalhoLimpo c = vendas::LimpaCabecalho(dm);
    EditClienteCPFTag = false;
    p->EditClienteCPF->clear();
    p->EditClienteNome->clear();
    p->EdtRepresentante->setText(c.nomeRepresentante);
    // A representative's own orders are always his: the box ignores taps.
    p->EdtRepresentante->setAttribute(Qt::WA_TransparentForMouseEvents, c.representanteFixo);
    p->EdtTransportadora->clear();
    p->EdtPrazo->clear();
    p->MemoObs->clear();
    MarcaTipoPreco(p, c.atacado, false);
    p->LayoutTipoPreco->setVisible(c.tipoPrecoVisivel);
    p->DateEditEntrega->setDate(c.entrega);
}

// Loads the header page from the order being edited.
void TFormPrincipal::CarregaCabecalho()
{
    PaginaCliente* p = TabItemCliente;
    CabecalhoCarregado c;
    QString erro;
    if (!vendas::CarregaCabecalho(dm, &c, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    if (!c.existe)
        return;
    EditClienteCPFTag = false;
    p->EditClienteCPF->setText(c.documento);
    p->EditClienteNome->setText(c.nome);
    p->EdtRepresentante->setText(c.nomeRepresentante);
    p->EdtTransportadora->setText(c.nomeTransportadora);
    p->EdtPrazo->setText(c.descricaoPrazo);
    // The picker cannot be empty: an order without a delivery date shows today, the date a new
    // order would take, rather than whatever the picker held before.
    p->DateEditEntrega->setDate(c.entrega.isValid() ? c.entrega : Clock::today());
    p->MemoObs->setPlainText(c.observacao);
    p->PopBoxFormaPagto->setCurrentIndex(c.indiceFormaPagto);
    // A header stored without a freight type keeps the entry the page shows ("Incluir Vendas"
    // has just put "9 - Sem frete" there).
    if (c.indiceFrete >= 0)
        p->PopBoxFrete->setCurrentIndex(c.indiceFrete);
    MarcaTipoPreco(p, c.atacado, !c.atacado);
    // As on a new order: editions S and F sell at wholesale only, and a representative's
    // orders stay his.
    p->LayoutTipoPreco->setVisible(dm.BASE_DADOS == u'N');
    p->EdtRepresentante->setAttribute(Qt::WA_TransparentForMouseEvents, estado.tipo_usuario == 1);
}

// ---------------------------------------------------------------- document box

void TFormPrincipal::EditClienteCPFKeyDown()
{
    QLineEdit* box = TabItemCliente->EditClienteCPF;
    QString doc = box->text();
    if (ValidaCNPJ_CPF(doc)) {
        box->setText(doc);
        PassaFoco(box);
        return;
    }
    // While the question is open, leaving the box must not look the customer up.
    EditClienteCPFTag = true;
    const bool denovo = Mensagens().OkCancelar(QString::fromUtf8(kPerguntaDocumentoInvalido));
    EditClienteCPFTag = false;
    if (denovo) {
        box->setFocus();
        box->selectAll();
    } else {
        box->clear();
        PassaFoco(box);
    }
}

void TFormPrincipal::EditClienteCPFExit()
{
    PaginaCliente* p = TabItemCliente;
    QLineEdit* box = p->EditClienteCPF;
    ResultadoDocumento r;
    QString erro;
    if (!SaiDocumentoCliente(dm, box->text(), EditClienteCPFTag, &r, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    switch (r.saida) {
    case SaidaDocumento::Limpo:
        p->EditClienteNome->clear();
        break;
    case SaidaDocumento::Invalido: {
        EditClienteCPFTag = true;
        const bool denovo = Mensagens().OkCancelar(QString::fromUtf8(kPerguntaDocumentoInvalido));
        EditClienteCPFTag = false;
        p->EditClienteNome->clear();
        if (denovo) {
            box->setFocus();
            box->selectAll();
        } else {
            box->clear();
        }
        break;
    }
    case SaidaDocumento::Encontrado:
        box->setText(r.documento);
        MostraPadroes(p, r.padroes);
        break;
    case SaidaDocumento::NaoEncontrado:
        box->setText(r.documento);
        MostraPadroes(p, r.padroes);
        if (!r.aviso.isEmpty())
            Mensagens().Mensagem(r.aviso);
        break;
    }
}

// ---------------------------------------------------------------- screens opened by taps

void TFormPrincipal::EditClienteNomeClick()
{
    PaginaCliente* p = TabItemCliente;
    const ClienteGuardado antes = GuardaCliente(p, estado.CodigoCliente);
    QDialog* tela = CriaTela(telasCabecalho.PesquisaCliente);
    if (!tela)
        return;
    LimpaCliente(p, &estado.CodigoCliente);
    tela->setProperty("tipo", estado.tipo_usuario);
    AbreTela(tela, [this, antes](int resultado) {
        PaginaCliente* p = TabItemCliente;
        if (resultado != QDialog::Accepted && estado.CodigoCliente == -1) {
            RestauraCliente(p, &estado.CodigoCliente, antes);
            return;
        }
        QString doc = p->EditClienteCPF->text();
        if (ValidaCNPJ_CPF(doc))
            p->EditClienteCPF->setText(doc);
        else
            p->EditClienteCPF->clear();
    });
}

void TFormPrincipal::SpeedButtonIncluirClienteClick()
{
    PaginaCliente* p = TabItemCliente;
    const ClienteGuardado antes = GuardaCliente(p, estado.CodigoCliente);
    QDialog* tela = CriaTela(telas.IncluiCliente);
    if (!tela)
        return;
    LimpaCliente(p, &estado.CodigoCliente);
    tela->setProperty("pedido", true);
    tela->setProperty("IdCliente", -1);
    QPointer<QDialog> guarda(tela);
    AbreTela(tela, [this, antes, guarda](int resultado) {
        PaginaCliente* p = TabItemCliente;
        const int id = guarda ? guarda->property("IdCliente").toInt() : -1;
        if (resultado != QDialog::Accepted && id == -1) {
            RestauraCliente(p, &estado.CodigoCliente, antes);
            return;
        }
        const QString cpf = guarda ? guarda->property("cpf").toString() : QString();
        const QString nome = guarda ? guarda->property("nome").toString() : QString();
        p->EditClienteCPF->setText(!uUtil::SoNumeros(cpf).isEmpty() ? cpf : QString());
        p->EditClienteNome->setText(nome);
        // The new customer is chosen at once, so the header can be confirmed without leaving
        // the document box first.
        if (id > 0 && estado.CodigoCliente == -1) {
            PadroesCliente c;
            QString erro;
            if (TomaClienteRegistrado(dm, id, &c, &erro))
                MostraPadroes(p, c);
            else
                Mensagens().Mensagem(erro);
        }
    });
}

void TFormPrincipal::SpeedButtonAlterarClienteClick()
{
    const QString recusa = MensagemAlterarCliente(estado.CodigoCliente);
    if (!recusa.isEmpty()) {
        Mensagens().Mensagem(recusa);
        return;
    }
    PaginaCliente* p = TabItemCliente;
    const ClienteGuardado antes = GuardaCliente(p, estado.CodigoCliente);
    QDialog* tela = CriaTela(telas.IncluiCliente);
    if (!tela)
        return;
    tela->setProperty("pedido", false);
    tela->setProperty("IdCliente", estado.CodigoCliente);
    QPointer<QDialog> guarda(tela);
    AbreTela(tela, [this, antes, guarda](int resultado) {
        PaginaCliente* p = TabItemCliente;
        // Left without saving: the header keeps the customer it showed.
        if (resultado != QDialog::Accepted || !guarda) {
            p->EditClienteCPF->setText(antes.documento);
            p->EditClienteNome->setText(antes.nome);
            return;
        }
        const QString cpf = guarda->property("cpf").toString();
        p->EditClienteCPF->setText(!uUtil::SoNumeros(cpf).isEmpty() ? cpf : QString());
        p->EditClienteNome->setText(guarda->property("nome").toString());
    });
}

void TFormPrincipal::AplicaClienteEscolhido(const PadroesCliente& c)
{
    PaginaCliente* p = TabItemCliente;
    AplicaPadroes(estado, c);
    p->EditClienteCPF->setText(c.documento);
    MostraPadroes(p, c);
}

void TFormPrincipal::EdtRepresentanteClick()
{
    if (TabItemCliente->EdtRepresentante->testAttribute(Qt::WA_TransparentForMouseEvents))
        return;
    AbreTela(telasCabecalho.PesquisaRepresentante);
}

void TFormPrincipal::EdtTransportadoraClick()
{
    AbreTela(telasCabecalho.PesquisaTransportadora);
}

void TFormPrincipal::EdtPrazoClick()
{
    AbreTela(telasCabecalho.PesquisaPrazo);
}

// ---------------------------------------------------------------- confirmation

void TFormPrincipal::BtnClienteConfirmarClick()
{
    PaginaCliente* p = TabItemCliente;
    PaginaCabecalho pg;
    pg.documento = p->EditClienteCPF->text();
    pg.nome = p->EditClienteNome->text();
    pg.prazo = p->EdtPrazo->text();
    pg.entrega = p->DateEditEntrega->date();
    pg.observacao = p->MemoObs->toPlainText();
    pg.indiceFormaPagto = p->PopBoxFormaPagto->currentIndex();
    pg.indiceFrete = p->PopBoxFrete->currentIndex();
    pg.atacado = p->RadioButtonAtacado->isChecked();
    pg.varejo = p->RadioButtonVarejo->isChecked();

    const ResultadoCabecalho r = ConfirmaCabecalho(dm, pg);
    if (r.prazoPadrao)
        p->EdtPrazo->setText(r.descricaoPrazo);
    if (r.entregaPadrao)
        p->DateEditEntrega->setDate(r.entrega);
    if (!r.documento.isEmpty() || pg.documento.isEmpty())
        p->EditClienteCPF->setText(r.documento);
    if (!r.gravado) {
        if (r.focoDocumento) {
            p->EditClienteCPF->setFocus();
            p->EditClienteCPF->selectAll();
        }
        Mensagens().Mensagem(r.mensagem);
        return;
    }
    MostraClienteNosCabecalhos(r.cabecalhoDocumento, r.cabecalhoNome);
    if (r.limpaBusca) {
        TabItemProduto->EditProduto->clear();
        TabItemQuantidade->EditObservacao->clear();
        ItemEditado = 0;
    }
    MudaPagina(Produto);
    TabItemProduto->EditProduto->setFocus();
}

} // namespace vendas
