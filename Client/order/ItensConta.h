#pragma once
// Lines of the working order as the quantity page writes them: a new line from a product list
// row, a changed quantity and observation of an existing line, its removal, and the values the
// quantity page shows when a line is reopened. Every value reaches the database as a bound
// parameter.

#include "order/MemTable.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace vendas {

class TDMConta;

// A line of conta_itens with what the quantity page shows about it.
struct ItemConta {
    qlonglong id = 0;
    QString codProd;
    QString nome;
    QString observacao;
    double quant = 0;
    double preco = 0;
    QVariant codigoCor; // null when the line has no colour
    QString nomeCor;
    QString tamanho;
    QString detalheTamanho; // tamanho_prod.detalhe of the line's size; may be blank
    QString unidade; // produtos.unidade
    QByteArray foto;
};

// Reads one line; false with the error text when it cannot be read or does not exist.
bool LeItemConta(TDMConta& dm, qlonglong id, ItemConta* item, QString* erro = nullptr);

// Name and supplier code of a colour number (cores); empty texts when there is no such colour.
bool DadosCor(TDMConta& dm, const QVariant& numero, QString* nome, QString* codForn, QString* erro = nullptr);

// Description of the product's classification (class_prod.descricao); empty when it has none.
QString ClasseProduto(TDMConta& dm, const QString& codigo);

// Observation as stored: trimmed, upper case, single quotes turned into double quotes.
QString ObservacaoGravada(const QString& observacao);

// Inserts a line for row `linha` of the product list `produtos` (colour and size of a coded row
// when it has them). Edition 'N' stores the colour (the row's or the "no colour" number of the
// settings) with its supplier code and name, and the size (the row's or the "no size" label);
// editions 'S' and 'F' keep the colour columns null and store the row's size (null when none).
// Returns the new conta_itens_id in *id.
bool InsereItemConta(TDMConta& dm, const MemTable& produtos, int linha, double quant,
    const QString& observacao, const QByteArray& foto, qlonglong* id = nullptr, QString* erro = nullptr);

// Changes the quantity and observation of a line; the total becomes its unit price x quantity.
bool AtualizaItemConta(
    TDMConta& dm, qlonglong id, double quant, const QString& observacao, QString* erro = nullptr);

// One size of a colour confirmed on the colour and size grid.
struct TamanhoGrade {
    QString tamanho;
    QVariant autoinc;
    double quant = 0;
    double preco = 0; // the price charged, or the size's own price for products priced by size
};

// The colour confirmed on the grid and what its lines carry.
struct CorGrade {
    QString codProd;
    QVariant nome;
    QVariant codigoCor;
    QVariant codigoCorForn;
    QVariant nomeCor;
    QString observacao; // as stored (prepared by the grid)
    QByteArray foto; // the product picture; empty is stored as null
};

// Replaces every working-order line of the product and colour by one line per size given (its
// price, quantity and total by the line rule), then gives every line of the product the
// observation. All or nothing: on failure the working order is as it was.
bool GravaCorGrade(
    TDMConta& dm, const CorGrade& cor, const QVector<TamanhoGrade>& tamanhos, QString* erro = nullptr);

// Deletes a line.
bool ExcluiItemConta(TDMConta& dm, qlonglong id, QString* erro = nullptr);

} // namespace vendas
