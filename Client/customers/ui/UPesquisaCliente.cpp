/*
 * Searches the device's customers, optionally narrowed to a state and a city, and hands the tapped
 * one to the main form. Both filter handlers only restart the base class's search timer; the
 * search then calls Consulta, which reads the filters as they stand, and MontaLinha, which turns a
 * table row into a list item. A tap indexes Tabela by the same row number, so list and table must
 * keep the same order. The customer's defaults reach the main form before the dialog is accepted,
 * and a refused customer leaves the screen open.
 */
#include "customers/ui/UPesquisaCliente.h"

#include "app/ui/uClientPrincipal.h"
#include "order/Cabecalho.h"
#include "pages/ui/PaginaCliente.h"
#include "store/Db.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {

// A filter row: caption, list box and its clear button.
QWidget* LinhaFiltro(const QString& rotulo, const QString& nomeLista, const QString& nomeLimpa, QWidget* pai,
    QComboBox** lista, QToolButton** limpa)
{
    // The caption sits above the list, so that a long city name keeps the row's width.
    auto* w = new QWidget(pai);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(Estilo::Rotulo(rotulo, w));
    auto* l = new QHBoxLayout;
    l->setContentsMargins(0, 0, 0, 0);
    v->addLayout(l);
    *lista = new QComboBox(w);
    (*lista)->setObjectName(nomeLista);
    (*lista)->setMinimumHeight(Estilo::kAlvoToque);
    (*lista)->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    (*lista)->setMinimumContentsLength(4);
    // The stretch gives the list box all the width that the fixed-size clear button leaves.
    l->addWidget(*lista, 1);
    *limpa = new QToolButton(w);
    (*limpa)->setObjectName(nomeLimpa);
    (*limpa)->setIcon(Estilo::Icone(QStringLiteral("excluir")));
    (*limpa)->setToolTip(QStringLiteral("Limpar"));
    (*limpa)->setFixedSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
    l->addWidget(*limpa);
    // The list and the button are children of the returned row, so hiding or deleting the row
    // takes them along.
    return w;
}

// Reads the first column of each row into *out. A null uf means the statement has no :uf
// parameter, so nothing is bound; an empty but non-null string would still be bound.
bool ListaDistinta(Db& db, const QString& sql, const QString& uf, QStringList* out)
{
    Query q(db, sql);
    if (!uf.isNull())
        q.bind(QStringLiteral("uf"), uf);
    QStringList l;
    while (q.next())
        l << q.value(0).toString();
    // The loop ends both on the last row and on a failure, so the error text tells them apart. On
    // failure *out keeps its old content.
    if (!q.error().isEmpty())
        return false;
    *out = l;
    return true;
}

} // namespace

TPesquisaCliente::TPesquisaCliente(TFormPrincipal& principal, QWidget* pai)
    : TTelaPesquisa(principal, QStringLiteral("PesquisaCliente"), QStringLiteral("Pesquisa Cliente"),
        QStringLiteral("Digite o nome ou cpnj/cpf"), QStringLiteral("Nenhum cliente encontrado."), pai)
{
    LayoutUF = LinhaFiltro(QStringLiteral("UF:"), QStringLiteral("ComboBoxUF"),
        QStringLiteral("ImageLimpaUF"), this, &ComboBoxUF, &ImageLimpaUF);
    LayoutUF->setObjectName(QStringLiteral("LayoutUF"));
    LayoutCidade = LinhaFiltro(QStringLiteral("Cidade:"), QStringLiteral("ComboBoxCidade"),
        QStringLiteral("ImageLimpaCidade"), this, &ComboBoxCidade, &ImageLimpaCidade);
    LayoutCidade->setObjectName(QStringLiteral("LayoutCidade"));
    Filtros()->addWidget(LayoutUF);
    Filtros()->addWidget(LayoutCidade);
    // The city row stays hidden until ComboBoxUFChange sees a state chosen.
    LayoutCidade->hide();
    ImageLimpaUF->hide();
    ImageLimpaCidade->hide();
    connect(ComboBoxUF, &QComboBox::currentIndexChanged, this, &TPesquisaCliente::ComboBoxUFChange);
    connect(ComboBoxCidade, &QComboBox::currentIndexChanged, this, &TPesquisaCliente::ComboBoxCidadeChange);
    // Entry 0 is the blank one added ahead of the names. Selecting it runs the change handler,
    // which hides this button and restarts the search.
    connect(ImageLimpaUF, &QToolButton::clicked, this, [this] { ComboBoxUF->setCurrentIndex(0); });
    connect(ImageLimpaCidade, &QToolButton::clicked, this, [this] { ComboBoxCidade->setCurrentIndex(0); });
}

void TPesquisaCliente::FormShow()
{
    QStringList ufs;
    if (ListaDistinta(principal_.dm.db,
            QStringLiteral(
                "select * from (select distinct(uf) uf from clientes where trim(uf)<>'') order by 1"),
            QString(), &ufs)) {
        // Clearing and refilling would otherwise fire ComboBoxUFChange. If the query failed, the
        // box is left as it was.
        const QSignalBlocker b(ComboBoxUF);
        ComboBoxUF->clear();
        ComboBoxUF->addItem(QString());
        ComboBoxUF->addItems(ufs);
    }
    // The base step runs last, with the state list already in place.
    TTelaPesquisa::FormShow();
}

// Rebuilds the city list for the chosen state and schedules a search. Going back to the blank
// state empties and hides the cities, so an old city cannot narrow the next search.
void TPesquisaCliente::ComboBoxUFChange()
{
    const QString uf = ComboBoxUF->currentText();
    const bool mostra = !uf.trimmed().isEmpty();
    LayoutCidade->setVisible(mostra);
    ImageLimpaUF->setVisible(mostra);
    {
        // Rebuilt without running its own change handler.
        const QSignalBlocker b(ComboBoxCidade);
        ComboBoxCidade->clear();
        ImageLimpaCidade->hide();
        QStringList cidades;
        if (mostra
            && ListaDistinta(principal_.dm.db,
                QStringLiteral("select * from (select distinct(cidade) cidade from clientes where uf=:uf and"
                               " trim(cidade)<>'') order by 1"),
                uf, &cidades)) {
            // The blank first entry stands for "no city" and becomes the current one, so a new
            // state starts with no city chosen.
            ComboBoxCidade->addItem(QString());
            ComboBoxCidade->addItems(cidades);
        }
    }
    // Starting a running timer resets its countdown, so a state and a city picked in quick
    // succession lead to one search.
    TimerPesquisaCliente->start();
}

void TPesquisaCliente::ComboBoxCidadeChange()
{
    ImageLimpaCidade->setVisible(!ComboBoxCidade->currentText().trimmed().isEmpty());
    TimerPesquisaCliente->start();
}

bool TPesquisaCliente::Consulta(const QString& texto, MemTable* out, QString* erro)
{
    const QString uf = ComboBoxUF->currentText();
    // isVisibleTo ignores whether the dialog itself is on screen yet, which isVisible would not. A
    // hidden city row yields a null string.
    const QString cidade = LayoutCidade->isVisibleTo(this) ? ComboBoxCidade->currentText() : QString();
    // An unset property converts to 0 and so takes the general customer query.
    if (property("tipo").toInt() == 1)
        return GetClienteDoRepresentante(principal_.dm, texto, uf, cidade, out, erro);
    return GetCliente(principal_.dm, texto, uf, cidade, out, erro);
}

void TPesquisaCliente::MontaLinha(int linha)
{
    auto* it = new QStandardItem;
    const QString fantasia = Tabela.texto(linha, QStringLiteral("fantasia")).trimmed();
    const QString nome = Tabela.texto(linha, QStringLiteral("nome"));
    // The trade name is the title unless it is blank or a lone dash: " - " trims to "-" and the
    // registered name is shown instead.
    it->setText(fantasia.isEmpty() || fantasia == QLatin1String("-") ? nome : fantasia);
    it->setData(nome, TMultiDetailItemAppearance::Detail1);
    // A customer without a code has not been sent yet and says so. That is also why the tap
    // handler identifies the row by cliente_id.
    const QVariant codigo = Tabela.valor(linha, QStringLiteral("codigo"));
    it->setData(
        codigo.isNull() ? QStringLiteral("Código: a enviar") : QStringLiteral("Código: ") + codigo.toString(),
        TMultiDetailItemAppearance::Detail2);
    it->setData(Tabela.texto(linha, QStringLiteral("cnpj_cpf")), TMultiDetailItemAppearance::Detail3);
    Modelo->appendRow(it);
}

void TPesquisaCliente::ListView1ItemClick(int linha)
{
    if (linha < 0 || linha >= Tabela.linhas())
        return;
    TDMConta& dm = principal_.dm;
    // The search lists bloqueado as a constant; the customer's own flag decides.
    QString bloqueio, erro;
    const int id = int(Tabela.inteiro(linha, QStringLiteral("cliente_id")));
    Query q(dm.db, QStringLiteral("select bloqueado, motivo from clientes where cliente_id = :id"));
    q.bind(QStringLiteral("id"), id);
    if (q.next() && q.value(0).toString() == QLatin1String("S")) {
        QString m = Tabela.texto(linha, QStringLiteral("nome")) + QStringLiteral("\r\nCLIENTE BLOQUADO!");
        const QString motivo = q.value(1).toString();
        if (!motivo.trimmed().isEmpty())
            m += QStringLiteral("\r\nMOTIVO: ") + motivo;
        Mensagens().Mensagem(m);
        // Returning without accept() keeps the list open for another choice.
        return;
    }
    PadroesCliente c;
    if (!PadroesDoCliente(dm.db, Tabela, linha, principal_.estado.tipo_usuario != 1, &c, &erro)) {
        // The fixed failure text is shown here, not the text in erro.
        Mensagens().Mensagem(MensagemFalha());
        return;
    }
    principal_.AplicaClienteEscolhido(c);
    accept();
}

} // namespace vendas
