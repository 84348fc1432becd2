/*
 * Turns a failed HTTP exchange into one Portuguese message for the user. DescreveFalhaHttp() asks
 * respondeu() which half applies: Status() words the HTTP status of an answer, SemResposta() words
 * the libcurl code when none came. Both take the service's name from ServicoHttp, passing it
 * through Inicio() where it opens the sentence. Both test specific cases before general ones, so
 * the order of the tests matters.
 */
#include "common/FalhaHttp.h"

#include <curl/curl.h>

namespace vendas {

namespace {

// "d" + the name gives its contraction with "de" ("do servidor", "da loja"): the name starts
// with its article.

// The service's name at the start of a sentence.
QString Inicio(const QString& nome)
{
    // Only the first character changes: "o servidor" gives "O servidor". The empty test comes
    // first because at(0) needs a character.
    return nome.isEmpty() ? nome : nome.at(0).toUpper() + nome.mid(1);
}

QString SemResposta(const HttpResposta& r, const ServicoHttp& s)
{
    // Tested before the switch, so that a refused certificate gets its own advice whatever the
    // curl code is.
    if (r.conexaoSeguraRecusada())
        return QStringLiteral("Conexão segura recusada: o certificado d%1 não pôde ser verificado. "
                              "Verifique a data e a hora do aparelho.")
            .arg(s.nome);
    switch (r.codigoCurl) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("O endereço d%1 não foi encontrado. Verifique o endereço configurado e a "
                              "conexão com a internet.")
            .arg(s.nome);
    case CURLE_COULDNT_CONNECT:
        // A connect failure counts as a timeout only when falhaConexao() holds and the error text
        // contains "time"; it then falls through to the timeout messages. Otherwise it is worded
        // as refused.
        if (!r.falhaConexao() || !r.erro.contains(QLatin1String("time"), Qt::CaseInsensitive))
            return QStringLiteral("Não foi possível conectar com %1: a conexão foi recusada. Verifique se "
                                  "ele está ligado e se o endereço e a porta estão corretos.")
                .arg(s.nome);
        [[fallthrough]];
    case CURLE_OPERATION_TIMEDOUT:
        // Separates a connection that was never made, where the address or port may be wrong, from
        // one that was made and then took too long.
        if (!r.conectou)
            return QStringLiteral("%1 não atendeu a tempo (tempo de conexão esgotado). Verifique a rede e "
                                  "se o endereço e a porta estão corretos.")
                .arg(Inicio(s.nome));
        return QStringLiteral("%1 demorou demais para responder (tempo esgotado). Tente novamente.")
            .arg(Inicio(s.nome));
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Operação cancelada.");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral(
            "A conexão com %1 caiu antes de a resposta chegar inteira. Verifique a rede e tente "
            "novamente.")
            .arg(s.nome);
    default:
        return QStringLiteral("Falha na comunicação com %1 (código %2). Verifique a rede e tente novamente.")
            .arg(s.nome)
            .arg(r.codigoCurl);
    }
}

QString Status(const HttpResposta& r, const ServicoHttp& s)
{
    const QString http = QStringLiteral(" (HTTP %1).").arg(r.status);
    if (r.status == 401 || r.status == 403) {
        QString t = Inicio(s.nome) + QStringLiteral(" recusou o usuário e a senha") + http;
        if (!s.dicaAcesso.isEmpty())
            t += u' ' + s.dicaAcesso;
        return t;
    }
    // naoEncontrado, when given, replaces the whole sentence; it should carry no final period,
    // since " (HTTP 404)." closes it.
    if (r.status == 404)
        return s.naoEncontrado.isEmpty() ? Inicio(s.nome) + QStringLiteral(" não encontrou o serviço pedido")
                + http + QStringLiteral(" Verifique o endereço e a porta.")
                                         : s.naoEncontrado + QStringLiteral(" (HTTP 404).");
    // 504 here and 503 below must come before the >= 500 test, which would otherwise take them.
    if (r.status == 408 || r.status == 504)
        return Inicio(s.nome) + QStringLiteral(" demorou demais para responder") + http
            + QStringLiteral(" Tente novamente.");
    if (r.status == 503)
        return Inicio(s.nome) + QStringLiteral(" está ocupado ou em manutenção") + http
            + QStringLiteral(" Tente novamente mais tarde.");
    if (r.status >= 500)
        return Inicio(s.nome) + QStringLiteral(" encontrou um erro ao atender o pedido") + http
            + QStringLiteral(" Tente novamente mais tarde.");
    // Whatever is left ends here, such as 400 or 429. A 2xx would too, so the caller must pass
    // only exchanges that failed.
    return Inicio(s.nome) + QStringLiteral(" recusou o pedido") + http;
}

} // namespace

QString DescreveFalhaHttp(const HttpResposta& r, const ServicoHttp& servico)
{
    return r.respondeu() ? Status(r, servico) : SemResposta(r, servico);
}

} // namespace vendas
