#pragma once
// Data work of the order closing sheet TfPergunta ("Opções de finalização"): the remembered
// choices file, the lists the sheet offers, the state it opens with, the checks of its
// confirmation, the choices written to conta before the save, and the hand-over to printing
// and sharing. The sheet only shows and hides its groups and displays the returned message.

#include <QString>
#include <QStringList>
#include <QVector>

namespace vendas {

class Db;
class TDMConta;

// ---------------------------------------------------------------- remembered choices

// Three lines: the receiving account as typed, the order classification code and the sale
// type code (each may be empty).
struct ConfigPergunta {
    QString conta;
    QString classPed;
    QString tipoVenda;
};

// "f_pergunta.cfg" in the working directory.
QString ArquivoConfigPergunta();

// Reads the file. Never fails: a missing file, a missing line, or a line without any digit
// gives that line's default (account "1", no classification, no sale type). Line 1 is taken as
// written when it holds a digit; lines 2 and 3 keep only their digits.
ConfigPergunta LeConfigPergunta(const QString& caminho);

// Writes the three lines, each ended by the platform's line break. The file is replaced as a
// whole, so a failed write leaves the previous file. Line breaks inside a value are dropped.
bool GravaConfigPergunta(const QString& caminho, const ConfigPergunta& config, QString* erro);

// ---------------------------------------------------------------- lists

struct ItemLista {
    int codigo = 0;
    QString descricao;
};

// Order classifications and sale types, ordered by description.
bool ListaClassifPed(Db& db, QVector<ItemLista>* out, QString* erro);
bool ListaTipoVenda(Db& db, QVector<ItemLista>* out, QString* erro);
// Position of the row whose code is `codigo` (digits), or -1.
int IndiceDoCodigo(const QVector<ItemLista>& lista, const QString& codigo);

// PopBoxFormaPagto of the sheet: "Dinheiro" (index 0) and "Cartão" (index 1).
QStringList FormasRecebimento();
enum FormaRecebimento { SemForma = -1, Dinheiro = 0, Cartao = 1 };

// Descriptions of the active cards (ativo = 'S'), ordered by description.
bool ListaCartoes(Db& db, QStringList* out, QString* erro);
// Instalment descriptions offered for the card with that description (first match): only those
// listed for it in cartao_parcelas when its parc is 'S', otherwise every instalment.
bool ListaParcelas(Db& db, const QString& descricaoCartao, QStringList* out, QString* erro);

// The remembered choices as the sheet applies them when shown: the account text, and each code
// with the position of its row in the list. A remembered code whose row no longer exists (the
// lists come from the synchronisation) is dropped rather than written unseen with the order.
struct EscolhasLembradas {
    QString conta;
    QString classPed;
    int indiceClassPed = -1;
    QString tipoVenda;
    int indiceTipoVenda = -1;
};
EscolhasLembradas AplicaConfigPergunta(const ConfigPergunta& config, const QVector<ItemLista>& classificacoes,
    const QVector<ItemLista>& tiposVenda);

// ---------------------------------------------------------------- print server settings

struct ConfigImpressao {
    QString ip;
    QString porta;
    QString usuario;
    QString senha;
    // All four filled: the share box reads "Imprimir", otherwise "Compartilhar".
    bool completa() const;
};
bool LeConfigImpressao(Db& db, ConfigImpressao* out, QString* erro);
// Integer value of "0" followed by the port text: "" -> 0, "8080" -> 8080. False for a text that
// is not a port number.
bool PortaImpressao(const QString& texto, int* porta);
QString LegendaCompartilhar(const ConfigImpressao& config); // "Imprimir" or "Compartilhar"

// ---------------------------------------------------------------- opening state

enum class Processo { Nenhum, Pedido, Venda };

struct FechamentoInicial {
    bool reaberto = false; // conta.pedido_id is set: a saved order edited again
    Processo processo = Processo::Nenhum;
    bool recebimento = false; // reopened direct sale: "Recebimento" checked
    int formaPagto = SemForma; // from conta.forma_pagto: 1 -> Dinheiro, 3 -> Cartão
    QString nomeCartao; // card to select (its instalments follow from the card)
    QString nomeParcela;
    QString autorizacao;
    bool grupoConta = false; // account group visible (cash received with a direct sale)
    bool grupoCartao = false; // card and authorisation groups visible
    bool compartilhar = false; // CheckCompartilhar; also TFormPrincipal.Compartilhar
    bool aplicaRegrasRadio = false; // new order: the radio rules run for the chosen option
};

// Reads the working order (with its card and instalment names) and, for a new order, the last
// saved order's type and share choice. Sets the session's Compartilhar.
bool CarregaFechamento(TDMConta& dm, FechamentoInicial* out, QString* erro);

// ---------------------------------------------------------------- confirmation

// What the sheet holds when "Confirmar" is pressed.
struct EscolhasFechamento {
    bool pedido = false; // RadBtnPedido
    bool venda = false; // RadBtnVenda
    bool recebimento = false; // ChkBoxRecebimento
    int formaPagto = SemForma; // PopBoxFormaPagto
    QString conta; // EditConta
    QString cartao; // selected card description, "" none
    QString parcela; // selected instalment description, "" none
    QString autorizacao; // EdtAutorizacao
    QString classPed; // EditClassPed
    bool classPedVisivel = false; // LayoutClassPedido shown
    QString tipoVenda; // EditTipoVenda
    bool tipoVendaVisivel = false; // LayoutTipoVenda shown
    bool compartilhar = false; // CheckCompartilhar
};

// The first check that fails, as the message to show; "" when the choices may be saved.
QString ValidaFechamento(const EscolhasFechamento& e);

// Writes the choices into conta (card and instalment looked up by description). A card or
// instalment no longer found stops before anything is written.
bool GravaEscolhasFechamento(Db& db, const EscolhasFechamento& e, QString* erro);

// ---------------------------------------------------------------- printing and sharing

// Receipt text of a saved order (the receipt of the documents subsystem).
class ReciboPedido {
public:
    virtual ~ReciboPedido() = default;
    virtual bool MontaImpressao(int pedidoId, QString* texto, QString* erro) = 0;
};

// Sends a receipt text to the shop's print server. True when the server accepted it; *erro
// holds the server's reply on success and the error text on failure.
class ServidorImpressao {
public:
    virtual ~ServidorImpressao() = default;
    virtual bool EnviaImpressao(const QString& texto, const QString& ip, int porta, const QString& usuario,
        const QString& senha, int timeoutMs, QString* erro)
        = 0;
};

// Sharing a saved order as a PDF is documents/ui/AcoesDocumentos.h (CompartilhaPedidoPdf), run
// from the local order history.

inline constexpr int kTimeoutImpressaoMs = 3000;

struct ResultadoFechamento {
    bool salvo = false; // the order was saved and the working order emptied
    QString mensagem; // message to show ("" for none)
    int pedidoId = -1; // id of the saved order
    bool abrirHistorico = false; // marked for sharing: open the local order history on pedidoId
    // Print requested with the caption "Imprimir": the receipt of pedidoId is built; the sheet sends
    // it to the print server (on a worker) before it goes away.
    bool imprimir = false;
    QString recibo; // the receipt text to send
    int portaImpressao = 0; // the port box read as a number
    bool irParaMenu = false; // the working order is empty: show the menu page
    // After a save the header boxes (customer, document, representative, carrier, term) are to
    // be emptied; the session codes are already -1.
};

// BtnConfirmarClick: checks, writes the choices, saves the order with SetPedido and empties the
// working order in the same step; when the share box is checked with the caption "Imprimir" it
// builds the receipt to print (the network call is the sheet's, off the UI thread). `impressora`
// holds the print-server boxes of the settings page. A receipt that cannot be built (or a port box
// that is not a number) gives "Erro ao Imprimir" with the reason; the order stays saved.
ResultadoFechamento ConfirmaFechamento(TDMConta& dm, const EscolhasFechamento& escolhas, bool legendaImprimir,
    const ConfigImpressao& impressora, ReciboPedido& recibo);

inline constexpr const char* kMsgSelecioneProcesso = "Selecione a opção pedido ou venda direta.";
inline constexpr const char* kMsgSelecioneForma = "Selecione a forma de pagamento.";
inline constexpr const char* kMsgContaInvalida = "Favor definir uma conta válida.";
inline constexpr const char* kMsgSelecioneCartao = "Selecione o cartão e parcelas.";
inline constexpr const char* kMsgSelecioneParcelas = "Selecione as parcelas.";

} // namespace vendas
