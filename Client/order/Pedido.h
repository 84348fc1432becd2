#pragma once
// The working order and its save. The order being edited lives in "conta" (header, zero or one
// row) and "conta_itens" (one row per product, colour and size entered). Saving copies it into
// "pedidos", "pedidos_itens" (per product and size) and "pedidos_cores" (per product, colour and
// size) with status 'I'; a failure anywhere leaves all five tables exactly as they were.
//
// The order items page calls the functions below; the dialogs, timers and page switches stay in
// the screen.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace vendas {

class TDMConta;

struct ResultadoPedido {
    QString erro; // empty on success
    bool erroBanco = false; // the database refused a statement (as opposed to a rule of the order)
    int pedidoId = -1; // id of the saved order
    bool compartilhar = false; // conta.compartilhar was 'S': open the order history on it to share
};

// Saves the working order. Returns the error text, empty on success; "Erro, quantidade zerada do
// produto X, verifique." when a product and size adds up to no quantity (nothing is written).
// A reopened order (conta.pedido_id set) is written again under its id: its lines are replaced,
// its status goes back to 'I' and its back-office number is cleared. With esvaziaConta the working
// order is emptied in the same transaction, so a saved order can never stay behind as a working
// order too. When compartilhar was 'S', estado.vpedido_id receives the new id.
QString SetPedido(TDMConta& dm, ResultadoPedido* resultado = nullptr, bool esvaziaConta = false);

// conta.pedido_id: the saved order being edited again; -1 when there is no working order, it is
// a new one, or the read fails.
int pega_pedido_id(TDMConta& dm);

// Whether a working order exists ("conta" holds a row). A failed read counts as "exists", so that
// callers that refuse something while an order is open stay on the safe side.
bool ExistePedidoEmEdicao(TDMConta& dm);

// ---- Confirm (BtnPedidoConfirmar)

enum class AcaoConfirmar {
    Aviso, // show texto and stop
    PerguntaCompartilhar, // ask texto with Yes / No / Cancel, then call RespostaCompartilhar
    AbreFechamento, // open the order closing screen, which saves the order itself
};
struct Confirmacao {
    AcaoConfirmar acao = AcaoConfirmar::Aviso;
    QString texto;
};
Confirmacao ConfirmaPedido(TDMConta& dm);

enum class RespostaCompartilhamento { Sim, Nao, Cancelar };
// Records the answer to "Deseja compartilhar o pedido?" in estado.PergCompartilhar. True when the
// save step is to run (Yes or No), false for Cancel.
bool RespostaCompartilhar(TDMConta& dm, RespostaCompartilhamento resposta);

// ---- Save step (Timer_Efetua_Ped)

struct ResultadoEfetua {
    bool ok = false;
    QString mensagem; // to show when not empty (error, or the success notice)
    int pedidoId = -1;
    bool abrirHistorico = false; // start MakeScreenShot: open the local order history on pedidoId
};
// Marks the order to be shared when estado.PergCompartilhar, saves it and empties the working
// order, all at once. On success the header choices of the session (customer, representative,
// carrier, payment term) are cleared; on failure the working order stays as it was.
ResultadoEfetua EfetuaPedido(TDMConta& dm);

// ---- Cancel (BtnPedidoExluir)

// The question to ask before cancelling.
QString PerguntaCancelar(TDMConta& dm);
// Empties the working order and, when it was a reopened saved order, deletes that saved order
// with its lines, all at once. Sets estado.vpedido_id to the reopened order's id (or -1). Returns
// the error text, empty on success.
QString CancelaPedido(TDMConta& dm);

// ---- Lines of the order items page

struct LinhaItemPedido {
    qlonglong contaItensId = 0;
    QString codProd;
    QString nome; // Text1
    QString observacao; // Text3, trimmed
    QString corTamanho; // Text4: colour name + " " + size detail (or the size)
    QString uniQtdTot; // Text5: "R$ 10,00 x 2 = R$ 20,00", "R$ 10,3013 x ½ = R$ 5,15"
    QString quantidade; // "½", "¼" or "#,##0.###"
    double quant = 0, preco = 0, total = 0;
    QVariant codigoCor; // null when the line has no colour
    QString tamanho;
    QVariant autoinc;
    QByteArray foto; // empty: show the "photo not found" picture
};
// The working order's lines in the order they were entered.
bool LinhasPedido(TDMConta& dm, QVector<LinhaItemPedido>* linhas, QString* erro = nullptr);
// Text of an empty list.
QString TextoListaVazia();

} // namespace vendas
