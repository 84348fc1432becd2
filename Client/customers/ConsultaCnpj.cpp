/*
 * Asks an HTTP service for a company's data by CNPJ and turns the reply into values for the form
 * boxes. ConsultaCnpj drives the work: it checks that a host is set, builds the address and
 * headers, makes the request and passes status and body to LeRespostaCnpj. Failures at each stage
 * end up in mensagem, so a caller tests that first. An empty mensagem with empty campos means the
 * service answered but had nothing to fill.
 */
#include "customers/ConsultaCnpj.h"

#include "common/FalhaHttp.h"
#include "common/HttpCliente.h"
#include "store/DeploySettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUrl>

namespace vendas {

ServicoCnpj ServicoCnpjDe(const DeploySettings& cfg)
{
    ServicoCnpj s;
    // Only the protocol has a fallback here; the port is copied as configured, and the timeouts
    // keep the defaults of the struct.
    s.protocolo = cfg.protocoloCnpj.isEmpty() ? QStringLiteral("http") : cfg.protocoloCnpj;
    s.host = cfg.hostCnpj;
    s.porta = cfg.portaCnpj;
    s.usuario = cfg.usuarioCnpj;
    s.senha = cfg.senhaCnpj;
    s.arquivoCA = cfg.arquivoCACnpj;
    return s;
}

QString UrlConsultaCnpj(const ServicoCnpj& s, const QString& cnpj)
{
    // The CNPJ is one path segment: its "/" must be encoded, or it would split the path.
    const QString documento = QString::fromLatin1(QUrl::toPercentEncoding(cnpj));
    // The document must be filled in last: 12.345.678/0001-95 is encoded as 12.345.678%2F0001-95,
    // and a later arg() would take its "%2" for a place marker.
    return QStringLiteral("%1://%2:%3/datasnap/rest/TServerMethods1/pega_cnpj/%4")
        .arg(s.protocolo, s.host)
        .arg(s.porta)
        .arg(documento);
}

QByteArray AutorizacaoBasica(const QString& usuario, const QString& senha)
{
    // Encoded as UTF-8 before Base64, so accented characters in the name or password are kept.
    return QByteArrayLiteral("Basic ") + (usuario + u':' + senha).toUtf8().toBase64();
}

QStringList CamposCnpj()
{
    return { QStringLiteral("Nome"), QStringLiteral("Fantasia"), QStringLiteral("DataNasc"),
        QStringLiteral("Endereco"), QStringLiteral("Numero"), QStringLiteral("Complemento"),
        QStringLiteral("Bairro"), QStringLiteral("Cidade"), QStringLiteral("UF"), QStringLiteral("CEP"),
        QStringLiteral("Email"), QStringLiteral("Telefone"), QStringLiteral("InscEstadual") };
}

namespace {

// A request or a reply that could not be read: when the text received so far is the service's
// error object ({"error": ...}), its message; otherwise the reason itself.
RespostaCnpj Falha(const QByteArray& corpo, const QString& motivo)
{
    RespostaCnpj r;
    // An empty or broken body parses to a null document, which is not an object, so the reason
    // given by the caller is used.
    const QJsonDocument d = QJsonDocument::fromJson(corpo);
    if (d.isObject() && d.object().contains(QStringLiteral("error"))) {
        const QJsonValue v = d.object().value(QStringLiteral("error"));
        const QString texto = v.isString()
            ? v.toString()
            : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        r.mensagem = QString::fromUtf8(kMsgErroApi) + texto;
    } else {
        r.mensagem = QString::fromUtf8(kMsgErroInesperado) + motivo;
    }
    return r;
}

} // namespace

RespostaCnpj LeRespostaCnpj(int status, const QByteArray& corpo)
{
    // Any status other than 200 is reported by its number alone, without looking into the body.
    if (status != 200) {
        RespostaCnpj r;
        r.mensagem = QString::fromUtf8(kMsgErroHttp) + QString::number(status);
        return r;
    }
    QJsonParseError pe;
    const QJsonDocument d = QJsonDocument::fromJson(corpo, &pe);
    if (pe.error != QJsonParseError::NoError)
        return Falha(corpo, pe.errorString());
    if (!d.isObject())
        return Falha(corpo, QStringLiteral("a resposta não é um objeto JSON"));
    // Valid JSON without a "result" array may still be the service's error object, so it goes
    // through Falha, which looks for that.
    const QJsonValue resultado = d.object().value(QStringLiteral("result"));
    if (!resultado.isArray())
        return Falha(corpo, QStringLiteral("a resposta não traz \"result\""));
    RespostaCnpj r;
    const QJsonArray a = resultado.toArray();
    if (a.isEmpty() || !a.at(0).isString())
        return r;
    // The first element is text that holds JSON itself, hence the second parse. If it is not an
    // object, the result is a success with no values.
    const QJsonDocument interno = QJsonDocument::fromJson(a.at(0).toString().toUtf8());
    if (!interno.isObject())
        return r;
    const QJsonObject o = interno.object();
    // Members of other types, such as null or a list, get no entry. Numbers are written with 15
    // significant digits because the default of six would turn 1310100 into 1.3101e+06.
    for (const QString& campo : CamposCnpj()) {
        const QJsonValue v = o.value(campo);
        if (v.isString())
            r.campos.insert(campo, v.toString());
        else if (v.isDouble())
            r.campos.insert(campo, QString::number(v.toDouble(), 'g', 15));
    }
    return r;
}

RespostaCnpj ConsultaCnpj(const ServicoCnpj& s, const QString& cnpj)
{
    // Without a host no request is made, and the user is told that the lookup is not configured.
    if (s.host.trimmed().isEmpty()) {
        RespostaCnpj r;
        r.mensagem = QString::fromUtf8(kMsgCnpjNaoConfigurado);
        return r;
    }
    HttpOpcoes o;
    o.cabecalhos.append({ QByteArrayLiteral("Authorization"), AutorizacaoBasica(s.usuario, s.senha) });
    o.cabecalhos.append({ QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json") });
    o.timeoutConexaoMs = s.timeoutConexaoMs;
    o.timeoutRespostaMs = s.timeoutRespostaMs;
    o.arquivoCA = s.arquivoCA;
    const HttpResposta h = HttpCliente::get(UrlConsultaCnpj(s, cnpj), o);
    // Whatever part of the body did arrive is passed along, since it may hold the service's own
    // error message.
    if (!h.respondeu())
        return Falha(
            h.corpo, DescreveFalhaHttp(h, { QStringLiteral("o serviço de consulta de CNPJ"), {}, {} }));
    return LeRespostaCnpj(h.status, h.corpo);
}

} // namespace vendas
