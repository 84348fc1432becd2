#pragma once
// Working data that the product page hands to the quantity page of the main screen: the product results, the
// paging and thumbnail state of the list, the product chosen for a new line, and the scanner.

#include "common/Scanner.h"
#include "order/FilaFotos.h"
#include "order/MemTable.h"

#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QVariant>
#include <memory>

namespace vendas {

class TDMConta;

class TDadosProduto : public QObject {
    Q_OBJECT
public:
    TDadosProduto(TDMConta& dm, QObject* pai);
    ~TDadosProduto() override;

    MemTable FDMemTableProdutos; // rows shown in the result list, in list order
    QString TextoBusca; // search text after any "n*" prefix
    int total_buscado = 0; // rows asked for so far
    bool carregando = false; // the list is being rebuilt or extended
    QSet<int> requisitadas; // positions whose details were loaded
    std::unique_ptr<FilaFotos> Fotos;
    bool ligado = false; // page signals connected

    // Product chosen for a new line.
    int linhaEscolhida = -1;
    QVariant corEscolhida; // null when none
    QString tamanhoEscolhido;
    QPixmap fotoQuantidade; // the picture shown on the quantity page
    QString estoqueTexto; // availability as plain number text, for the stock check
    QString obsOriginal; // observation of the reopened line, kept when its box is hidden

    // Scanner used by the barcode button: the desktop dialog unless a test set another.
    Scanner* scanner = nullptr;
    std::unique_ptr<Scanner> scannerProprio;
};

} // namespace vendas
