#pragma once
// The document actions as the screens run them: printing a saved order on the shop's print
// server, sharing it as a PDF, restoring the database. Each runs its network part on a worker
// under the busy overlay and reports through the message service; the closing sheet, the settings
// page and the local order history call them.

#include "order/Fechamento.h"

#include <QString>
#include <functional>

class QWidget;

namespace vendas {

class TDMConta;

inline constexpr const char* kMsgImpresso = "Impresso com sucesso!";

// Sends a receipt already built to the print server; `fim(ok, erro)` runs on the UI thread with
// the print call's result (erro: its cleaned reply or error text). `servidor` must outlive it.
void EnviaImpressaoEmSegundoPlano(QWidget* tela, ServidorImpressao& servidor, const QString& texto,
    const ConfigImpressao& impressora, int porta, std::function<void(bool ok, const QString& erro)> fim);

// BtnImprimir of the local order history: the receipt of `pedidoId` to the print server of
// `impressora` (the settings page's boxes). `fim` gets "Impresso com sucesso!" or
// "Erro ao Imprimir\r\n" followed by the error; the caller shows it.
void ImprimePedido(QWidget* tela, ReciboPedido& recibo, ServidorImpressao& servidor, int pedidoId,
    const ConfigImpressao& impressora, std::function<void(bool ok, const QString& mensagem)> fim);

// The share action of the local order history: builds the order document, posts it to the PDF
// service, keeps the answer as "pedidos.pdf", offers to save a copy as "Pedido_NNNNNN.pdf" and,
// where the platform has a share sheet, hands the PDF to it. Messages go through the message
// service; `fim` runs at the end in every case (the share button is enabled again there).
void CompartilhaPedidoPdf(QWidget* tela, TDMConta& dm, int pedidoId, std::function<void()> fim = {});

// "Restaurar Base" of the settings page: asks, downloads and checks the copy on a worker with
// its progress shown, then puts it in place. `fim(restaurada)` runs at the end in every case.
void RestauraBase(QWidget* tela, TDMConta& dm, std::function<void(bool restaurada)> fim = {});

} // namespace vendas
