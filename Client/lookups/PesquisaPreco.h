#pragma once
// Price check on the local database: reading a typed or scanned code (plain product code,
// composite barcode with size and colour, old-scheme code, product barcode or a row of the
// barcode table), the prices of the product (one price, or one per size), its stock lines and
// the counter price. Core code: the screen TPesquisaPreco only shows what these return.

#include <QList>
#include <QString>
#include <QVariant>

namespace vendas {

class Db;
class TDMConta;

// Reading settings of the price check (settings record plus the default old size and colour).
struct ParametrosLeitura {
    QString substBarra; // sent by the scanner in place of "&"; empty: none
    QString substTamanho; // sent in place of the old-size marker inside the size part
    QString naoVendeSemCorTam = QStringLiteral("N"); // 'S': colour and size must exist
    int tamCdAntigo = 0; // length of old product codes; 0: none
    QString leituraAntigos = QStringLiteral("S"); // 'S': old-scheme codes are read
    QString tamAntigos; // default old size (VAR_TAM_ANTIGOS)
    QString corAntigos; // default old colour (VAR_COR_ANTIGOS)
    QChar edicao = u'N'; // back-office edition: 'N', 'S' or 'F'
};

// Reads the settings record; a failed read or an empty LEITURA_ANTIGOS keeps the defaults.
ParametrosLeitura LeParametrosLeitura(
    Db& db, QChar edicao, const QString& tamAntigos, const QString& corAntigos);

// Splits a code into product, colour and size (LeCodigoBarra). True when the code was understood.
bool LeCodigoBarra(Db& db, const ParametrosLeitura& p, const QString& codigo, QString* produto, QString* cor,
    QString* tamanho);

// Counter discount of the walk-in customer (edition 'N': exactly one customer with an item
// discount, and its code is 0); 0 otherwise or on error.
double DescontoBalcao(Db& db, QChar edicao);

struct PrecoTamanho {
    QString tamanho;
    double atacado = 0;
    double varejo = 0;
};

struct ResultadoPreco {
    bool achou = false;
    QString mensagem; // "Produto não encontrado." / "Código de produto inválido." when not found
    bool painelTamanhos = false; // show the per-size panel (else the single-price panel)
    QString codigo; // product code found
    QString nome;
    double precoVenda = 0; // wholesale ("Atacado")
    double precoVendaLj = 0; // retail ("Varejo")
    QString tipoPreco; // "1" one price, "2" price per size
    QString localizacao;
    QString unidade;
    QVariant descontoAuto; // promotion discount percentage, null when none
    QString promocao; // 'S' in promotion
    QList<PrecoTamanho> tamanhos; // price per size (tipo_preco 2), in autoinc order
};

// Searches a code as the price check does (BuscaPreco). Database errors count as "not found".
ResultadoPreco BuscaPreco(Db& db, const ParametrosLeitura& p, const QString& codigo);

// Stock lines of a product (ExibeEstoque): LESTOQUE and LESTOQUE2.
struct LinhasEstoque {
    QString total;
    QString tamanhos;
};
LinhasEstoque EstoquePreco(Db& db, QChar edicao, const QString& produto);

// "R$: " + counter price, or empty when no counter price applies (the tag is hidden).
QString TextoPrecoBalcao(const ResultadoPreco& r, double descontoBalcao, bool promocaoVisivel);
// Summary line of the per-size panel: the first eight sizes with their wholesale price.
QString ResumoTamanhos(const QList<PrecoTamanho>& tamanhos);

} // namespace vendas
