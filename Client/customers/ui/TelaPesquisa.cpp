/*
 * Runs a search-and-pick dialog: a text box above a list that refills as the user types. Each
 * change of the text restarts a one-shot timer, and its timeout runs Pesquisa, which gets rows
 * from Consulta, keeps them in Tabela and calls MontaLinha for each. A click hands the row number
 * to ListView1ItemClick, so the list model and Tabela must stay in the same order. The first show
 * runs one search before anything is typed.
 */
#include "customers/ui/TelaPesquisa.h"

#include "app/ui/uClientPrincipal.h"
#include "ui/AvisoVazio.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

// Builds and connects the widgets but runs no query; the first data arrives through FormShow.
TTelaPesquisa::TTelaPesquisa(TFormPrincipal& principal, const QString& nomeTela, const QString& titulo,
    const QString& prompt, const QString& nenhum, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(nomeTela);
    setWindowTitle(titulo);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(titulo, this));

    auto* topo = new QWidget(this);
    auto* lt = new QVBoxLayout(topo);
    lt->setContentsMargins(12, 6, 12, 6);
    lt->setSpacing(4);
    LabelAtendente = new TRotuloElidido(topo);
    LabelAtendente->setObjectName(QStringLiteral("LabelAtendente"));
    LabelAtendente->setProperty("papel", "rotulo");
    lt->addWidget(LabelAtendente);
    EditCliente = CriaEdit(QStringLiteral("EditCliente"), prompt, topo, true);
    EditCliente->setClearButtonEnabled(true);
    lt->addWidget(EditCliente);
    // Empty at this point: it reserves a place between the search box and the hint where filter
    // widgets can be added.
    filtros_ = new QVBoxLayout;
    filtros_->setContentsMargins(0, 0, 0, 0);
    filtros_->setSpacing(4);
    lt->addLayout(filtros_);
    LabelDica = new QLabel(QStringLiteral("Consulte e clique no nome desejado"), topo);
    LabelDica->setObjectName(QStringLiteral("LabelDica"));
    LabelDica->setWordWrap(true);
    LabelDica->setProperty("papel", "rotulo");
    lt->addWidget(LabelDica);
    raiz->addWidget(topo);

    ListView1 = new QListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    Modelo = new QStandardItemModel(this);
    ListView1->setModel(Modelo);
    // A view does not take ownership of its delegate, so the dialog is made its parent and frees
    // it.
    ListView1->setItemDelegate(
        new TMultiDetailItemAppearance(TMultiDetailItemAppearance::Modo::Normal, this));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(
        ListView1, &QListView::clicked, this, [this](const QModelIndex& i) { ListView1ItemClick(i.row()); });
    // The stretch of 1 gives the list all the height that the fixed parts leave.
    raiz->addWidget(ListView1, 1);
    LabelNenhum = new TAvisoVazio(ListView1, nenhum);

    auto* rodape = new QWidget(this);
    auto* lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(8, 6, 8, 8);
    BtnVoltar = new QPushButton(Estilo::Icone(QStringLiteral("voltar")), QStringLiteral("Voltar"), rodape);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    connect(BtnVoltar, &QPushButton::clicked, this, &QDialog::reject);
    lr->addWidget(BtnVoltar, 1);
    raiz->addWidget(rodape);

    TimerPesquisaCliente = new QTimer(this);
    TimerPesquisaCliente->setObjectName(QStringLiteral("TimerPesquisaCliente"));
    TimerPesquisaCliente->setSingleShot(true);
    // Typing three letters 100 ms apart restarts the wait twice and ends in one query, 330 ms
    // after the last letter.
    TimerPesquisaCliente->setInterval(330);
    connect(TimerPesquisaCliente, &QTimer::timeout, this, &TTelaPesquisa::Pesquisa);
    // start() also has a version that takes an interval; qOverload<> picks the one without
    // arguments, which keeps the interval set above.
    connect(EditCliente, &QLineEdit::textChanged, TimerPesquisaCliente, qOverload<>(&QTimer::start));
    TimerFocus = new QTimer(this);
    TimerFocus->setObjectName(QStringLiteral("TimerFocus"));
    TimerFocus->setSingleShot(true);
    TimerFocus->setInterval(500);
    // Fires once, half a second after FormShow, and leaves the box alone if it already has the
    // focus.
    connect(TimerFocus, &QTimer::timeout, this, [this] {
        if (!EditCliente->hasFocus())
            EditCliente->setFocus();
    });
}

QString TTelaPesquisa::MensagemFalha()
{
    return QStringLiteral("TENTE NOVAMENTE!!\r\nOu verifique o servidor e a rede.");
}

void TTelaPesquisa::Pesquisa()
{
    // A direct call may come while a typed change is still waiting; stopping the timer avoids
    // running the same search a second time.
    TimerPesquisaCliente->stop();
    MemTable t;
    QString erro;
    // The query fills a local table, so after a failure the earlier rows stay both in Tabela and
    // on screen.
    if (!Consulta(EditCliente->text().trimmed(), &t, &erro)) {
        Mensagens().Mensagem(MensagemFalha());
        return;
    }
    // Tabela is replaced before the loop because MontaLinha receives only a row index and needs
    // the new rows in place.
    Tabela = std::move(t);
    Modelo->clear();
    for (int i = 0; i < Tabela.linhas(); ++i)
        MontaLinha(i);
    // Called only after a successful search and once the rows are in, so that the empty-list
    // notice judges the final content.
    LabelNenhum->Pesquisou();
}

void TTelaPesquisa::FormShow()
{
    // Read when the screen is shown rather than when it is built, so it reflects the session at
    // that moment.
    LabelAtendente->setText(principal_.estado.AtendenteNome);
    Pesquisa();
    TimerFocus->start();
}

void TTelaPesquisa::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // Qt sends a show event each time the dialog reappears; the flag keeps a later one from
    // searching again and moving the focus.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

// The hardware back key is swallowed while the on-screen keyboard is closed: only "Voltar" leaves.
void TTelaPesquisa::keyReleaseEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Back && !principal_.Teclado_aberto) {
        ev->accept();
        return;
    }
    QDialog::keyReleaseEvent(ev);
}

void TTelaPesquisa::keyPressEvent(QKeyEvent* ev)
{
    // Escape and the back key do not close the screen by themselves.
    if (ev->key() == Qt::Key_Escape || ev->key() == Qt::Key_Back) {
        // QDialog would answer Escape by rejecting the dialog; accepting the event also keeps it
        // from passing on to the parent widget.
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace vendas
