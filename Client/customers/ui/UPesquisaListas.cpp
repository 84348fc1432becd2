/*
 * Runs the representative, carrier and payment-term pick lists with one class, where lista_
 * selects the query, the row layout and the target of a tap. The base search calls Consulta to
 * fill the table and MontaLinha to show its rows. A tap then stores the row's code in the session
 * and its name in the customer page, and closes the dialog. Blocked representatives and carriers
 * are refused with a message, and the list stays open.
 */
#include "customers/ui/UPesquisaListas.h"

#include "app/ui/uClientPrincipal.h"
#include "customers/ListasEscolha.h"
#include "pages/ui/PaginaCliente.h"
#include "ui/MultiDetailAppearanceU.h"
#include "ui/uMensagens.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>

namespace vendas {

namespace {

QString NomeTela(TPesquisaEscolha::Lista l)
{
    // All three values are listed without a default, so a compiler that checks enum switches can
    // point out a newly added one. Prazo leaves through the return below, which gives the function
    // a result on every path.
    switch (l) {
    case TPesquisaEscolha::Lista::Representante:
        return QStringLiteral("PesquisaRepresentante");
    case TPesquisaEscolha::Lista::Transportadora:
        return QStringLiteral("PesquisaTransportadora");
    case TPesquisaEscolha::Lista::Prazo:
        break;
    }
    return QStringLiteral("PesquisaPrazo");
}

QString Titulo(TPesquisaEscolha::Lista l)
{
    // The payment-term list has always carried the representative list's caption.
    return l == TPesquisaEscolha::Lista::Transportadora ? QStringLiteral("Pesquisa Transportadora")
                                                        : QStringLiteral("Pesquisa Representante");
}

QString Nenhum(TPesquisaEscolha::Lista l)
{
    switch (l) {
    case TPesquisaEscolha::Lista::Representante:
        return QStringLiteral("Nenhum representante encontrado.");
    case TPesquisaEscolha::Lista::Transportadora:
        return QStringLiteral("Nenhuma transportadora encontrada.");
    case TPesquisaEscolha::Lista::Prazo:
        break;
    }
    return QStringLiteral("Nenhum prazo de pagamento encontrado.");
}

} // namespace

// The base class is constructed before lista_ exists, so its texts must come from the parameter
// `lista` through free functions. Reading the member in that argument list would read an
// uninitialised value.
TPesquisaEscolha::TPesquisaEscolha(TFormPrincipal& principal, Lista lista, QWidget* pai)
    : TTelaPesquisa(principal, NomeTela(lista), Titulo(lista),
        lista == Lista::Prazo ? QStringLiteral("Digite o nome") : QStringLiteral("Digite o nome ou cpnj/cpf"),
        Nenhum(lista), pai)
    , lista_(lista)
{
    SpeedButtonConsultarProduto = new QToolButton(this);
    SpeedButtonConsultarProduto->setObjectName(QStringLiteral("SpeedButtonConsultarProduto"));
    SpeedButtonConsultarProduto->hide();
}

bool TPesquisaEscolha::Consulta(const QString& texto, MemTable* out, QString* erro)
{
    TDMConta& dm = principal_.dm;
    switch (lista_) {
    case Lista::Representante:
        // This screen adds no filter rows, so the two arguments between the search text and the
        // result stay null.
        return GetRepresentante(dm, texto, QString(), QString(), out, erro);
    case Lista::Transportadora:
        return GetTransportadora(dm, texto, QString(), QString(), out, erro);
    case Lista::Prazo:
        break;
    }
    return GetPrazo(dm, texto, out, erro);
}

void TPesquisaEscolha::MontaLinha(int linha)
{
    auto* it = new QStandardItem;
    // A payment term shows its name alone; code and document are read only for the other two
    // lists.
    if (lista_ == Lista::Prazo) {
        it->setText(Tabela.texto(linha, QStringLiteral("nome")));
    } else {
        it->setText(Tabela.texto(linha, QStringLiteral("nome")));
        it->setData(QStringLiteral("Código: ") + Tabela.texto(linha, QStringLiteral("codigo")),
            TMultiDetailItemAppearance::Detail1);
        it->setData(Tabela.texto(linha, QStringLiteral("cnpj_cpf")), TMultiDetailItemAppearance::Detail2);
    }
    Modelo->appendRow(it);
}

void TPesquisaEscolha::ListView1ItemClick(int linha)
{
    if (linha < 0 || linha >= Tabela.linhas())
        return;
    const QString nome = Tabela.texto(linha, QStringLiteral("nome"));
    // The flag comes from the search row itself, with no second query as in the customer search.
    // Payment terms are exempt, so their table is never asked for this column.
    if (lista_ != Lista::Prazo && Tabela.texto(linha, QStringLiteral("bloqueado")) == QLatin1String("S")) {
        QString m = nome + QStringLiteral("\r\nCLIENTE BLOQUADO!");
        const QString motivo = Tabela.texto(linha, QStringLiteral("motivo"));
        if (!motivo.trimmed().isEmpty())
            m += QStringLiteral("\r\nMOTIVO: ") + motivo;
        Mensagens().Mensagem(m);
        return;
    }
    const int codigo = int(Tabela.inteiro(linha, QStringLiteral("codigo")));
    SessionState& e = principal_.estado;
    PaginaCliente* p = principal_.TabItemCliente;
    // Code and name are written as a pair, so the name on the page matches the code in the
    // session.
    switch (lista_) {
    case Lista::Representante:
        e.CodigoRepresentante = codigo;
        p->EdtRepresentante->setText(nome);
        break;
    case Lista::Transportadora:
        e.CodigoTransportadora = codigo;
        p->EdtTransportadora->setText(nome);
        break;
    case Lista::Prazo:
        e.CodigoPrazo = codigo;
        p->EdtPrazo->setText(nome);
        break;
    }
    // Both values are in place before the dialog closes, so the opener can use them as soon as it
    // regains control.
    accept();
}

} // namespace vendas
