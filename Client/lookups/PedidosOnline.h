#pragma once
// The online order history: the orders the back office holds for the logged-in user or
// representative, read live through the gateway (OpenFB), the items of one order, and the
// one-time token that lets the web order editor open an order. Every call here waits on the
// network: run it off the screen thread (SegundoPlano).

#include <QDate>
#include <QString>
#include <QVector>

namespace vendas {

class TDMConta;
struct TabelaResultado;

inline constexpr int kTimeoutConsultaOnlineMs = 4500;
inline constexpr int kTimeoutTokenMs = 5000;

struct PedidoOnline {
    int numero = 0;
    QDate data;
    double quant = 0;
    int qtd_itens = 0;
    double valor = 0; // what the order costs, freight included
    double valor_frete = 0;
    double vlr_desconto = 0;
    QString cliente; // "00000123 - NAME", cut to 60 characters
    QString nome; // customer name
    QChar faturado = u'N'; // 'S' closed (invoiced or delivered), 'N' open
    QString status_pedido; // the back office's status description
    int status = 0; // 1 = the order can still be edited

    bool Aberto() const { return faturado != u'S'; }
    bool Editavel() const { return status == 1; }
    QString TextoStatus() const; // status_pedido, or "Pedido Registrado" / "Pedido Faturado"
    QString TextoItens() const; // "1 item", "2 itens"
};

struct ItemPedidoOnline {
    QString cod_prod;
    QString nome;
    QString cor; // colour name; " " when the edition has none
    QString tamanho; // " " when the edition has none
    QString unidade;
    double quant_ped = 0;
    double preco = 0;
    double total = 0;
    QString nm_classificacao;
    QString md5_foto;
    QString url_foto_cor;
    QString cor_html;

    // Colour and size as shown: a single space for the placeholder colour and size of old codes.
    QString CorExibida(const QString& corAntigos) const;
    QString TamanhoExibido(const QString& tamAntigos) const;
    // "3 UN x R$ 10,50"
    QString TextoQuantidade() const;
};

// The back-office queries, built from internal values only (dates, numbers, the login codes).
// tipoUsuario: 0 "Usuário" (filtered by COD_VEND = atendente), 1 "Representante" (by GUIA =
// usuario, or by COD_VEND = atendente in edition 'F').
QString SqlPedidosOnline(
    QChar edicao, int tipoUsuario, int atendenteLogin, int usuarioLogin, const QDate& ini, const QDate& fim);
QString SqlItensPedidoOnline(QChar edicao, int numero);

// The message shown for a failed order or item query: "Não foi possível consultar os pedidos"
// and the gateway's text, or, when the connection itself failed, the "OPS!!" text (the caller
// then drops the online connection).
struct FalhaOnline {
    QString mensagem;
    bool conexao = false; // the connection failed (not a refused query)
};

// GetPedidos_online: the orders of [ini, fim], newest first. False with the failure.
bool GetPedidos_online(
    TDMConta& dm, const QDate& ini, const QDate& fim, QVector<PedidoOnline>* pedidos, FalhaOnline* falha);
// GetItensPedido_online: the item rows of order `numero`.
bool GetItensPedido_online(TDMConta& dm, int numero, QVector<ItemPedidoOnline>* itens, FalhaOnline* falha);

// Reads a result table into rows (exposed for tests of the column forms).
QVector<PedidoOnline> LePedidosOnline(const TabelaResultado& t);
QVector<ItemPedidoOnline> LeItensPedidoOnline(const TabelaResultado& t);

// "Editar": asks the back office for a one-time token (gera_token) and stores it with today's date
// on order `numero` (pedido.token, DATA_TOKEN). False with "Sistema da central desatualizado."
// when either step is refused.
bool GeraTokenPedido(TDMConta& dm, int numero, QString* token, QString* erro);

// The photo of an item in the order summary: the back office's colour photo path under url_fotos
// when it gave one, else the product's main photo (class folder + "/" + code + ".jpg"). Empty
// when the item has no photo checksum or no classification, or there is no photo base address.
QString EnderecoFotoItem(const QString& urlFotos, const ItemPedidoOnline& it);

// The web order editor's address: https://<host>/gerencial/pedido_venda/edit.php?id=NNNNNN&token=
// …&e=<company>&f=<branch>, every value percent-encoded.
QString UrlEditorPedido(
    const QString& hostWeb, int numero, const QString& token, const QString& empresa, const QString& filial);

} // namespace vendas
