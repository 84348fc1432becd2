// Product page of the main screen: the search with its quantity prefix and paging, the details
// and thumbnails of the visible entries, the barcode reading and the choice of a product, which
// leads to the quantity page, the colour and size grid, or a message.

#include "app/ui/DadosProduto.h"
#include "app/ui/uClientPrincipal.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/Catalogo.h"
#include "order/ItensConta.h"
#include "order/ui/uProdutoGrade.h"
#include "pages/ui/DialogoLeitura.h"
#include "pages/ui/PaginaProduto.h"
#include "ui/AvisoVazio.h"
#include "ui/Fotos.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uMensagens.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace vendas {

namespace {

const QString kFalhaPesquisa = QStringLiteral("TENTE NOVAMENTE!!\r\nOu verifique o servidor e a rede.");
const QString kPrecoZero = QStringLiteral("Produto com preço zero.");
const QString kCadastroIncompleto
    = QStringLiteral("Produto com cadastro incompleto, verifique a precificação e os tamanhos.");

// Enter in the search box, seen before the box's own Enter-as-Tab.
class FiltroEnterProduto : public QObject {
public:
    FiltroEnterProduto(TFormPrincipal& f, QObject* pai)
        : QObject(pai)
        , f_(f)
    {
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            // EditProdutoKeyDownEnter returns true on each of its paths, so Enter stops here and
            // the box's own handling of it does not run; other keys go on to the base class.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
                return f_.EditProdutoKeyDownEnter();
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    // Held by reference, so the form has to outlive the filter. The filter is a child of the
    // search box and is deleted with it.
    TFormPrincipal& f_;
};

QString TextoPreco(const MemTable& t, int linha)
{
    // Price type 2 has no fixed price to show, so PRECO_UTILIZADO is not read for it.
    if (t.texto(linha, QStringLiteral("TIPO_PRECO")).trimmed() == QLatin1String("2"))
        return QStringLiteral("Preço variável.");
    return QStringLiteral("R$ ")
        + FormataNumero(t.real(linha, QStringLiteral("PRECO_UTILIZADO")), Padrao::Dinheiro);
}

// Builds one list entry from a table row. The code and photo hash go in under their own roles,
// since CarregaDetalhesVisiveis and ListViewProdutoItemClick read them back from the item. The
// caller owns the result until appendRow hands it to the model.
QStandardItem* Entrada(const MemTable& t, int linha)
{
    auto* i = new QStandardItem(t.texto(linha, QStringLiteral("NOME")));
    i->setData(t.texto(linha, QStringLiteral("UNIDADE")).trimmed(), TMultiDetailItemAppearance::Detail1);
    i->setData(TextoPreco(t, linha), TMultiDetailItemAppearance::Detail2);
    i->setData(QStringLiteral("Estoque: ")
            + FormataNumero(t.real(linha, QStringLiteral("ESTOQUE_ATUAL")), Padrao::Quantidade),
        TMultiDetailItemAppearance::Detail3);
    i->setData(t.texto(linha, QStringLiteral("CODIGO")), PaginaProduto::PapelCodigo);
    i->setData(t.texto(linha, QStringLiteral("MD5_FOTO")).trimmed(), PaginaProduto::PapelMd5Foto);
    return i;
}

// Splits "3*123" into the quantity 3 and the text "123". Without "*" (outside a coded suffix)
// the quantity is 1; a quantity that does not read as a positive number is 1 as well.
void SeparaQuantidade(const QString& texto, double* quantidade, QString* busca)
{
    *quantidade = 1;
    *busca = texto;
    // The search for "*" runs on the text without its coded suffix, so a "*" inside the suffix is
    // not taken for a quantity prefix. The suffix begins at the last "&", or at the last "#" when
    // there is no "&". Since semSufixo is a leading part of texto, a position found in it is valid
    // in texto too.
    QString semSufixo = texto;
    const FormaBusca f = AnalisaBusca(texto);
    if (f.codificada) {
        int sep = texto.lastIndexOf(QLatin1Char('&'));
        if (sep < 0)
            sep = texto.lastIndexOf(QLatin1Char('#'));
        if (sep >= 0)
            semSufixo = texto.left(sep);
    }
    const int estrela = semSufixo.indexOf(QLatin1Char('*'));
    if (estrela < 0)
        return;
    QString q = texto.left(estrela).trimmed();
    q.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = q.toDouble(&ok);
    if (ok && v > 0 && std::isfinite(v))
        *quantidade = v;
    *busca = uUtil::Trim(texto.mid(estrela + 1));
}

// Compares the price as it would be displayed, not the raw number, so a tiny price that shows as
// 0,00 counts as zero too.
bool PrecoZero(const MemTable& t, int linha)
{
    return FormataNumero(t.real(linha, QStringLiteral("PRECO_UTILIZADO")), Padrao::Dinheiro)
        == QLatin1String("0,00");
}

} // namespace

// Finds the page's data among the form's direct children and creates it on first use, so callers
// need no set-up order. LigaSinaisProduto calls back into this method, so the new object must
// already be findable under the name "DadosProduto" once constructed, or the two would call each
// other without end.
TDadosProduto& TFormPrincipal::DadosProduto()
{
    if (auto* d = findChild<TDadosProduto*>(QStringLiteral("DadosProduto"), Qt::FindDirectChildrenOnly))
        return *d;
    auto* d = new TDadosProduto(dm, this);
    LigaSinaisProduto();
    return *d;
}

void TFormPrincipal::DefineScanner(Scanner* scanner)
{
    // Replaces the reader used by BtnCodigoBarrasClick; null goes back to the dialog reader.
    DadosProduto().scanner = scanner;
}

void TFormPrincipal::LigaSinaisProduto()
{
    TDadosProduto& d = DadosProduto();
    // Wires the page once, since a second set of connections would run each handler twice per
    // signal. If this call is the one that creates the data, DadosProduto() calls this method
    // again; the inner call does the wiring and the outer one leaves here.
    if (d.ligado)
        return;
    d.ligado = true;
    PaginaProduto* p = TabItemProduto;
    connect(p->EditProduto, &QLineEdit::textEdited, this, &TFormPrincipal::EditProdutoTyping);
    p->EditProduto->installEventFilter(new FiltroEnterProduto(*this, p->EditProduto));
    connect(TimerPesquisa, &QTimer::timeout, this, &TFormPrincipal::TimerPesquisaTimer);
    connect(TimerMaisList, &QTimer::timeout, this, &TFormPrincipal::TimerMaisListTimer);
    connect(p->ListViewProduto->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &TFormPrincipal::ListViewProdutoScroll);
    connect(p->ListViewProduto, &QListView::clicked, this,
        [this](const QModelIndex& i) { ListViewProdutoItemClick(i.row()); });
    connect(p->BtnCodigoBarras, &QToolButton::clicked, this, &TFormPrincipal::BtnCodigoBarrasClick);

    FilaFotos& fila = *d.Fotos;
    // The queue asks for the row count when it needs it, so it follows searches and added pages.
    fila.setTamanhoLista([p] { return p->ModeloProdutos->rowCount(); });
    fila.aoReceberFoto = [this, p](int pos, const QByteArray& bytes) {
        QPixmap px;
        const bool ok = px.loadFromData(bytes);
        // A download may end after the list has become shorter; item() then gives null and the
        // photo has no row to go to. Bytes that do not load as an image show the "not found"
        // picture.
        if (QStandardItem* i = p->ModeloProdutos->item(pos))
            i->setData(ok ? px : FotoNaoEncontrada(), Qt::DecorationRole);
        TDadosProduto& dp = DadosProduto();
        // The product being entered on the quantity page gets its photo as soon as it arrives.
        if (ok && pos == dp.linhaEscolhida && ItemEditado == 0)
            MostraFotoQuantidade(px);
    };
    fila.aoFotoNaoEncontrada = [p](int pos) {
        if (QStandardItem* i = p->ModeloProdutos->item(pos))
            i->setData(FotoNaoEncontrada(), Qt::DecorationRole);
    };
}

// Closes the product results, empties the pending rows and photo downloads and the list.
void TFormPrincipal::LimpaListaProdutos()
{
    TDadosProduto& d = DadosProduto();
    // Both timers stop before the data goes, so a pending tick cannot ask for another page of the
    // search being discarded.
    TimerFoto->stop();
    TimerMaisList->stop();
    d.Fotos->limpa();
    // This set holds row numbers. If it were kept, rows of the next search with the same numbers
    // would be taken as already loaded.
    d.requisitadas.clear();
    d.FDMemTableProdutos.limpa();
    d.total_buscado = 0;
    TabItemProduto->ModeloProdutos->clear();
    TabItemProduto->LabelNenhumProduto->Limpa();
}

void TFormPrincipal::EditProdutoTyping()
{
    // Starting a running QTimer restarts it, so the search waits for a pause in the typing. An
    // active timer also tells EditProdutoKeyDownEnter that the list is behind the text.
    TimerPesquisa->start();
}

void TFormPrincipal::TimerPesquisaTimer()
{
    TimerPesquisa->stop();
    // False marks a typed search: it fills the list but does not open a product by itself.
    PesquisaProdutos(false);
}

bool TFormPrincipal::EditProdutoKeyDownEnter()
{
    const QString texto = uUtil::Trim(TabItemProduto->EditProduto->text());
    if (texto.isEmpty())
        return true;
    // Text typed since the last search (a desktop scanner types the code and Enter): search it
    // now, as a reading.
    if (TimerPesquisa->isActive()) {
        TimerPesquisa->stop();
        PesquisaProdutos(true);
        return true;
    }
    QStandardItemModel* m = TabItemProduto->ModeloProdutos;
    // The list already matches the text, so Enter picks the first entry, but only if its name
    // begins with the whole code and a hyphen: "123" accepts "123-..." and not "1234-...".
    if (m->rowCount() > 0 && m->item(0)->text().startsWith(texto + QLatin1Char('-')))
        ListViewProdutoItemClick(0);
    return true;
}

// Runs the search for the text in the box and replaces the list. With direto, used for readings,
// an unambiguous first result is opened at once as if it had been clicked.
void TFormPrincipal::PesquisaProdutos(bool direto)
{
    TDadosProduto& d = DadosProduto();
    PaginaProduto* p = TabItemProduto;
    const QString texto = uUtil::Trim(p->EditProduto->text());
    if (texto.isEmpty()) {
        LimpaListaProdutos();
        return;
    }
    double quantidade = 1;
    QString busca;
    SeparaQuantidade(texto, &quantidade, &busca);
    estado.quantidade_global = quantidade;

    MemTable resultado = TabelaProdutos();
    QString erro;
    // The query fills a local table first, so a failed search leaves the earlier list and its
    // paging as they were.
    if (!GetProdutos(dm, busca, 0, &resultado, &erro)) {
        Mensagens().Mensagem(kFalhaPesquisa);
        return;
    }
    // Filling the model can move the scroll bar, which calls ListViewProdutoScroll. The flag makes
    // it return until table and model are both complete, and the photo queue pauses for the same
    // span.
    d.carregando = true;
    d.Fotos->setPausada(true);
    LimpaListaProdutos();
    d.TextoBusca = busca;
    // Counts the rows asked for, not the rows received; the next page starts from this number.
    d.total_buscado = fmax_prod();
    d.FDMemTableProdutos = resultado;
    // Row i of the model and row i of FDMemTableProdutos are the same product. Clicks, details and
    // photos all rely on this.
    for (int i = 0; i < resultado.linhas(); ++i)
        p->ModeloProdutos->appendRow(Entrada(resultado, i));
    d.carregando = false;
    d.Fotos->setPausada(false);
    if (p->ModeloProdutos->rowCount() > 0)
        p->ListViewProduto->setCurrentIndex(p->ModeloProdutos->index(0, 0));
    p->ListViewProduto->scrollToTop();
    p->LabelNenhumProduto->Pesquisou();
    // Scroll signals were ignored during the fill, so the first visible rows are loaded by this
    // explicit call.
    ListViewProdutoScroll();

    if (!direto || resultado.vazia())
        return;
    // A reading opens the first row when its code or barcode equals the search text without the
    // quantity prefix: "3*789" compares "789". Otherwise it opens only a single result that names
    // a colour; other results stay in the list for the user to choose.
    const bool mesmoCodigo = resultado.texto(0, QStringLiteral("CODIGO")) == busca
        || resultado.texto(0, QStringLiteral("COD_BARRAS")) == busca;
    const bool umaCor
        = resultado.linhas() == 1 && !resultado.texto(0, QStringLiteral("NOME_COR")).trimmed().isEmpty();
    if (mesmoCodigo || umaCor)
        ListViewProdutoItemClick(0);
}

void TFormPrincipal::ListViewProdutoScroll()
{
    TDadosProduto& d = DadosProduto();
    QListView* lv = TabItemProduto->ListViewProduto;
    const int linhas = TabItemProduto->ModeloProdutos->rowCount();
    if (d.carregando || linhas == 0)
        return;
    // Rows take the lines their names need: the visible ones are those under the list's top and
    // bottom edges.
    const QRect visivel = lv->viewport()->rect();
    const QModelIndex topo = lv->indexAt(visivel.topLeft());
    const QModelIndex fundo = lv->indexAt(QPoint(visivel.left(), visivel.bottom()));
    const int primeiro = topo.isValid() ? topo.row() : 0;
    // There is no entry under the bottom edge when the list is shorter than the view, so the last
    // row is used.
    const int ultimo = fundo.isValid() ? fundo.row() : linhas - 1;
    CarregaDetalhesVisiveis(primeiro, ultimo);
    // Asks for more when the last visible row is within two of the total requested. If 20 were
    // requested, row 18 starts the timer and row 17 does not. A search that found only 5 of those
    // 20 reaches at most 4 + 2 = 6 and asks for nothing more.
    if (ultimo + 2 >= d.total_buscado && !TimerMaisList->isActive())
        TimerMaisList->start();
}

void TFormPrincipal::TimerMaisListTimer()
{
    TimerMaisList->stop();
    TDadosProduto& d = DadosProduto();
    if (d.TextoBusca.isEmpty() || d.carregando)
        return;
    MemTable pagina = TabelaProdutos();
    QString erro;
    // On failure total_buscado keeps its value, so a later scroll asks for the same page again.
    if (!GetProdutos(dm, d.TextoBusca, d.total_buscado, &pagina, &erro)) {
        Mensagens().Mensagem(kFalhaPesquisa);
        return;
    }
    d.carregando = true;
    for (int i = 0; i < pagina.linhas(); ++i) {
        QVariantList valores;
        // Values are copied by position, which works because both tables get their columns from
        // TabelaProdutos().
        for (int c = 0; c < pagina.colunas(); ++c)
            valores << pagina.valor(i, c);
        d.FDMemTableProdutos.adiciona(valores);
        TabItemProduto->ModeloProdutos->appendRow(Entrada(pagina, i));
    }
    // Grows by a full page even if fewer rows came. After an empty page the total is out of reach
    // of the last row, so scrolling stops asking.
    d.total_buscado += fmax_prod();
    d.carregando = false;
    // New rows may already be visible, or the view may still be near the end, so the check runs
    // again. An empty page ends the chain.
    if (!pagina.vazia())
        ListViewProdutoScroll();
}

void TFormPrincipal::CarregaDetalhesVisiveis(int primeiro, int ultimo)
{
    TDadosProduto& d = DadosProduto();
    QStandardItemModel* m = TabItemProduto->ModeloProdutos;
    const bool comFoto = TabItemProduto->SwitchExibeFoto->isChecked();
    for (int pos = primeiro; pos <= ultimo && pos < m->rowCount(); ++pos) {
        if (d.requisitadas.contains(pos))
            continue;
        QStandardItem* i = m->item(pos);
        // Rows shown without photos are not put in requisitadas, so they can still be fetched once
        // the switch is on.
        if (!comFoto) {
            i->setData(FotoNaoPesquisada(), Qt::DecorationRole);
            continue;
        }
        d.requisitadas.insert(pos);
        const QString codigo = i->data(PaginaProduto::PapelCodigo).toString();
        i->setData(QStringLiteral("Estoque: ")
                + FormataNumero(
                    d.FDMemTableProdutos.real(pos, QStringLiteral("ESTOQUE_ATUAL")), Padrao::Quantidade),
            TMultiDetailItemAppearance::Detail3);
        // An entry without a photo hash has nothing to download.
        if (i->data(PaginaProduto::PapelMd5Foto).toString().isEmpty()) {
            i->setData(FotoNaoEncontrada(), Qt::DecorationRole);
            continue;
        }
        if (!d.Fotos->aceitaNovos())
            continue;
        d.Fotos->enfileira(pos, EnderecoFoto::miniatura(dm.url_fotos, ClasseProduto(dm, codigo), codigo));
    }
}

void TFormPrincipal::RecarregaFotosVisiveis()
{
    TDadosProduto& d = DadosProduto();
    // Forgets which rows were handled, so the visible ones go through CarregaDetalhesVisiveis
    // again, for instance with a changed photo switch.
    d.requisitadas.clear();
    ListViewProdutoScroll();
}

void TFormPrincipal::BtnCodigoBarrasClick()
{
    TDadosProduto& d = DadosProduto();
    Scanner* s = d.scanner;
    if (!s) {
        // The dialog reader is created at the first use without a set scanner and kept for later
        // readings.
        if (!d.scannerProprio)
            d.scannerProprio = std::make_unique<ScannerDialogo>(this);
        s = d.scannerProprio.get();
    }
    s->le([this](const LeituraCodigo& leitura) { LeituraRecebida(leitura); });
}

void TFormPrincipal::LeituraRecebida(const LeituraCodigo& leitura)
{
    // A search still waiting from typing would otherwise run after the reading and replace its
    // result.
    TimerPesquisa->stop();
    TimerMaisList->stop();
    if (leitura.abortada) {
        TabItemProduto->EditProduto->clear();
        return;
    }
    estado.ultimo_lido = leitura.texto;
    // setText does not emit textEdited, so the search timer is not started and the search below is
    // the only one.
    TabItemProduto->EditProduto->setText(leitura.texto);
    PesquisaProdutos(true);
}

void TFormPrincipal::ListViewProdutoItemClick(int linha)
{
    TDadosProduto& d = DadosProduto();
    QStandardItemModel* m = TabItemProduto->ModeloProdutos;
    // Tested against both the model and the table, because the item is read from one and the
    // prices from the other.
    if (linha < 0 || linha >= m->rowCount() || linha >= d.FDMemTableProdutos.linhas())
        return;
    QStandardItem* item = m->item(linha);
    CarregaDetalhesVisiveis(linha, linha);
    const MemTable& t = d.FDMemTableProdutos;
    const QString codigo = item->data(PaginaProduto::PapelCodigo).toString();

    // The photo of the chosen product goes to the quantity page's picture, which the quantity
    // page and the grid show and copy into the lines: the one already downloaded, else none
    // until the download asked for here at once arrives.
    d.linhaEscolhida = linha;
    const QByteArray baixada = d.Fotos->foto(linha);
    QPixmap foto;
    if (baixada.isEmpty() || !foto.loadFromData(baixada))
        foto = QPixmap();
    MostraFotoQuantidade(foto);
    // Asked for only when the entry has a photo hash. linhaEscolhida is already set, so the
    // arrival handler recognises the row and updates the quantity page.
    if (foto.isNull() && !item->data(PaginaProduto::PapelMd5Foto).toString().isEmpty())
        d.Fotos->enfileiraPrimeiro(
            linha, EnderecoFoto::miniatura(dm.url_fotos, ClasseProduto(dm, codigo), codigo));

    // A coded search whose row has a colour already fixes colour and size, so the grid type is not
    // looked up and the quantity page opens directly.
    if (AnalisaBusca(d.TextoBusca).codificada && !t.nulo(linha, QStringLiteral("CODIGO_COR"))) {
        AbreQuantidadeNovaLinha(
            linha, t.valor(linha, QStringLiteral("CODIGO_COR")), t.texto(linha, QStringLiteral("TAMANHO")));
        return;
    }

    estado.Codigo_Produto_Foto = codigo;
    QString mensagem;
    // Type 0 goes to the quantity page, 1 opens the grid, 2 shows the text returned in mensagem,
    // and a negative value is a failed lookup. Type 0 with price type 2 matches none of these and
    // ends in the incomplete registration message.
    const int tipo = GetTipoGradeProdutos(dm, codigo, &mensagem);
    const QString tipoPreco = t.texto(linha, QStringLiteral("TIPO_PRECO")).trimmed();
    if (tipo < 0) {
        Mensagens().Mensagem(MensagemFalhaCatalogo());
    } else if (tipo == 0 && tipoPreco != QLatin1String("2")) {
        if (PrecoZero(t, linha))
            Mensagens().Mensagem(kPrecoZero);
        else
            AbreQuantidadeNovaLinha(linha);
    } else if (tipo == 1) {
        // Only price type 1 is stopped for a zero price here; the grid opens for the other price
        // types.
        if (tipoPreco == QLatin1String("1") && PrecoZero(t, linha)) {
            Mensagens().Mensagem(kPrecoZero);
            return;
        }
        QToolButton* voltar = TabItemProduto->BtnProdutoVoltar;
        // The back button stays off while the grid exists. It comes back when the grid is
        // destroyed, or at once if the grid could not be opened. The button is the connection's
        // context, so the handler is dropped if the button goes first.
        voltar->setEnabled(false);
        TFormProdutoGrade* grade = TFormProdutoGrade::Abre(*this, codigo, [this] { AtualizaSubTotais(); });
        if (!grade)
            voltar->setEnabled(true);
        else
            connect(grade, &QObject::destroyed, voltar, [voltar] { voltar->setEnabled(true); });
    } else if (tipo == 2) {
        Mensagens().Mensagem(mensagem);
    } else {
        Mensagens().Mensagem(kCadastroIncompleto);
    }
}

} // namespace vendas
