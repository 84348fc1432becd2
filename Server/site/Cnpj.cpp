// The vendor's company-data lookup: GET /datasnap/rest/TServerMethods1/pega_cnpj/<CNPJ> with HTTP
// Basic authentication answers {"result":["<the company as a JSON object, in text>"]} for the
// demo companies below. A CNPJ with wrong check digits gets the service's error object
// {"error": ...} (status 200, as the service sends it), an unknown company 500 with
// {"error": ...}, a wrong account 401.

#include "Servicos.h"
#include "common/Documentos.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vendas::site {

namespace {

struct Empresa {
    const char* cnpj;
    const char* json; // the members the lookup returns
};

// Demo companies (valid CNPJs), the first one with every member, the others with a few missing.
const Empresa kEmpresas[] = {
    { "55.666.777/0001-81",
        R"({"Nome":"MODAS ESTRELA DO SUL LTDA","Fantasia":"ESTRELA DO SUL","DataNasc":"12/05/2009",)"
        R"("Endereco":"RUA DAS PALMEIRAS","Numero":"1200","Complemento":"LOJA 3","Bairro":"CENTRO",)"
        R"("Cidade":"MARINGÁ","UF":"PR","CEP":"87013-000","Email":"compras@estreladosul.com.br",)"
        R"("Telefone":"(44)3025-1100","InscEstadual":"9012345678"})" },
    { "66.777.888/0001-81",
        R"({"Nome":"CONFECÇÕES JOÃO & FILHOS LTDA","Endereco":"AVENIDA BRASIL","Numero":"45",)"
        R"("Cidade":"SÃO JOÃO DEL REI","UF":"MG"})" },
};

bool Autorizado(const httplib::Request& req, const QString& usuario, const QString& senha)
{
    if (usuario.isEmpty())
        return false;
    const std::string esperado = "Basic " + (usuario + u':' + senha).toUtf8().toBase64().toStdString();
    return req.get_header_value("Authorization") == esperado;
}

void Json(httplib::Response& res, int status, const QJsonObject& o)
{
    res.status = status;
    res.set_content(QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

} // namespace

void RegistraCnpj(httplib::Server& srv, const QString& usuario, const QString& senha)
{
    srv.Get(R"(/datasnap/rest/TServerMethods1/pega_cnpj/(.+))",
        [usuario, senha](const httplib::Request& req, httplib::Response& res) {
            if (!Autorizado(req, usuario, senha)) {
                res.status = 401;
                res.set_header("WWW-Authenticate", "Basic realm=\"pega_cnpj\"");
                res.set_content("não autorizado", "text/plain; charset=utf-8");
                return;
            }
            // The server has already decoded the path: the CNPJ comes with its "/".
            const QString cnpj = QString::fromStdString(req.matches[1].str());
            QString conferido = cnpj;
            if (!ValidaCNPJ_CPF(conferido) || conferido.size() != 18) {
                Json(
                    res, 200, { { QStringLiteral("error"), QStringLiteral("CNPJ inválido: %1").arg(cnpj) } });
                return;
            }
            for (const Empresa& e : kEmpresas) {
                if (conferido == QLatin1String(e.cnpj)) {
                    Json(
                        res, 200, { { QStringLiteral("result"), QJsonArray { QString::fromUtf8(e.json) } } });
                    return;
                }
            }
            Json(res, 500,
                { { QStringLiteral("error"), QStringLiteral("Empresa não encontrada: %1").arg(conferido) } });
        });
}

} // namespace vendas::site
