#pragma once
// Shared pieces of the catalogue and order tests: a real encrypted vendas.db in a temporary
// folder, opened the way the app opens it, and small helpers that write catalogue rows, saved
// orders and the working order.

#include "app/uDMConta.h"
#include "common/QtPrinters.h"
#include "store/Db.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace vendas::teste_pedido {

// Runs one statement with named values; a failure is reported as a test failure.
void Sql(Db& db, const QString& sql, const QVariantMap& valores = {});
QVariant Escalar(Db& db, const QString& sql, const QVariantMap& valores = {});

struct Produto {
    explicit Produto(QString c, QString n = {}, double e = 0, QVariant pv = 10.0, QVariant pl = 12.0)
        : codigo(std::move(c))
        , nome(std::move(n))
        , estoque(e)
        , precoVenda(std::move(pv))
        , precoVendaLj(std::move(pl))
    {
    }
    Produto& barra(const QString& v)
    {
        codBarra = v;
        return *this;
    }
    Produto& global(const QString& v)
    {
        idGlobal = v;
        return *this;
    }
    Produto& situacao(const QString& v)
    {
        inativo = v;
        return *this;
    }
    Produto& tipo(const QString& v)
    {
        tipoPreco = v;
        return *this;
    }

    QString codigo;
    QString nome;
    double estoque = 0;
    QVariant precoVenda;
    QVariant precoVendaLj;
    QString codBarra; // empty: null
    QString idGlobal; // empty: null
    QString inativo = QStringLiteral("N");
    QString tipoPreco; // empty: null
};
void InsereProduto(Db& db, const Produto& p);
void InsereCor(
    Db& db, int numero, const QString& nome, const QString& codFornecedor, const QString& html = QString());
void InsereCorProduto(Db& db, const QString& produto, int cor);
void InsereTamanho(Db& db, const QString& produto, int autoinc, const QString& tamanho,
    const QVariant& precoVenda = 10.0, const QVariant& precoVendaLj = 12.0,
    const QString& detalhe = QString());
// Rows of estoque_detalhado, estoque_producao or pedido_pend.
void InsereEstoque(
    Db& db, const QString& tabela, const QString& produto, int cor, const QString& tamanho, double quant);

// A saved order header; returns its id.
int InserePedidoSalvo(Db& db, const QVariant& status, const QVariant& numero = QVariant(),
    const QVariant& enviarReceb = QVariant(), const QString& tipo = QStringLiteral("P"));
// One colour line of a saved order (its product-and-size line is created when missing).
void InsereLinhaSalva(Db& db, int pedidoId, const QString& produto, int cor, const QString& tamanho,
    double quant, const QVariant& enviar = QVariant());

// What a name search matches, computed without SQL: LIKE (with its wildcards "%" and "_") over
// the forms of the name and of the typed text without accents and in upper case.
bool ConfereNome(const QString& nome, const QString& texto);

// The working order header; values override the defaults (a customer, dates, price type 'A').
void InsereConta(Db& db, const QVariantMap& valores = {});
struct Item {
    explicit Item(QString p, double q = 1, double pr = 10, QVariant c = {}, QVariant t = {}, QVariant a = {},
        QVariant o = {})
        : produto(std::move(p))
        , quant(q)
        , preco(pr)
        , cor(std::move(c))
        , tamanho(std::move(t))
        , autoinc(std::move(a))
        , observacao(std::move(o))
    {
    }
    QString produto;
    double quant = 1;
    double preco = 10;
    QVariant cor; // null: no colour
    QVariant tamanho; // null: no size
    QVariant autoinc;
    QVariant observacao;
    QVariant foto;
    QString nomeCor;
    QVariant total; // null: quant * preco
};
qlonglong InsereItem(Db& db, const Item& item);

// Every row of a table as text ("col=1.5|col='texto'|col=<null>"), sorted, so that two states can
// be compared whole.
QStringList Conteudo(Db& db, const QString& tabela);
// The tables an order save may touch, each with its rows.
QStringList EstadoPedidos(Db& db);

// A connected data module over a fresh encrypted file, with the catalogue indexes, edition 'N',
// "UN" and colour 999 standing for "no size" and "no colour", and the wholesale price chosen.
class BancoPedido : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir dir;
    TDMConta dm;
};

} // namespace vendas::teste_pedido
