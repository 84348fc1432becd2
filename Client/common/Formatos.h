#pragma once
// Process-wide number and date formats and the one formatter behind every display pattern.
//
// Numbers shown to the user use the decimal comma and the full stop as thousands separator
// (Brazilian Portuguese); dates are shown and typed as "dd/mm/yyyy". The output of the functions
// here never depends on the machine's locale.

#include <QDate>
#include <QString>

namespace vendas {

inline constexpr QChar kSeparadorDecimal = QLatin1Char(',');
inline constexpr QChar kSeparadorMilhar = QLatin1Char('.');

// Display patterns, one per use.
namespace Padrao {
inline constexpr const char* Dinheiro = "#,##0.00"; // prices, sub-totals, freight
inline constexpr const char* PrecoPedido = "R$ ###,##0.00"; // price used for the order
inline constexpr const char* PrecoItem = "###,##0.00"; // unit price and total in an item text
inline constexpr const char* PrecoItemExato = "###,##0.00##"; // unit price with the decimals it has (up to 4)
inline constexpr const char* Quantidade = "#,##0.###"; // quantities and stock
inline constexpr const char* EstoquePreco = "##,###,##0.###"; // stock per size, price check
inline constexpr const char* PrecoConsulta = "##,###,##0.00"; // price, price check
inline constexpr const char* PromocaoPct = "#,##0.#%"; // promotion discount, price check
inline constexpr const char* DescontoPct = "#,##0.00%"; // order discount percentage
inline constexpr const char* QuantidadeHistorico = "#,##0.####"; // local order history quantity
inline constexpr const char* QuantidadeOnline = "#,##0.000"; // online order history item count
inline constexpr const char* PrecoRecibo = "#,##0.00#"; // unit price on the receipt
inline constexpr const char* DescontoHistorico = "#,##0.00#######"; // local order history discount
inline constexpr const char* DescontoEntrada = "###0.00"; // discount and freight entry
inline constexpr const char* DescontoEntradaLongo = "###0.00#######";
inline constexpr const char* NumeroPedido = "000000"; // order number, local history
inline constexpr const char* Progresso = "#,##0"; // synchronisation progress
} // namespace Padrao

// Sets the process defaults once at start-up: QLocale::setDefault(pt_BR), so every conversion
// that names no format of its own uses the decimal comma, '.' as thousands separator (the
// Brazilian locale's own) and the short date "dd/MM/yyyy".
void AplicaFormatosProcesso();

// Formats `valor` by a display pattern: '0' is a digit always shown, '#' a digit shown only when
// significant, a ',' in the integer part turns on grouping by thousands, '.' marks the decimal
// separator and the '0'/'#' after it give the minimum and maximum decimal places. The value is
// rounded (half away from zero) to the maximum. Text before and after the digits ("R$ ", "%") is
// copied as is; '%' does not multiply by 100. A negative value gets a leading '-' unless it rounds
// to zero. Examples: (1234.5, "#,##0.00") -> "1.234,50"; (12.5, "#,##0.#%") -> "12,5%".
QString FormataNumero(double valor, const QString& padrao);
QString FormataNumero(double valor, const char* padrao);

// Quantity for lists and the quantity page: exactly 0.5 -> "½", exactly 0.25 -> "¼", otherwise
// the pattern "#,##0.###".
QString FormataQuantidade(double quantidade);

// Reads a typed quantity: "½", "¼", "2,5", "1.234,5", "10". The full stop only groups thousands
// (three digits per group), so "1.5" is refused rather than misread. False on anything else.
bool LeQuantidade(const QString& text, double* valor);

// The default text of a number that names no format: up to 15 significant digits, decimal comma,
// no grouping ("1234,5", "0,3").
QString NumeroPadrao(double valor);

// Date texts. An invalid date gives an empty text.
QString FormataData(const QDate& data); // "dd/mm/yyyy", shown and typed by the user
QString DataSQL(const QDate& data); // "yyyy-mm-dd", stored and compared in the local database
QString DataFB(const QDate& data); // "dd.mm.yyyy", back-office literals (unquoted)
QString DataMesDiaAno(const QDate& data); // "mm/dd/yyyy", online order history queries

// Reads a user date "dd/mm/yyyy" (one- or two-digit day and month, four-digit year; spaces at
// both ends ignored). False, with *data left untouched, when the text is not a real date.
bool LeData(const QString& text, QDate* data);

} // namespace vendas
