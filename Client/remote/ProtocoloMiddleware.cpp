/*
 * Builds and reads both directions of the exchange: request paths, the SQL text inside them, and
 * the JSON replies. On the calling side, prepara_sql makes the SQL argument and MontaCaminho
 * encodes it with the others into a path; LeCaminho takes such a path apart into a Chamada.
 * Replies go out through RespostaTabela or RespostaExecucao and come back through LeRespostaTabela
 * or LeRespostaExecucao, which share one envelope check. The functions keep no state between
 * calls, and errors come back as a result plus a text.
 */
#include "remote/ProtocoloMiddleware.h"

#include "remote/TokenRequisicao.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace vendas::protocolo {

namespace {

// RFC 3986 pchar without pct-encoded: unreserved, sub-delims, ":" and "@".
bool Livre(unsigned char c)
{
    // Plain ranges instead of a locale-aware test: UTF-8 bytes from 0x80 up must fall through and
    // be escaped.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // "/", "%" and "?" are absent on purpose of the path format: unescaped, they would split a
    // segment, start an escape or start the query.
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
        return true;
    default:
        return false;
    }
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Lets callers pass null when they do not want the text.
void Define(QString* destino, const QString& valor)
{
    if (destino)
        *destino = valor;
}

bool LeEnvelope(const QByteArray& corpo, QString* msgErro, QJsonValue* valor, QString* erro)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &pe);
    const QJsonArray r = doc.object().value(QLatin1String("result")).toArray();
    // The size is tested before r[0] is read. Other keys beside "result" are tolerated; the array
    // itself must hold exactly two items, the first a string.
    if (pe.error != QJsonParseError::NoError || !doc.isObject() || r.size() != 2 || !r[0].isString()) {
        Define(erro, QStringLiteral("Resposta do servidor em formato inesperado."));
        return false;
    }
    *msgErro = r[0].toString();
    *valor = r[1];
    return true;
}

} // namespace

QString NomeMetodo(Metodo m)
{
    switch (m) {
    case Metodo::FSelect2:
        return QStringLiteral("f_select2");
    case Metodo::FExecute2:
        return QStringLiteral("f_execute2");
    case Metodo::MSelect:
        return QStringLiteral("m_select");
    case Metodo::Nenhum:
        break;
    }
    return {};
}

Metodo MetodoDoNome(const QString& nome)
{
    // Inverts NomeMetodo by trying each name, case-sensitively. A new method has to be added to
    // this list as well as to the switch, or LeCaminho will answer that it is unknown.
    for (Metodo m : { Metodo::FSelect2, Metodo::FExecute2, Metodo::MSelect })
        if (nome == NomeMetodo(m))
            return m;
    return Metodo::Nenhum;
}

QString CodificaSql(const QString& sql)
{
    QString t = sql;
    // "a/b" becomes "a!<<!b". Neither marker contains "/" or "%", so the second replacement cannot
    // disturb the first.
    t.replace(QLatin1Char('/'), QLatin1String("!<<!"));
    t.replace(QLatin1Char('%'), QLatin1String("!<p<!"));
    return t;
}

QString DecodificaSql(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("!<<!"), QLatin1String("/"));
    t.replace(QLatin1String("!<p<!"), QLatin1String("%"));
    return t;
}

QString prepara_sql(const QString& sql, const QString& segredoToken)
{
    // The token is appended after the encoding, so CodificaSql does not touch it.
    return CodificaSql(sql) + token::Sufixo(segredoToken);
}

QByteArray CodificaSegmento(const QString& texto)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray u = texto.toUtf8();
    QByteArray s;
    s.reserve(u.size() + u.size() / 2);
    for (const char ch : u) {
        // The unsigned copy matters: with a signed char, bytes from 0x80 up would give a negative
        // index into hex. "ç" is C3 A7 in UTF-8 and becomes "%C3%A7".
        const auto c = static_cast<unsigned char>(ch);
        if (Livre(c))
            s.append(ch);
        else
            s.append('%').append(hex[c >> 4]).append(hex[c & 15]);
    }
    return s;
}

bool DecodificaSegmento(const QByteArray& segmento, QString* texto)
{
    QByteArray bytes;
    bytes.reserve(segmento.size());
    for (int i = 0; i < segmento.size(); ++i) {
        const char c = segmento[i];
        if (c == '%') {
            // Both hex digits must exist: "%4" fails here, while "%41" passes and yields "A". A
            // "+" is kept as a plus, not read as a space.
            if (i + 2 >= segmento.size())
                return false;
            const int a = Hex(segmento[i + 1]);
            const int b = Hex(segmento[i + 2]);
            if (a < 0 || b < 0)
                return false;
            bytes.append(char(a * 16 + b));
            i += 2;
        } else {
            bytes.append(c);
        }
    }
    if (bytes.contains('\0'))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString is what runs the decoding, so hasError has to be asked afterwards.
    // Being stateless, the decoder also reports a sequence cut off at the end.
    const QString t = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    *texto = t;
    return true;
}

QByteArray MontaCaminho(const QString& prefixo, Metodo metodo, const QStringList& argumentos)
{
    // The prefix is encoded as one segment, so a "/" inside it becomes "%2F" and does not add a
    // level.
    QByteArray c
        = "/" + CodificaSegmento(prefixo) + "/" + QByteArray(Contexto) + "/" + NomeMetodo(metodo).toLatin1();
    // An empty argument still adds its "/", which keeps the positions and the count that LeCaminho
    // checks.
    for (const QString& a : argumentos)
        c.append('/').append(CodificaSegmento(a));
    return c;
}

LeituraCaminho LeCaminho(const QByteArray& alvo, const QString& prefixo, Chamada* chamada, QString* erro)
{
    // CodificaSegmento writes a "?" inside an argument as "%3F", so the first bare one starts the
    // query, which is dropped.
    const int q = alvo.indexOf('?');
    const QByteArray caminho = q < 0 ? alvo : alvo.left(q);
    // Compared as encoded bytes, so the prefix must be escaped exactly as MontaCaminho does it.
    const QByteArray base = "/" + CodificaSegmento(prefixo) + "/" + QByteArray(Contexto) + "/";
    if (!caminho.startsWith(base)) {
        Define(erro, QStringLiteral("Caminho desconhecido."));
        return LeituraCaminho::ForaDoPrefixo;
    }
    // Split before decoding; the other way round, a "%2F" inside an argument would turn into a
    // separator. Empty segments are kept.
    const QList<QByteArray> segmentos = caminho.mid(base.size()).split('/');
    Chamada c;
    if (!DecodificaSegmento(segmentos.value(0), &c.nomeMetodo)) {
        Define(erro, QStringLiteral("Caminho com codificação inválida."));
        return LeituraCaminho::Malformado;
    }
    c.metodo = MetodoDoNome(c.nomeMetodo);
    if (c.metodo == Metodo::Nenhum) {
        Define(erro, QStringLiteral("Método desconhecido."));
        return LeituraCaminho::MetodoDesconhecido;
    }
    // The first segment is the method, so eight arguments mean nine segments.
    if (segmentos.size() - 1 != NumeroArgumentos) {
        Define(erro,
            QStringLiteral("O método %1 espera %2 argumentos; vieram %3.")
                .arg(c.nomeMetodo)
                .arg(NumeroArgumentos)
                .arg(segmentos.size() - 1));
        return LeituraCaminho::Malformado;
    }
    // Arguments are collected in a local Chamada, and the caller's one is replaced only when all
    // of them decode.
    for (int i = 1; i < segmentos.size(); ++i) {
        QString a;
        if (!DecodificaSegmento(segmentos[i], &a)) {
            Define(erro, QStringLiteral("Argumento %1 com codificação inválida.").arg(i));
            return LeituraCaminho::Malformado;
        }
        c.argumentos.append(a);
    }
    *chamada = std::move(c);
    Define(erro, QString());
    return LeituraCaminho::Ok;
}

QByteArray RespostaTabela(const QString& msgErro, const TabelaResultado* tabela)
{
    QByteArray s("{\"result\":[");
    EscreveTextoJson(msgErro, &s);
    s.append(',');
    if (tabela)
        EscreveTabelaJson(*tabela, &s);
    else
        s.append("null");
    s.append("]}");
    return s;
}

QByteArray RespostaExecucao(const QString& msgErro, bool ok)
{
    QByteArray s("{\"result\":[");
    EscreveTextoJson(msgErro, &s);
    s.append(ok ? ",true]}" : ",false]}");
    return s;
}

bool LeRespostaTabela(
    const QByteArray& corpo, QString* msgErro, TabelaResultado* tabela, bool* temTabela, QString* erro)
{
    // A caller that asked for it gets the rows in their JSON form (large downloads); a body this
    // quick walk does not follow is read whole below, which also reports what is wrong with it.
    if (tabela->adiaLinhas && LeEnvelopeTabelaAdiada(corpo, msgErro, tabela, temTabela))
        return true;
    // Reached with the outputs still untouched by the quick walk, which writes them only on
    // success.
    QJsonValue valor;
    *temTabela = false;
    if (!LeEnvelope(corpo, msgErro, &valor, erro))
        return false;
    // A null value is a well-formed reply without a table: the result is true, temTabela stays
    // false and the caller's table is left as it was.
    if (valor.isNull())
        return true;
    if (!LeTabelaJson(valor, tabela, erro))
        return false;
    *temTabela = true;
    return true;
}

bool LeRespostaExecucao(const QByteArray& corpo, QString* msgErro, bool* ok, QString* erro)
{
    QJsonValue valor;
    if (!LeEnvelope(corpo, msgErro, &valor, erro))
        return false;
    // A number or text is refused instead of being taken as false, so a wrong reply is not
    // mistaken for a failed command.
    if (!valor.isBool()) {
        Define(erro, QStringLiteral("Resposta do servidor em formato inesperado."));
        return false;
    }
    *ok = valor.toBool();
    return true;
}

} // namespace vendas::protocolo
