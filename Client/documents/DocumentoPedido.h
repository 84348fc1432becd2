#pragma once
// The order document: one saved order as the JSON object the vendor's PDF service reads, the
// request that sends it, and the files around the answer ("pedidos.pdf" in the working folder,
// the copy the user saves under the order's name).
//
// The document is built with a JSON library, so every text is escaped as JSON requires (line
// breaks of observations included); double quotes inside texts are still replaced by a space,
// as the service has always received them. Keys keep their order.

#include "common/HttpCliente.h"

#include <QByteArray>
#include <QString>

namespace vendas {

class TDMConta;

// The JSON document of saved order `pedidoId`, compact. False with the database's message when a
// read fails or the order does not exist.
bool MontaDocumentoPedido(TDMConta& dm, int pedidoId, QByteArray* json, QString* erro);

// Display name of a back-office edition, sent as "sistema".
QString NomeSistema(QChar edicao);

// Every double quote replaced by a space.
QString TrocaAspas(const QString& texto);

// Number text of the document: shortest general form, up to 15 significant digits, '.' as the
// decimal point ("2.5", "10", "12.5").
QString NumeroDocumento(double valor);

// "https://" + host + the service path + "?usuario=…&pass=…"; both values percent-encoded.
QString UrlServicoPdf(const QString& host, const QString& usuario, const QString& senha);

// Longest wait for the service once connected (it renders the PDF before it answers).
inline constexpr int kTimeoutConexaoPdfMs = 15000;
inline constexpr int kTimeoutRespostaPdfMs = 60000;

struct RespostaPdf {
    bool ok = false;
    QByteArray pdf; // the PDF received (ok)
    QString mensagem; // what to show when not ok
};

// POSTs the document and sorts out the answer: status 200 or 201 with a PDF body is ok; another
// status gives "<status> - <status text>"; a failed request gives "Verifique Internet!\r\n" and
// the (shortened) error. A 2xx answer that is not a PDF is refused rather than saved as one.
RespostaPdf PedePdf(const QString& url, const QByteArray& json, const QString& arquivoCA);

// "pedidos.pdf" in the working folder: the last PDF received.
QString ArquivoPdfPedidos();
// Replaces "pedidos.pdf" with `pdf` (written whole or not at all).
bool GravaPdfPedidos(const QByteArray& pdf, QString* erro);
// Name offered by the save dialog: "Pedido_000123".
QString NomeSugeridoPdf(int pedidoId);
// Copies `origem` over `destino` (the dialog has already asked before replacing a file).
bool CopiaArquivo(const QString& origem, const QString& destino, QString* erro);

} // namespace vendas
