/*
 * Sends a text to a print server over HTTP and reports whether it was accepted. EnviaImpressao
 * checks the host, tries a plain TCP connection, then posts the encoded text to the address from
 * UrlImpressao and examines the reply. Every exit cleans its message with LimpaEscapes.
 */
#include "documents/Impressao.h"

#include "common/FalhaHttp.h"
#include "common/HttpCliente.h"

#include <QRegularExpression>
#include <QUrl>

namespace vendas {

namespace {

// A host name or an IPv4/IPv6 address; anything else (a "/", "@", "?" or a blank) could make the
// URL point somewhere else than the host the user typed.
bool HostValido(const QString& ip)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z0-9._-]+$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[?[0-9A-Fa-f:.]+\\]?$"));
    // The colon is required because the second pattern alone would also accept plain digits or hex
    // letters; "fe80::1" passes here.
    return nome.match(ip).hasMatch() || (ip.contains(u':') && ipv6.match(ip).hasMatch());
}

QString Segmento(const QString& valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

} // namespace

// Base64 in lines of 76 characters, then percent-encoded: "Oi" becomes "T2k=" and finally
// "T2k%3D". The result holds no quote or backslash, so EnviaImpressao can place it in a JSON
// string without escaping.
QByteArray CodificaTextoImpressao(const QString& texto)
{
    const QByteArray b64 = texto.toUtf8().toBase64();
    QByteArray linhas;
    linhas.reserve(b64.size() + b64.size() / 76 * 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        // The break goes before each line but the first, so the text never ends with one.
        if (i > 0)
            linhas += "\r\n";
        linhas += b64.mid(i, 76);
    }
    static const char hex[] = "0123456789ABCDEF";
    QByteArray saida;
    saida.reserve(linhas.size() * 3 / 2);
    for (const char ch : linhas) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')
            || QByteArrayView("@!$'()*-._").contains(ch)) {
            saida += ch;
        } else if (b == ' ') {
            saida += '+';
        } else {
            saida += '%';
            saida += hex[b >> 4];
            saida += hex[b & 0x0F];
        }
    }
    return saida;
}

// The order matters: removing the backslashes first would leave stray letters "n" and "r" in the
// message.
QString LimpaEscapes(const QString& texto)
{
    QString s = texto;
    s.remove(QStringLiteral("\\n"));
    s.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    s.remove(u'\\');
    return s;
}

QString UrlImpressao(const QString& ip, int porta, const QString& usuario, const QString& senha)
{
    return QStringLiteral("http://") + ip + u':' + QString::number(porta)
        + QStringLiteral("/datasnap/rest/TServerMethods1/print_json/") + Segmento(usuario) + u'/'
        + Segmento(senha);
}

bool EnviaImpressao(const QString& texto, const QString& ip, int porta, const QString& usuario,
    const QString& senha, int timeout, QString* erro)
{
    QString e;
    // `erro` is written on success too, where it carries the server's reply.
    auto fim = [&](bool ok) {
        if (erro)
            *erro = LimpaEscapes(e);
        return ok;
    };
    const QString host = ip.trimmed();
    if (!HostValido(host)) {
        e = QStringLiteral("Erro: Endereço do servidor de impressão inválido: \"%1\".").arg(ip);
        return fim(false);
    }
    // Nothing is sent to a server that cannot be reached within the time-out.
    if (!HttpCliente::conectaTcp(host, porta, timeout)) {
        e = QString::fromUtf8(kMsgServidorImpressaoAusente);
        return fim(false);
    }

    HttpOpcoes opcoes;
    opcoes.cabecalhos = { { "Accept", "application/json" } };
    // A time-out of zero or less becomes 1 ms for the request; the connection test above receives
    // it unchanged.
    opcoes.timeoutConexaoMs = qMax(1, timeout);
    opcoes.timeoutRespostaMs = kTimeoutRespostaImpressaoMs;
    opcoes.seguirRedirecionamentos = false;
    const QByteArray corpo = "{\"texto\":\"" + CodificaTextoImpressao(texto) + "\"}";
    const HttpResposta r
        = HttpCliente::post(UrlImpressao(host, porta, usuario, senha), corpo, "application/json", opcoes);
    if (!r.respondeu() || r.status >= 400) {
        e = DescreveFalhaHttp(r,
            { QStringLiteral("o servidor de impressão"),
                QStringLiteral("Verifique o usuário e a senha em \"Configurações de impressão\"."), {} });
        return fim(false);
    }
    // A good HTTP status is not enough: a JSON string in the reply that begins with Erro: makes
    // the result false.
    e = QString::fromUtf8(r.corpo).trimmed();
    // The server reports a print failure inside its reply.
    return fim(!e.contains(QStringLiteral("\"Erro:")));
}

} // namespace vendas
