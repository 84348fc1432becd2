#pragma once
// The company-data lookup of the customer registration: asks the vendor's service for the data of
// a CNPJ and gives back the values of the form boxes it knows. The request is a GET of
// <protocolo>://<host>:<porta>/datasnap/rest/TServerMethods1/pega_cnpj/<CNPJ punctuated, URL
// encoded> with HTTP Basic authentication; the reply is {"result":["<a JSON object as text>"]}.
// The call blocks: screens run it on a worker (it touches neither widgets nor the database).

#include <QMap>
#include <QString>

namespace vendas {

struct DeploySettings;

// Where and as whom the service is asked (deployment settings [cnpj]).
struct ServicoCnpj {
    QString protocolo = QStringLiteral("http");
    QString host;
    int porta = 212;
    QString usuario;
    QString senha;
    QString arquivoCA; // https with a private certificate
    int timeoutConexaoMs = 10000;
    int timeoutRespostaMs = 30000;
};
ServicoCnpj ServicoCnpjDe(const DeploySettings& cfg);

// The request address for `cnpj` (punctuated, as the box shows it).
QString UrlConsultaCnpj(const ServicoCnpj& s, const QString& cnpj);
// "Basic " + Base64 of usuario:senha.
QByteArray AutorizacaoBasica(const QString& usuario, const QString& senha);

// Reply members read, in form order; each names the box it fills.
QStringList CamposCnpj();

struct RespostaCnpj {
    // Values by reply member ("Nome", "Fantasia", "DataNasc", "Endereco", "Numero", "Complemento",
    // "Bairro", "Cidade", "UF", "CEP", "Email", "Telefone", "InscEstadual"): only members present
    // and readable as text. Empty when the reply held nothing to fill (empty array, or a first
    // element that is not a JSON object).
    QMap<QString, QString> campos;
    QString mensagem; // empty on success; else the message to show (no box changes)
};

inline constexpr const char* kMsgErroHttp = "Erro: Código de resposta HTTP ";
inline constexpr const char* kMsgErroApi = "Erro da API: ";
inline constexpr const char* kMsgErroInesperado = "Erro inesperado: ";
inline constexpr const char* kMsgCnpjNaoConfigurado
    = "A consulta de dados da empresa não está configurada (cnpj/host).";

// Reads a reply (status and body as received).
RespostaCnpj LeRespostaCnpj(int status, const QByteArray& corpo);
// Asks the service and reads its reply. A request that fails gives "Erro inesperado: " and the
// transport's message (passed through oculta_url, as every error that may name a server).
RespostaCnpj ConsultaCnpj(const ServicoCnpj& s, const QString& cnpj);

} // namespace vendas
