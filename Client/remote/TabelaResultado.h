#pragma once
// Result tables as the middleware returns them, and their JSON form (encoder and decoder).
//
// JSON form of a table (see docs/protocol.md):
//   {"colunas":[{"nome":"CODIGO","tipo":"inteiro"},{"nome":"PRECO","tipo":"decimal","escala":4},…],
//    "linhas":[[1,"0.1000",…],…]}
// Rows are arrays in column order; SQL NULL is null. Values by column type:
//   inteiro         JSON number (32-bit range)         cell: qint64
//   inteiro_grande  JSON string of digits ("-9007199254740993")  cell: qint64
//   decimal         JSON string with exactly `escala` decimals ("0.1000")  cell: QString (that text)
//   flutuante       JSON number, shortest exact form   cell: double
//   texto, texto_longo  JSON string                    cell: QString
//   data            "yyyy-MM-dd"                       cell: QDate
//   hora            "HH:mm:ss.zzz"                     cell: QTime
//   data_hora       "yyyy-MM-ddTHH:mm:ss.zzz" (no zone: the database's wall clock)  cell: QDateTime
//   binario         base64 string                      cell: QByteArray
//   logico          true / false                       cell: bool
// Big integers and decimals travel as strings so that no reader turns them into binary doubles.

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace vendas {

enum class TipoColuna {
    Inteiro,
    InteiroGrande,
    Decimal,
    Flutuante,
    Texto,
    TextoLongo,
    Data,
    Hora,
    DataHora,
    Binario,
    Logico
};

// The name of a type in the JSON form, and back (false for an unknown name).
QString NomeTipoColuna(TipoColuna tipo);
bool TipoColunaDoNome(const QString& nome, TipoColuna* tipo);

struct ColunaTabela {
    QString nome;
    TipoColuna tipo = TipoColuna::Texto;
    int escala = 0; // decimals of a `decimal` column
};

// Rows still in their JSON form: a reply's body (shared, not copied) with where its rows lie.
struct LinhasJson {
    QByteArray corpo;
    // Offsets in `corpo` of the first row of every group of kLinhasPorLote rows, and last the
    // offset of the rows array's closing bracket.
    QVector<qsizetype> inicios;
    qsizetype total = 0;
};
inline constexpr int kLinhasPorLote = 2000;

struct TabelaResultado {
    QVector<ColunaTabela> colunas;
    QVector<QVector<QVariant>> linhas;
    // A large download can keep its rows in their JSON form and decode them a batch at a time
    // while they are written (ParaCadaLinha), so that a catalogue never lies decoded in memory
    // whole. The reader of a middleware reply does so when `adiaLinhas` is set; `linhas` then
    // stays empty.
    bool adiaLinhas = false;
    std::shared_ptr<const LinhasJson> linhasJson;

    int coluna(const QString& nome) const; // by name ignoring case; -1 when absent
    QVariant valor(int linha, const QString& nome) const;
    // Row count, decoded or not.
    qsizetype total() const { return linhasJson ? linhasJson->total : linhas.size(); }
};

// Calls `f` for every row in order, decoding rows kept in JSON form a batch at a time; stops at
// the first `f` that returns false. False with a Portuguese message when a kept row does not fit
// the columns (nothing more is passed on after it) or when `f` stopped.
bool ParaCadaLinha(
    const TabelaResultado& t, const std::function<bool(const QVector<QVariant>&)>& f, QString* erro);

// Reads the table of a middleware reply envelope ({"result":[msg, table-or-null]}) keeping its
// rows in JSON form: the message, the columns and where the rows lie, without decoding them.
// False when the body is not in the form this reader walks (the caller then reads it whole).
bool LeEnvelopeTabelaAdiada(
    const QByteArray& corpo, QString* msgErro, TabelaResultado* tabela, bool* temTabela);

// Canonical text of an exact decimal given as an unscaled integer and a scale:
// (1000, 4) -> "0.1000", (-5, 2) -> "-0.05", (12, 0) -> "12".
QString TextoDecimal(qint64 semEscala, int escala);
// Same for a 128-bit unscaled value (Firebird NUMERIC(18,x) sums may pass 64 bits).
QString TextoDecimal128(__int128 semEscala, int escala);

// Appends the JSON form of `tabela` to `saida`. Fast path for large tables: no intermediate
// document. Cells that do not hold their column's type are written as null.
void EscreveTabelaJson(const TabelaResultado& tabela, QByteArray* saida);
QByteArray TabelaJson(const TabelaResultado& tabela);

// Reads the JSON form. False with a Portuguese message for any departure from it (unknown type,
// row of the wrong width, a value of the wrong kind).
bool LeTabelaJson(const QJsonValue& json, TabelaResultado* tabela, QString* erro);

// Appends `texto` as a JSON string literal (quotes and escapes).
void EscreveTextoJson(const QString& texto, QByteArray* saida);
// Same for text already in UTF-8 (no conversion on the way).
void EscreveUtf8Json(const char* utf8, qsizetype tamanho, QByteArray* saida);

// The JSON form in pieces, for writers that stream rows (the middleware writes the rows straight
// from the database's buffers): the opening with the columns up to the start of the rows array,
// then rows as arrays separated by commas, then the closing.
void AbreTabelaJson(const QVector<ColunaTabela>& colunas, QByteArray* saida);
void FechaTabelaJson(QByteArray* saida);
// A decimal's text from its unscaled value, appended (the form of TextoDecimal).
void EscreveDecimal(qint64 semEscala, int escala, QByteArray* saida);

} // namespace vendas
