#pragma once
// Data work of the order header page ("Abertura do pedido"): customer search queries, the
// customer's defaults, loading and clearing the header, the blocked-customer check and the
// confirmation that writes the single row of conta. The page only moves values between its
// boxes and these functions and shows the message they return.

#include "order/BuscaCliente.h" // the customer search queries (GetCliente, ...)
#include "order/MemTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vendas {

class Db;
class TDMConta;
struct SessionState;

// ---------------------------------------------------------------- lists of the page

// Entries of PopBoxFormaPagto; the code of an entry is its position + 1 (0 when none is
// chosen). Edition 'F' adds "Plano" (code 11).
QStringList FormasPagamento(QChar edicao);
int CodigoFormaPagtoDoIndice(int indice); // -1 (none) gives 0

// Entries of PopBoxFrete and their codes: code = position, except the sixth entry, which is 9.
QStringList TiposFrete();
inline constexpr int kIndiceSemFrete = 5;
int CodigoFreteDoIndice(int indice); // -1 (none) gives -1
int IndiceDoCodigoFrete(int codigo); // a code with no entry gives -1

// ---------------------------------------------------------------- customer defaults

// Names shown in the read-only boxes, looked up by code; a code without a row gives "".
bool NomeRepresentante(Db& db, int codigo, QString* nome, QString* erro);
bool NomeTransportadora(Db& db, int codigo, QString* nome, QString* erro);
bool DescricaoPrazo(Db& db, int codigo, QString* descricao, QString* erro);

// Interest of a payment term. A term without a row, or with a null `juros`, counts as 0 %
// (prices are then the plain list prices). False only when the read itself fails.
bool LeJuros(Db& db, int codigoPrazo, double* juros, QString* erro);

// A customer row and the defaults it brings to the header.
struct PadroesCliente {
    int codigoCliente = -1;
    QString nome;
    QString documento;
    bool aplicaRepresentante = true; // false for a "Representante" user: the box stays his
    int codigoRepresentante = -1;
    QString nomeRepresentante;
    int codigoTransportadora = -1;
    QString nomeTransportadora;
    int codigoPrazo = -1;
    QString descricaoPrazo;
    int indiceFormaPagto = -1; // -1: leave the payment list as it is
    QString opcaoPreco; // empty: leave the price type; "A" selects Atacado, else Varejo
};

// Reads row `linha` of a customer search table and looks up the names of its defaults.
bool PadroesDoCliente(Db& db, const MemTable& clientes, int linha, bool aplicaRepresentante,
    PadroesCliente* out, QString* erro);
// Copies the codes into the session (customer, and representative when it applies, carrier,
// term; the payment form code when given).
void AplicaPadroes(SessionState& estado, const PadroesCliente& p);

// A customer just registered from the header (TIncluiCliente reports its local id): it becomes
// the chosen customer at once, with its defaults, so the header can be confirmed without leaving
// the document box first. An id with no row gives false with a message.
bool TomaClienteRegistrado(TDMConta& dm, int idCliente, PadroesCliente* out, QString* erro);

// Leaving the document box (EditClienteCPFExit).
enum class SaidaDocumento {
    Limpo, // box empty (or a question pending): no customer
    Invalido, // no customer; ask "CPF ou CNPJ inválido, digitar novamente?"
    Encontrado, // customer and defaults taken
    NaoEncontrado, // valid document of no registered customer: no customer
};
inline constexpr const char* kPerguntaDocumentoInvalido = "CPF ou CNPJ inválido, digitar novamente?";

struct ResultadoDocumento {
    SaidaDocumento saida = SaidaDocumento::Limpo;
    QString documento; // punctuated form to put back in the box (Encontrado, NaoEncontrado)
    PadroesCliente padroes;
    QString aviso; // NaoEncontrado: a note the page may show
};

// Runs the rules of leaving the box with `documento` as typed. `perguntaPendente` is the box's
// tag (a question about the document is open). Updates the session's customer, and on a match
// the defaults. False only when a read fails.
bool SaiDocumentoCliente(
    TDMConta& dm, const QString& documento, bool perguntaPendente, ResultadoDocumento* out, QString* erro);

// ---------------------------------------------------------------- clear and load

struct CabecalhoLimpo {
    QString nomeRepresentante; // the logged-in representative's name, or empty
    bool representanteFixo = false;
    QDate entrega; // today
    bool tipoPrecoVisivel = true;
    bool atacado = false; // editions 'S' and 'F': Atacado selected (group hidden)
};
// LimpaCabecalho: resets the session's header codes and tells the page what to show.
CabecalhoLimpo LimpaCabecalho(TDMConta& dm);

struct CabecalhoCarregado {
    bool existe = false; // conta holds a row
    int codigoCliente = -1;
    QString documento;
    QString nome;
    int codigoRepresentante = -1;
    QString nomeRepresentante;
    int codigoTransportadora = -1;
    QString nomeTransportadora;
    int codigoPrazo = -1;
    QString descricaoPrazo;
    QDate entrega; // invalid when the order has none
    QString observacao;
    int codigoFormaPagto = 0;
    int indiceFormaPagto = -1;
    int codigoFrete = -1;
    int indiceFrete = -1;
    double juros = 0.0;
    bool atacado = false; // opcao_preco 'A'; anything else is Varejo
};
// CarregaCabecalho: reads the working order and its names and copies the codes (and, in
// edition 'N', the term's interest) into the session. With no row, `existe` is false and the
// session is left alone.
bool CarregaCabecalho(TDMConta& dm, CabecalhoCarregado* out, QString* erro);

// ---------------------------------------------------------------- blocked customer

// "Cliente bloqueado!", the reason on its own line when there is one, a blank line and the
// advice "Verifique com a central e sincronize novamente.".
QString MensagemClienteBloqueado(const QString& motivo);
// Reads clientes.bloqueado and motivo; *mensagem is empty when the customer may buy.
bool VerificaClienteBloqueado(Db& db, int codigoCliente, QString* mensagem, QString* erro);

// ---------------------------------------------------------------- confirmation

// Observation as written by an update of an existing header: "%" -> " perc.", upper case,
// ' -> ", first 500 characters, trimmed.
QString PreparaObsAtualizacao(const QString& obs);
// The same preparation cut to `limite` characters (the grid's line observation takes 50).
QString PreparaObsLimitada(const QString& obs, int limite);
// Observation as written by the insert of a new header: upper case, ' -> ".
QString PreparaObsInclusao(const QString& obs);

// The page's values at the moment of confirming.
struct PaginaCabecalho {
    QString documento; // EditClienteCPF
    QString nome; // EditClienteNome
    QString prazo; // EdtPrazo
    QDate entrega; // DateEditEntrega; invalid when empty
    QString observacao; // MemoObs
    int indiceFormaPagto = -1; // PopBoxFormaPagto, -1 none
    int indiceFrete = -1; // PopBoxFrete, -1 none
    bool atacado = false; // RadioButtonAtacado
    bool varejo = false; // RadioButtonVarejo
};

struct ResultadoCabecalho {
    bool gravado = false; // conta written: show the product page, focus in its search box
    bool inserido = false; // a new header was inserted
    QString mensagem; // when not written: the message to show
    bool focoDocumento = false; // "CPF/CNPJ inválido": focus the document box, select its text

    // Defaults put on the page before the insert; they stay there even when a later check
    // refuses the confirmation.
    bool prazoPadrao = false;
    QString descricaoPrazo;
    bool entregaPadrao = false;
    QDate entrega;
    QString documento; // the document box after the check (punctuated when valid)

    // After a write: the customer headings of the other pages (cpf1..3, nome1..3), and for a
    // new header the product search and item observation boxes are to be emptied.
    QString cabecalhoDocumento;
    QString cabecalhoNome;
    bool limpaBusca = false;
};

// SpeedButtonConfirmarAbrirContaClick: runs the checks in order and writes conta (update of the
// existing row or insert of a new one). Updates the session (term default, payment form and
// freight codes, price type, interest in edition 'N').
ResultadoCabecalho ConfirmaCabecalho(TDMConta& dm, const PaginaCabecalho& pagina);

inline constexpr const char* kMsgClienteIndefinido = "Cliente indefinido, selecione um cliente.";
inline constexpr const char* kMsgFormaPagtoInvalida = "Favor escolher uma forma de pagamento válida.";
inline constexpr const char* kMsgSelecioneCliente = "Selecione um cliente.";
inline constexpr const char* kMsgSelecioneTipoPreco = "Selecione o tipo de preço.";
inline constexpr const char* kMsgDocumentoInvalido = "CPF/CNPJ inválido";
inline constexpr const char* kMsgAlterarSemCliente = "Escolha um cliente primeiro para ser alterado.";
inline constexpr const char* kMsgAlterarConsumidor = "Cliente Consumidor não deve ser alterado.";

// SpeedButtonAlterarClienteClick: the message that stops editing the chosen customer, or "".
QString MensagemAlterarCliente(int codigoCliente);

} // namespace vendas
