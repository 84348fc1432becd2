/*
 * Converts result tables to and from their JSON form, cell by cell according to each column's
 * type. Writing goes through EscreveTabelaJson, or through AbreTabelaJson and FechaTabelaJson
 * around rows the caller writes. Reading has two routes: LeTabelaJson builds and checks all rows
 * at once, while LeEnvelopeTabelaAdiada keeps the reply body and notes only where batches of rows
 * begin. ParaCadaLinha hides the difference, parsing deferred rows one batch at a time. Both
 * routes check cells with LeLinha, so what EscreveValor writes and what LeValor accepts must
 * change together.
 */
#include "remote/TabelaResultado.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
#include <charconv>
#include <cmath>

namespace vendas {

namespace {

struct NomeTipo {
    TipoColuna tipo;
    const char* nome;
};
// Serves both directions. A type without an entry would be written with an empty name, which the
// reader refuses.
constexpr NomeTipo kNomes[]
    = { { TipoColuna::Inteiro, "inteiro" }, { TipoColuna::InteiroGrande, "inteiro_grande" },
          { TipoColuna::Decimal, "decimal" }, { TipoColuna::Flutuante, "flutuante" },
          { TipoColuna::Texto, "texto" }, { TipoColuna::TextoLongo, "texto_longo" },
          { TipoColuna::Data, "data" }, { TipoColuna::Hora, "hora" }, { TipoColuna::DataHora, "data_hora" },
          { TipoColuna::Binario, "binario" }, { TipoColuna::Logico, "logico" } };

// Shared by writer and reader. The time forms carry milliseconds and no time zone.
const QString kFormatoData = QStringLiteral("yyyy-MM-dd");
const QString kFormatoHora = QStringLiteral("HH:mm:ss.zzz");
const QString kFormatoDataHora = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

void EscreveInteiro(qint64 v, QByteArray* s)
{
    // The longest qint64, -9223372036854775808, takes 20 characters. to_chars ignores the locale,
    // so no digit grouping can appear.
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf), v);
    s->append(buf, int(r.ptr - buf));
}

void EscreveLatin(const QString& t, QByteArray* s)
{
    // Nothing is escaped here, so this is only for text without quotes, backslashes or control
    // characters, such as digits and dates.
    s->append('"').append(t.toLatin1()).append('"');
}

void EscreveValor(const ColunaTabela& c, const QVariant& v, QByteArray* s)
{
    if (v.isNull()) {
        s->append("null");
        return;
    }
    switch (c.tipo) {
    case TipoColuna::Inteiro:
        // Looks at whether the variant's type can convert; one that cannot leaves the switch and
        // is written as null.
        if (v.canConvert<qint64>()) {
            EscreveInteiro(v.toLongLong(), s);
            return;
        }
        break;
    case TipoColuna::InteiroGrande:
        // Quoted, because a JSON number read as a double loses digits beyond 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        s->append('"');
        EscreveInteiro(v.toLongLong(), s);
        s->append('"');
        return;
    case TipoColuna::Decimal:
        // The value is already decimal text and goes out unchanged; it must have exactly the
        // column's scale, or LeValor refuses it.
        EscreveLatin(v.toString(), s);
        return;
    case TipoColuna::Flutuante: {
        const double d = v.toDouble();
        // JSON has no form for NaN or infinity, so they become null.
        if (!std::isfinite(d))
            break;
        char buf[40];
        // Gives the shortest digits that read back as the same double, so no precision is lost on
        // the way.
        auto r = std::to_chars(buf, buf + sizeof(buf), d);
        s->append(buf, int(r.ptr - buf));
        return;
    }
    case TipoColuna::Texto:
    case TipoColuna::TextoLongo:
        EscreveTextoJson(v.toString(), s);
        return;
    case TipoColuna::Data:
        EscreveLatin(v.toDate().toString(kFormatoData), s);
        return;
    case TipoColuna::Hora:
        EscreveLatin(v.toTime().toString(kFormatoHora), s);
        return;
    case TipoColuna::DataHora:
        EscreveLatin(v.toDateTime().toString(kFormatoDataHora), s);
        return;
    case TipoColuna::Binario:
        s->append('"').append(v.toByteArray().toBase64()).append('"');
        return;
    case TipoColuna::Logico:
        s->append(v.toBool() ? "true" : "false");
        return;
    }
    // Reached by the breaks above; the cell still needs a value, or the row would come out too
    // narrow.
    s->append("null");
}

// Accepts an optional minus, at least one digit and exactly `escala` decimals. With scale 2,
// "-12.50" passes, while "12.5", "12" and ".50" fail; with scale 0 no point is allowed.
bool DecimalValido(const QString& t, int escala)
{
    int i = 0;
    const int n = int(t.size());
    if (i < n && t[i] == QLatin1Char('-'))
        ++i;
    const int inicio = i;
    // isDigit also accepts digits of other scripts, hence the limit to ASCII.
    while (i < n && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i == inicio)
        return false;
    if (escala == 0)
        return i == n;
    if (i >= n || t[i] != QLatin1Char('.'))
        return false;
    ++i;
    const int dec = i;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    return i == n && i - dec == escala;
}

// The counterpart of EscreveValor. It does not coerce between JSON types, and `out` is written
// only when the value is accepted.
bool LeValor(const ColunaTabela& c, const QJsonValue& j, QVariant* out)
{
    if (j.isNull()) {
        *out = QVariant();
        return true;
    }
    switch (c.tipo) {
    case TipoColuna::Inteiro: {
        if (!j.isDouble())
            return false;
        const double d = j.toDouble();
        // Fractions are refused, and so are magnitudes above 2^53, where a double no longer holds
        // every integer. A number written as 5.0 still counts as 5.
        if (d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
            return false;
        *out = qint64(d);
        return true;
    }
    case TipoColuna::InteiroGrande: {
        bool ok = false;
        // On anything but a string toString is empty, so the conversion fails and the test below
        // refuses it.
        const qint64 v = j.toString().toLongLong(&ok);
        if (!j.isString() || !ok)
            return false;
        *out = v;
        return true;
    }
    case TipoColuna::Decimal:
        if (!j.isString() || !DecimalValido(j.toString(), c.escala))
            return false;
        *out = j.toString();
        return true;
    case TipoColuna::Flutuante:
        if (!j.isDouble())
            return false;
        *out = j.toDouble();
        return true;
    case TipoColuna::Texto:
    case TipoColuna::TextoLongo:
        if (!j.isString())
            return false;
        *out = j.toString();
        return true;
    case TipoColuna::Data: {
        // An impossible date such as 2023-02-30 gives an invalid QDate and is refused.
        const QDate d = QDate::fromString(j.toString(), kFormatoData);
        if (!j.isString() || !d.isValid())
            return false;
        *out = d;
        return true;
    }
    case TipoColuna::Hora: {
        const QTime t = QTime::fromString(j.toString(), kFormatoHora);
        if (!j.isString() || !t.isValid())
            return false;
        *out = t;
        return true;
    }
    case TipoColuna::DataHora: {
        const QDateTime t = QDateTime::fromString(j.toString(), kFormatoDataHora);
        if (!j.isString() || !t.isValid())
            return false;
        *out = t;
        return true;
    }
    case TipoColuna::Binario: {
        if (!j.isString())
            return false;
        // Without this option Qt skips characters outside the alphabet and would return altered
        // bytes for damaged input.
        auto r = QByteArray::fromBase64Encoding(
            j.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        *out = *r;
        return true;
    }
    case TipoColuna::Logico:
        if (!j.isBool())
            return false;
        *out = j.toBool();
        return true;
    }
    return false;
}

// The form for integers wider than qint64; EscreveDecimal does the same for qint64 without
// building a byte array digit by digit.
template <typename T> QString TextoDecimalT(T v, int escala)
{
    // Noted first, because the loop reduces v to zero and the sign is lost.
    const bool negativo = v < 0;
    // Digits from the magnitude, built without negating (the minimum value has no positive twin).
    QByteArray digitos;
    do {
        const int d = int(v % 10);
        // The remainder of a negative number is zero or negative, so the sign is turned per digit.
        digitos.prepend(char('0' + (d < 0 ? -d : d)));
        v /= 10;
    } while (v != 0);
    if (escala > 0) {
        // Leaves at least one digit before the point: 5 with scale 4 becomes "00005", then
        // "0.0005".
        while (digitos.size() <= escala)
            digitos.prepend('0');
        digitos.insert(digitos.size() - escala, '.');
    }
    if (negativo)
        digitos.prepend('-');
    return QString::fromLatin1(digitos);
}

} // namespace

QString NomeTipoColuna(TipoColuna tipo)
{
    for (const auto& n : kNomes)
        if (n.tipo == tipo)
            return QString::fromLatin1(n.nome);
    return {};
}

bool TipoColunaDoNome(const QString& nome, TipoColuna* tipo)
{
    for (const auto& n : kNomes)
        if (nome == QLatin1String(n.nome)) {
            *tipo = n.tipo;
            return true;
        }
    return false;
}

// Ignores case; among columns of the same name the first one wins.
int TabelaResultado::coluna(const QString& nome) const
{
    for (int i = 0; i < colunas.size(); ++i)
        if (colunas[i].nome.compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives a null value for an unknown column, a row out of range or a short row, so callers need no
// test of their own. When the rows are deferred `linhas` is empty, and such a table has to be
// walked with ParaCadaLinha.
QVariant TabelaResultado::valor(int linha, const QString& nome) const
{
    const int c = coluna(nome);
    if (c < 0 || linha < 0 || linha >= linhas.size() || c >= linhas[linha].size())
        return {};
    return linhas[linha][c];
}

QString TextoDecimal(qint64 semEscala, int escala)
{
    QByteArray s;
    EscreveDecimal(semEscala, escala, &s);
    return QString::fromLatin1(s);
}

QString TextoDecimal128(__int128 semEscala, int escala)
{
    return TextoDecimalT<__int128>(semEscala, escala);
}

// Copies runs of ordinary bytes in one go and stops only at those JSON wants escaped. Bytes from
// 0x80 up pass through unchecked, so the input must already be valid UTF-8.
void EscreveUtf8Json(const char* u, qsizetype n, QByteArray* s)
{
    static const char hex[] = "0123456789abcdef";
    s->append('"');
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = uchar(u[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        s->append(u + inicio, i - inicio);
        // The next run starts after the escaped byte. For a"b the output is the run a, the escape,
        // then the run b appended after the loop.
        inicio = i + 1;
        switch (c) {
        case '"':
            s->append("\\\"");
            break;
        case '\\':
            s->append("\\\\");
            break;
        case '\n':
            s->append("\\n");
            break;
        case '\r':
            s->append("\\r");
            break;
        case '\t':
            s->append("\\t");
            break;
        default:
            s->append("\\u00").append(hex[c >> 4]).append(hex[c & 15]);
        }
    }
    s->append(u + inicio, n - inicio);
    s->append('"');
}

void EscreveTextoJson(const QString& texto, QByteArray* s)
{
    const QByteArray u = texto.toUtf8();
    EscreveUtf8Json(u.constData(), u.size(), s);
}

// Fills the buffer from its end backwards, so the digits need no reversing. For -1234 with scale 2
// it puts down 4, 3, the point, 2, 1 and the minus: "-12.34".
void EscreveDecimal(qint64 v, int escala, QByteArray* s)
{
    // At scale 38, the largest LeTabelaJson accepts, 38 digits, the point, a leading zero and the
    // sign make 41 characters. Callers must keep the scale within that range.
    char buf[48];
    char* fim = buf + sizeof(buf);
    char* p = fim;
    const bool negativo = v < 0;
    int digitos = 0;
    do {
        const int d = int(v % 10);
        *--p = char('0' + (d < 0 ? -d : d));
        v /= 10;
        // The point goes in as soon as `escala` digits stand to its right.
        if (++digitos == escala && escala > 0)
            *--p = '.';
    } while (v != 0);
    while (digitos < escala) { // 0.0005: zeros up to the point
        *--p = '0';
        if (++digitos == escala)
            *--p = '.';
    }
    // When the digits ended exactly at the point a zero is still due before it: 12 with scale 2 is
    // ".12" here and "0.12" after.
    if (escala > 0 && *p == '.')
        *--p = '0';
    if (negativo)
        *--p = '-';
    s->append(p, fim - p);
}

// Leaves the row array open: the caller adds the rows with commas between them and then calls
// FechaTabelaJson.
void AbreTabelaJson(const QVector<ColunaTabela>& colunas, QByteArray* s)
{
    s->append("{\"colunas\":[");
    for (int i = 0; i < colunas.size(); ++i) {
        const ColunaTabela& c = colunas[i];
        if (i)
            s->append(',');
        s->append("{\"nome\":");
        EscreveTextoJson(c.nome, s);
        s->append(",\"tipo\":\"").append(NomeTipoColuna(c.tipo).toLatin1()).append('"');
        // Only decimals carry a scale, and LeTabelaJson refuses a decimal column without one.
        if (c.tipo == TipoColuna::Decimal) {
            s->append(",\"escala\":");
            EscreveInteiro(c.escala, s);
        }
        s->append('}');
    }
    s->append("],\"linhas\":[");
}

void FechaTabelaJson(QByteArray* s)
{
    s->append("]}");
}

void EscreveTabelaJson(const TabelaResultado& t, QByteArray* s)
{
    AbreTabelaJson(t.colunas, s);
    for (int r = 0; r < t.linhas.size(); ++r) {
        const auto& linha = t.linhas[r];
        if (r)
            s->append(',');
        s->append('[');
        // Runs over the columns, not the cells: a short row is filled up with nulls and surplus
        // cells are dropped, since LeLinha demands the exact width.
        for (int i = 0; i < t.colunas.size(); ++i) {
            if (i)
                s->append(',');
            EscreveValor(t.colunas[i], i < linha.size() ? linha[i] : QVariant(), s);
        }
        s->append(']');
    }
    FechaTabelaJson(s);
}

QByteArray TabelaJson(const TabelaResultado& tabela)
{
    QByteArray s;
    EscreveTabelaJson(tabela, &s);
    return s;
}

namespace {

QString Invalida(const QString& m)
{
    return QStringLiteral("Tabela de resultado inválida: ") + m;
}

// One row of the JSON form (`numero` counts from 0) into `linha`.
bool LeLinha(const QVector<ColunaTabela>& colunas, const QJsonValue& lj, qsizetype numero,
    QVector<QVariant>* linha, QString* erro)
{
    // `erro` may be null, as when the deferred reader checks the columns.
    auto falha = [erro](const QString& m) {
        if (erro)
            *erro = Invalida(m);
        return false;
    };
    const QJsonArray l = lj.toArray();
    if (!lj.isArray() || l.size() != colunas.size())
        return falha(QStringLiteral("linha %1 com largura errada.").arg(numero + 1));
    // The caller may reuse the same vector for row after row, since each cell is overwritten.
    // After a failure it can hold a mix of two rows.
    linha->resize(colunas.size());
    for (int i = 0; i < colunas.size(); ++i)
        if (!LeValor(colunas[i], l[i], &(*linha)[i]))
            return falha(QStringLiteral("valor da linha %1, coluna %2 fora do tipo %3.")
                             .arg(numero + 1)
                             .arg(colunas[i].nome, NomeTipoColuna(colunas[i].tipo)));
    return true;
}

// A cursor over JSON text that steps over whole values without building them. It checks only
// what it needs to find its way; every piece it hands on is read by QJsonDocument, which checks
// the rest.
struct Cursor {
    // Borrowed text: the bytes must outlive the cursor. After a method has returned false, the
    // position may lie anywhere, even past the end, so the walk has to be given up.
    const char* d;
    qsizetype n;
    qsizetype i = 0;

    static bool Espaco(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
    void espacos()
    {
        while (i < n && Espaco(d[i]))
            ++i;
    }
    bool espia(char c)
    {
        espacos();
        return i < n && d[i] == c;
    }
    bool eh(char c)
    {
        if (!espia(c))
            return false;
        ++i;
        return true;
    }
    bool pulaTexto()
    {
        if (i >= n || d[i] != '"')
            return false;
        for (++i; i < n;) {
            const char c = d[i++];
            if (c == '\\')
                ++i;
            else if (c == '"')
                return i <= n;
        }
        return false;
    }
    bool pulaValor()
    {
        espacos();
        if (i >= n)
            return false;
        if (d[i] == '"')
            return pulaTexto();
        if (d[i] == '[' || d[i] == '{') {
            // Both kinds of bracket share one depth count; whether they pair up correctly is not
            // checked here.
            int profundidade = 0;
            while (i < n) {
                const char c = d[i];
                // Strings are stepped over whole, so brackets inside them do not change the depth.
                if (c == '"') {
                    if (!pulaTexto())
                        return false;
                    continue;
                }
                ++i;
                if (c == '[' || c == '{')
                    ++profundidade;
                else if ((c == ']' || c == '}') && --profundidade == 0)
                    return true;
            }
            return false;
        }
        const qsizetype inicio = i; // a number, true, false or null
        while (i < n && d[i] != ',' && d[i] != ']' && d[i] != '}' && !Espaco(d[i]))
            ++i;
        // No characters before the separator means the value is absent, as in "[,1]".
        return i > inicio;
    }
};

// The value whose text is corpo[inicio, fim).
bool ValorDe(const QByteArray& corpo, qsizetype inicio, qsizetype fim, QJsonValue* v)
{
    QByteArray a;
    a.reserve(fim - inicio + 2);
    // QJsonDocument reads only an array or object at the top level, so the piece is wrapped: 5
    // becomes [5]. The size test then refuses text holding no value or several.
    a.append('[').append(corpo.constData() + inicio, fim - inicio).append(']');
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(a, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *v = doc.array().at(0);
    return true;
}

bool Chave(const QByteArray& corpo, Cursor& c, QString* chave)
{
    c.espacos();
    const qsizetype inicio = c.i;
    QJsonValue v;
    // Read through ValorDe so that a key written with escapes still matches its plain name. The
    // colon is consumed too, leaving the cursor before the value.
    if (!c.pulaTexto() || !ValorDe(corpo, inicio, c.i, &v) || !v.isString() || !c.eh(':'))
        return false;
    *chave = v.toString();
    return true;
}

bool ProximoValor(const QByteArray& corpo, Cursor& c, QJsonValue* v)
{
    c.espacos();
    const qsizetype inicio = c.i;
    return c.pulaValor() && ValorDe(corpo, inicio, c.i, v);
}

// A table object whose rows stay in the body: the columns read, the rows only found.
bool LeTabelaAdiada(const QByteArray& corpo, Cursor& c, TabelaResultado* t)
{
    if (!c.eh('{'))
        return false;
    // The two keys may come in either order. Rows can therefore arrive before their column types
    // are known, another reason they are only located here and checked in ParaCadaLinha.
    QJsonValue colunas;
    bool temColunas = false;
    auto lj = std::make_shared<LinhasJson>();
    bool temLinhas = false;
    if (!c.eh('}')) {
        do {
            QString chave;
            if (!Chave(corpo, c, &chave))
                return false;
            if (chave == QLatin1String("linhas")) {
                if (temLinhas || !c.eh('['))
                    return false;
                temLinhas = true;
                if (!c.espia(']')) {
                    do {
                        if (!c.espia('['))
                            return false;
                        // Notes the start of each batch's first row; espia has already skipped
                        // blanks, so the position is on the "[".
                        if (lj->total % kLinhasPorLote == 0)
                            lj->inicios.append(c.i);
                        if (!c.pulaValor())
                            return false;
                        ++lj->total;
                    } while (c.eh(','));
                }
                if (!c.espia(']'))
                    return false;
                // The closing bracket's position ends the list, so there is one entry more than
                // there are batches. If a batch held 2 rows, 5 rows would give the starts of rows
                // 0, 2 and 4 plus this end. An empty table has this entry alone.
                lj->inicios.append(c.i++);
            } else if (chave == QLatin1String("colunas")) {
                if (temColunas || !ProximoValor(corpo, c, &colunas))
                    return false;
                temColunas = true;
            } else if (!c.pulaValor()) {
                return false;
            }
        } while (c.eh(','));
        if (!c.eh('}'))
            return false;
    }
    if (!temColunas || !temLinhas)
        return false;
    // A table with these columns and no rows goes through LeTabelaJson, so both routes apply the
    // same column rules. No error text is needed, because LeRespostaTabela then reads the body
    // whole and reports.
    QJsonObject cabecalho;
    cabecalho.insert(QLatin1String("colunas"), colunas);
    cabecalho.insert(QLatin1String("linhas"), QJsonArray());
    TabelaResultado lida;
    if (!LeTabelaJson(cabecalho, &lida, nullptr))
        return false;
    // QByteArray shares its data, so the body is not duplicated, but it stays in memory as long as
    // a table refers to it.
    lj->corpo = corpo;
    t->colunas = std::move(lida.colunas);
    t->linhas.clear();
    // This table later replaces the caller's whole one, request flag included, so the flag has to
    // be set here.
    t->adiaLinhas = true;
    t->linhasJson = std::move(lj);
    return true;
}

} // namespace

// Returns false both for a damaged body and for one it merely cannot follow, and in either case
// the outputs are untouched. The caller can then start afresh with the full read.
bool LeEnvelopeTabelaAdiada(
    const QByteArray& corpo, QString* msgErro, TabelaResultado* tabela, bool* temTabela)
{
    Cursor c { corpo.constData(), corpo.size() };
    QString msg;
    TabelaResultado t;
    bool comTabela = false;
    bool achou = false;
    if (!c.eh('{') || c.espia('}'))
        return false;
    do {
        QString chave;
        if (!Chave(corpo, c, &chave))
            return false;
        if (chave != QLatin1String("result")) {
            if (!c.pulaValor())
                return false;
            // In a do-while, continue goes to the condition, so the comma after the skipped value
            // is still consumed.
            continue;
        }
        if (achou || !c.eh('['))
            return false;
        achou = true;
        QJsonValue m;
        if (!ProximoValor(corpo, c, &m) || !m.isString() || !c.eh(','))
            return false;
        msg = m.toString();
        c.espacos();
        // Only four characters are compared; something like "nullx" is caught by the "]" expected
        // next.
        if (corpo.mid(c.i, 4) == "null") {
            c.i += 4;
        } else if (!LeTabelaAdiada(corpo, c, &t)) {
            return false;
        } else {
            comTabela = true;
        }
        if (!c.eh(']'))
            return false;
    } while (c.eh(','));
    if (!achou || !c.eh('}'))
        return false;
    c.espacos();
    // Only blanks may follow the closing brace.
    if (c.i != c.n)
        return false;
    *msgErro = msg;
    *temTabela = comTabela;
    if (comTabela)
        *tabela = std::move(t);
    return true;
}

// Returns false when `f` asks to stop as well as on bad data, but writes `erro` only for bad data.
// Deferred rows are checked as the walk goes, so `f` may already have received rows before a bad
// one is found; a caller that stores them must be able to undo that.
bool ParaCadaLinha(
    const TabelaResultado& t, const std::function<bool(const QVector<QVariant>&)>& f, QString* erro)
{
    if (!t.linhasJson) {
        for (const QVector<QVariant>& linha : t.linhas)
            if (!f(linha))
                return false;
        return true;
    }
    const LinhasJson& j = *t.linhasJson;
    const char* d = j.corpo.constData();
    qsizetype numero = 0;
    // One vector serves all deferred rows, so `f` must copy what it wants to keep.
    QVector<QVariant> linha;
    for (qsizetype k = 0; k + 1 < j.inicios.size(); ++k) {
        // The rows of batch k: from its first row up to the comma before the next batch's.
        const qsizetype inicio = j.inicios[k];
        qsizetype fim = j.inicios[k + 1];
        // Between batches the range ends in a comma: "[1],[2]," is cut to "[1],[2]" and then
        // wrapped as an array. The last batch ends at the closing bracket and has no comma to
        // lose.
        while (fim > inicio && (Cursor::Espaco(d[fim - 1]) || d[fim - 1] == ','))
            --fim;
        QByteArray texto;
        texto.reserve(fim - inicio + 2);
        texto.append('[').append(d + inicio, fim - inicio).append(']');
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(texto, &pe);
        // The parsed document has its own data, so the batch's text is released before the rows
        // are handled.
        texto.clear();
        if (pe.error != QJsonParseError::NoError || !doc.isArray()) {
            // The parse failed for the batch as a whole, so the number given is that of its first
            // row.
            if (erro)
                *erro = Invalida(QStringLiteral("linha %1 ilegível.").arg(numero + 1));
            return false;
        }
        for (const QJsonValue& lj : doc.array()) {
            if (!LeLinha(t.colunas, lj, numero, &linha, erro))
                return false;
            ++numero;
            if (!f(linha))
                return false;
        }
    }
    // The count made while locating the rows must equal the rows delivered; otherwise a shortened
    // table would pass as complete.
    if (numero != j.total) {
        if (erro)
            *erro = Invalida(QStringLiteral("linha %1 ilegível.").arg(numero + 1));
        return false;
    }
    return true;
}

bool LeTabelaJson(const QJsonValue& json, TabelaResultado* tabela, QString* erro)
{
    auto falha = [erro](const QString& m) {
        if (erro)
            *erro = Invalida(m);
        return false;
    };
    if (!json.isObject())
        return falha(QStringLiteral("não é um objeto."));
    const QJsonObject o = json.toObject();
    if (!o.value(QLatin1String("colunas")).isArray() || !o.value(QLatin1String("linhas")).isArray())
        return falha(QStringLiteral("faltam \"colunas\" ou \"linhas\"."));
    // Built aside and moved to the caller at the end, so a refused table leaves `tabela`
    // unchanged.
    TabelaResultado t;
    for (const QJsonValue& cj : o.value(QLatin1String("colunas")).toArray()) {
        const QJsonObject co = cj.toObject();
        ColunaTabela c;
        c.nome = co.value(QLatin1String("nome")).toString();
        if (!cj.isObject() || !co.value(QLatin1String("nome")).isString()
            || !TipoColunaDoNome(co.value(QLatin1String("tipo")).toString(), &c.tipo))
            return falha(
                QStringLiteral("coluna %1 sem nome ou de tipo desconhecido.").arg(t.colunas.size() + 1));
        if (c.tipo == TipoColuna::Decimal) {
            // The default of -1 makes a missing or non-numeric scale fail the range test below.
            const double e = co.value(QLatin1String("escala")).toDouble(-1);
            if (e < 0 || e > 38 || e != std::floor(e))
                return falha(QStringLiteral("coluna %1 sem escala válida.").arg(c.nome));
            c.escala = int(e);
        }
        t.colunas.append(c);
    }
    // Taken after the columns, whatever the key order in the JSON, because each cell is checked
    // against its column's type.
    const QJsonArray linhas = o.value(QLatin1String("linhas")).toArray();
    t.linhas.reserve(linhas.size());
    for (const QJsonValue& lj : linhas) {
        QVector<QVariant> linha;
        if (!LeLinha(t.colunas, lj, t.linhas.size(), &linha, erro))
            return false;
        t.linhas.append(std::move(linha));
    }
    *tabela = std::move(t);
    return true;
}

} // namespace vendas
