// Quantity page of the main screen: a new line for the product chosen on the product page, or a
// line of the order being edited reopened from the order items page. Whole, half and quarter
// steps (fractions only after the user accepted them), a typed quantity, the stock check when
// stock reservation is on, and the confirm and delete of the line.

#include "app/ui/DadosProduto.h"
#include "app/ui/uClientPrincipal.h"
#include "common/Documentos.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/Catalogo.h"
#include "order/ItensConta.h"
#include "order/ValorItem.h"
#include "pages/ui/PaginaQuantidade.h"
#include "ui/Fotos.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <cmath>

namespace vendas {

namespace {

const QString kUmQuarto = QStringLiteral("¼");
const QString kMeio = QStringLiteral("½");
const QString kQuantidadeInvalida = QStringLiteral("Quantidade inválida, informe novamente");

// Typed quantity: digits and one decimal comma; a full stop is taken as the comma.
class ValidadorQuantidade : public QValidator {
public:
    using QValidator::QValidator;
    // Nothing is reported as Intermediate, so an empty box or a lone comma passes here and is left
    // for LeQuantidade to judge at confirm. "1.5" turns into "1,5", while "1,5,2" is refused.
    State validate(QString& input, int&) const override
    {
        input.replace(QLatin1Char('.'), QLatin1Char(','));
        for (QChar c : input)
            if (!c.isDigit() && c != QLatin1Char(','))
                return Invalid;
        return input.count(QLatin1Char(',')) > 1 ? Invalid : Acceptable;
    }
};

// Whole number shown by the quantity label, or -1 for "¼", "½" or anything else.
int Inteiro(const QString& rotulo)
{
    double v = 0;
    // "2,5" reads as a number but differs from its floor, so it gives -1. "0" gives 0, which the
    // callers tell apart from -1.
    if (!LeQuantidade(rotulo, &v) || v != std::floor(v) || v < 0)
        return -1;
    return int(v);
}

// Reverse of TextoRotulo for the two fraction signs; other text goes through LeQuantidade, and the
// result counts only when ok is true.
double ValorRotulo(const QString& rotulo, bool* ok)
{
    *ok = true;
    if (rotulo == kUmQuarto)
        return 0.25;
    if (rotulo == kMeio)
        return 0.5;
    double v = 0;
    *ok = LeQuantidade(rotulo, &v);
    return v;
}

QString TextoRotulo(double quantidade)
{
    // 0.25 and 0.5 are exact in binary, so comparing with == is reliable here. Other fractions,
    // such as 0.75, are written as plain numbers.
    if (quantidade == 0.25)
        return kUmQuarto;
    if (quantidade == 0.5)
        return kMeio;
    return NumeroPadrao(quantidade);
}

void InstalaValidadorQuantidade(QLineEdit* edit)
{
    // A box that already has a validator keeps it; a new one belongs to the box and is deleted
    // with it.
    if (!edit->validator())
        edit->setValidator(new ValidadorQuantidade(edit));
}

} // namespace

// To be called once: there is no flag as in LigaSinaisProduto, and a second set of connections
// would make one tap on plus add two.
void TFormPrincipal::LigaSinaisQuantidade()
{
    PaginaQuantidade* q = TabItemQuantidade;
    connect(q->SpeedButtonMais, &QToolButton::clicked, this, &TFormPrincipal::SpeedButtonMaisClick);
    connect(q->SpeedButtonMenos, &QToolButton::clicked, this, &TFormPrincipal::SpeedButtonMenosClick);
    connect(q->LabelQuantidade, &TRotuloClicavel::clicked, this, &TFormPrincipal::LabelQuantidadeClick);
    connect(q->ImageProduto, &TRotuloClicavel::clicked, this, &TFormPrincipal::ImageProdutoClick);
    InstalaValidadorQuantidade(q->EditQuantidade);
    connect(q->EditQuantidade, &QLineEdit::editingFinished, this, &TFormPrincipal::EditQuantidadeExit);
    connect(q->EditObservacao, &QLineEdit::textEdited, this, &TFormPrincipal::EditObservacaoTyping);
    connect(
        q->BtnQuantidadeConfirmar, &QPushButton::clicked, this, &TFormPrincipal::BtnQuantidadeConfirmarClick);
    connect(q->BtnQuantidadeExcluir, &QPushButton::clicked, this, &TFormPrincipal::BtnQuantidadeExcluirClick);
}

void TFormPrincipal::MostraFotoQuantidade(const QPixmap& foto)
{
    // The photo is kept as given, even when null, and only the label gets the round cut or the
    // "not found" picture. GravaItemQuantidade saves this field, so the placeholder is not written
    // into the order line.
    DadosProduto().fotoQuantidade = foto;
    TabItemQuantidade->ImageProduto->setPixmap(
        FotoCircular(foto.isNull() ? FotoNaoEncontrada() : foto, TabItemQuantidade->ImageProduto->width()));
    Q_EMIT fotoQuantidadeMudou();
}

void TFormPrincipal::AbreQuantidadeNovaLinha(int linha, const QVariant& cor, const QString& tamanho)
{
    TDadosProduto& d = DadosProduto();
    PaginaQuantidade* q = TabItemQuantidade;
    const MemTable& t = d.FDMemTableProdutos;
    if (linha < 0 || linha >= t.linhas())
        return;
    double estoque = 0;
    QString erro;
    // The stock is read before any state changes, so a failure leaves the current page and the
    // item being edited as they were.
    if (!EstoqueNovaLinha(dm, t, linha, &estoque, &erro)) {
        Mensagens().Mensagem(MensagemFalhaCatalogo());
        return;
    }
    // 0 marks a new line: GravaItemQuantidade inserts for 0 and updates for other values.
    // Releasing ConfirmandoItem lets the confirm button work again after the previous line.
    ItemEditado = 0;
    ConfirmandoItem = false;
    d.linhaEscolhida = linha;
    d.corEscolhida = cor;
    d.tamanhoEscolhido = tamanho;
    d.obsOriginal.clear();

    // AbreItemNaQuantidade may have hidden this box for a grid product.
    q->EditObservacao->show();
    ModoFracao = false;
    q->EditQuantidade->hide();
    q->LabelCaptionQuantidade->hide();
    // This is the quantity split off the search text, so "3*123" opens the page with 3.
    q->LabelQuantidade->setText(NumeroPadrao(estado.quantidade_global));

    QString legenda = t.texto(linha, QStringLiteral("NOME"));
    if (dm.BASE_DADOS == u'N') {
        // Without a colour or size from the caller, the values kept in estado name them in the
        // caption.
        const QVariant numeroCor = cor.isNull() ? QVariant(estado.VAR_COR_ANTIGOS.trimmed()) : cor;
        QString nomeCor;
        DadosCor(dm, numeroCor, &nomeCor, nullptr);
        legenda += QStringLiteral(" - ") + nomeCor + QStringLiteral(" - ")
            + (tamanho.trimmed().isEmpty() ? estado.VAR_TAM_ANTIGOS : tamanho);
    }
    q->LabelProduto->setText(legenda);

    // Kept as number text and read back by the stock check at confirm; the label below uses a
    // different format meant for display.
    d.estoqueTexto = NumeroPadrao(estoque);
    q->LabelDetalhes->setText(FormataNumero(estoque, Padrao::Quantidade) + QLatin1Char(' ')
        + t.texto(linha, QStringLiteral("UNIDADE")).trimmed() + QString(8, QLatin1Char(' '))
        + QStringLiteral("R$ ")
        + FormataNumero(t.real(linha, QStringLiteral("PRECO_UTILIZADO")), Padrao::PrecoItem));
    MostraFotoQuantidade(d.fotoQuantidade);

    estado.Codigo_Produto_Foto = t.texto(linha, QStringLiteral("CODIGO"));
    MudaPagina(Quantidade);
}

// Reopens an existing order line for editing. The line is read first, so a failed read changes
// nothing, and its id in ItemEditado makes confirm update it and lets delete act on it.
void TFormPrincipal::AbreItemNaQuantidade(int contaItensId)
{
    TDadosProduto& d = DadosProduto();
    PaginaQuantidade* q = TabItemQuantidade;
    ItemConta item;
    QString erro;
    if (!LeItemConta(dm, contaItensId, &item, &erro)) {
        Mensagens().Mensagem(MensagemFalhaCatalogo());
        return;
    }
    ItemEditado = contaItensId;
    ConfirmandoItem = false;
    ModoFracao = false;
    estado.Codigo_Produto_Foto = item.codProd;
    // No list row belongs to this line. -1 matches no row, so a late list download cannot take
    // over its picture.
    d.linhaEscolhida = -1;
    d.obsOriginal = item.observacao;

    q->LabelProduto->setText(item.nome + QStringLiteral(" - ") + item.nomeCor + QStringLiteral(" - ")
        + (item.detalheTamanho.trimmed().isEmpty() ? item.tamanho : item.detalheTamanho));
    const double estoque = EstoqueLinhaPedido(dm, item.codProd, item.codigoCor, item.tamanho, item.quant);
    d.estoqueTexto = NumeroPadrao(estoque);
    q->LabelDetalhes->setText(FormataNumero(estoque, Padrao::Quantidade) + QLatin1Char(' ') + item.unidade
        + QString(10, QLatin1Char(' ')) + QStringLiteral("R$ ")
        + FormataNumero(item.preco, Padrao::PrecoItem));

    QPixmap foto;
    if (item.foto.isEmpty() || !foto.loadFromData(item.foto))
        foto = QPixmap();
    MostraFotoQuantidade(foto);
    q->LabelQuantidade->setText(TextoRotulo(item.quant));

    // Lines of grid products share the grid's observation, which is not changed here.
    QString m;
    const bool grade = GetTipoGradeProdutos(dm, item.codProd, &m) == 1;
    // The hidden box is also a signal to GravaItemQuantidade, which then writes back obsOriginal
    // instead of the empty text set here.
    q->EditObservacao->setVisible(!grade);
    q->EditObservacao->setText(grade ? QString() : item.observacao);

    MudaPagina(Quantidade);
    q->BtnQuantidadeExcluir->show();
}

// Steps go from ¼ to ½ to 1 and then by whole numbers; a label such as "2,5" goes to 1. Reaching 1
// from ½ keeps ModoFracao, so stepping down again does not repeat the question. A step from a
// whole number clears it: after 1, 2, 1 the next step down asks again.
void TFormPrincipal::SpeedButtonMaisClick()
{
    TRotuloClicavel* l = TabItemQuantidade->LabelQuantidade;
    const QString r = l->text();
    if (r == kUmQuarto) {
        l->setText(kMeio);
    } else if (r == kMeio) {
        l->setText(QStringLiteral("1"));
    } else {
        const int n = Inteiro(r);
        l->setText(QString::number(n < 0 ? 1 : n + 1));
        ModoFracao = false;
    }
}

void TFormPrincipal::SpeedButtonMenosClick()
{
    TRotuloClicavel* l = TabItemQuantidade->LabelQuantidade;
    const QString r = l->text();
    const int n = Inteiro(r);
    if (n > 1) {
        l->setText(QString::number(n - 1));
        return;
    }
    // Here the whole number is 0 or the label is something like "2,5"; only 1, ½ and ¼ go on to
    // the fraction steps.
    if (n != 1 && r != kMeio && r != kUmQuarto) {
        l->setText(QStringLiteral("1")); // nothing sensible to step down from
        return;
    }
    // Asked once until ModoFracao is cleared. An order line reopened at ½ or ¼ is asked too, and
    // refusing puts the label at 1.
    if (!ModoFracao) {
        if (!Mensagens().OkCancelar(QStringLiteral("Deseja fracionar a quantidade?"))) {
            l->setText(QStringLiteral("1"));
            ModoFracao = false;
            return;
        }
        ModoFracao = true;
    }
    // ¼ matches neither test and stays, being the smallest step.
    if (n == 1)
        l->setText(kMeio);
    else if (r == kMeio)
        l->setText(kUmQuarto);
}

// Switches from the step buttons to typing. The visible edit box is what later tells
// GravaItemQuantidade to read the typed value. A fraction sign is carried over as a number, so ½
// becomes "0,5"; a label that cannot be read leaves the box's text alone.
void TFormPrincipal::LabelQuantidadeClick()
{
    PaginaQuantidade* q = TabItemQuantidade;
    bool ok = false;
    const double v = ValorRotulo(q->LabelQuantidade->text(), &ok);
    q->LabelQuantidade->hide();
    q->SpeedButtonMais->hide();
    q->SpeedButtonMenos->hide();
    if (ok)
        q->EditQuantidade->setText(NumeroPadrao(v));
    q->EditQuantidade->show();
    q->LabelCaptionQuantidade->show();
    q->EditQuantidade->setFocus();
    q->EditQuantidade->selectAll();
}

void TFormPrincipal::EditQuantidadeExit()
{
    QLineEdit* e = TabItemQuantidade->EditQuantidade;
    const QString filtrado = FiltraNumero(e->text(), 3);
    if (filtrado != e->text())
        e->setText(filtrado);
}

void TFormPrincipal::EditObservacaoTyping()
{
    // The warning starts at 50 characters and repeats on each further edit at that length; the
    // text itself is not cut.
    if (TabItemQuantidade->EditObservacao->text().size() > 49)
        Mensagens().Mensagem(QStringLiteral("Observação com tamanho máximo permitido."));
}

void TFormPrincipal::ImageProdutoClick()
{
    AbreTela(telas.VisualizaFotos);
}

void TFormPrincipal::BtnQuantidadeConfirmarClick()
{
    // One line per confirm: a second tap while (or after) the line is written does nothing.
    if (ConfirmandoItem)
        return;
    ConfirmandoItem = true;
    // The flag is released only on failure, so the user can correct and retry. After success it
    // stays set until a product or an order line is opened on this page again.
    if (!GravaItemQuantidade())
        ConfirmandoItem = false;
}

bool TFormPrincipal::GravaItemQuantidade()
{
    TDadosProduto& d = DadosProduto();
    PaginaQuantidade* q = TabItemQuantidade;
    // isHidden looks at the box's own state. isVisible would also be false whenever a parent is
    // not shown.
    const bool digitada = !q->EditQuantidade->isHidden();
    QString texto;
    double quantidade = 0;
    if (digitada) {
        // Filters the text here as well, so the value read does not depend on the box having lost
        // focus first.
        EditQuantidadeExit();
        texto = q->EditQuantidade->text();
        if (!LeQuantidade(texto, &quantidade)) {
            Mensagens().Mensagem(kQuantidadeInvalida);
            q->EditQuantidade->setFocus();
            return false;
        }
    } else {
        texto = q->LabelQuantidade->text();
        bool ok = false;
        quantidade = ValorRotulo(texto, &ok);
        if (!ok) {
            Mensagens().Mensagem(kQuantidadeInvalida);
            return false;
        }
    }
    quantidade = uUtil::RoundTo(quantidade, 3);
    // After rounding to three decimals the smallest valid amount is 0.001. Testing against half of
    // that catches zero and negative values without relying on an exact comparison: 0.0004 rounds
    // to 0 and is refused.
    if (quantidade < 0.0005) {
        Mensagens().Mensagem(texto + QLatin1Char(' ') + kQuantidadeInvalida);
        return false;
    }
    if (estado.empenha) {
        double disponivel = 0;
        // Stock text that cannot be read counts as none available.
        if (!LeQuantidade(d.estoqueTexto, &disponivel))
            disponivel = 0;
        if (QuantidadeExcede(quantidade, disponivel)) {
            Mensagens().Mensagem(QStringLiteral("Solicitado ") + FormataNumero(quantidade, Padrao::Quantidade)
                + QStringLiteral(", mas só esta disponível ") + FormataNumero(disponivel, Padrao::Quantidade)
                + QStringLiteral(". Verifique!!"));
            if (digitada)
                q->EditQuantidade->setFocus();
            return false;
        }
    }
    QString erro;
    bool ok;
    if (ItemEditado != 0) {
        const QString obs = q->EditObservacao->isHidden() ? d.obsOriginal : q->EditObservacao->text();
        ok = AtualizaItemConta(dm, ItemEditado, quantidade, obs, &erro);
    } else {
        // The new line is taken from row linhaEscolhida of the search results, so that table must
        // still be the one the product was chosen from.
        ok = InsereItemConta(dm, d.FDMemTableProdutos, d.linhaEscolhida, quantidade,
            q->EditObservacao->text(), FotoPng(d.fotoQuantidade), nullptr, &erro);
    }
    if (!ok) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível gravar o item.\r\n") + erro);
        return false;
    }
    // The editing state is cleared only once the line is written; after a failure the page keeps
    // its input for another try.
    ItemEditado = 0;
    ModoFracao = false;
    q->EditQuantidade->hide();
    q->LabelCaptionQuantidade->hide();
    q->BtnQuantidadeExcluir->hide();
    MudaPagina(Pedido); // its entry step reopens the lines and their photos
    return true;
}

void TFormPrincipal::BtnQuantidadeExcluirClick()
{
    // A new line is not stored yet, so there is nothing to delete.
    if (ItemEditado == 0)
        return;
    if (!Mensagens().OkCancelar(QStringLiteral("Deseja excluir este item?")))
        return;
    QString erro;
    // A failed delete keeps ItemEditado and the page, so the line can still be changed or deleted
    // again.
    if (!ExcluiItemConta(dm, ItemEditado, &erro)) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível excluir o item.\r\n") + erro);
        return;
    }
    ItemEditado = 0;
    ModoFracao = false;
    TabItemQuantidade->BtnQuantidadeExcluir->hide();
    MudaPagina(Pedido);
}

} // namespace vendas
