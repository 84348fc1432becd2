#pragma once
// vendas-site: stand-in for the vendor's web host, for the demo stack and the tests. Each service
// is one Registra* function that adds its routes to the server; a new service (PDF service,
// restore files, web order editor page, company-data lookup) is a new file with its own
// Registra* function, called from main.cpp.

#include <QString>
#include <httplib.h>

namespace vendas::site {

// meu_ip.php (the caller's address) and ip_url.php?ipxx=HOST (the address of a host name), both
// as a short text whose address follows the first ':'.
void RegistraEnderecos(httplib::Server& srv);

// Static photo tree under /fotos/ (the folder named by --fotos), for the directory's url_fotos.
bool RegistraFotos(httplib::Server& srv, const QString& pasta, QString* erro);

// The privacy-policy pages under /politica-privacidade/.
void RegistraPrivacidade(httplib::Server& srv);

// The PDF service: POST /gerencial/gera_pdf_pedido/recebe_json.php/login/?usuario=…&pass=… with the
// order document (JSON) answers 201 with a PDF of the order; wrong account 401, bad JSON 400.
void RegistraPdf(httplib::Server& srv, const QString& usuario, const QString& senha);

// The company-data lookup: GET /datasnap/rest/TServerMethods1/pega_cnpj/<CNPJ punctuated, URL
// encoded> with HTTP Basic authentication (usuario, senha; no account set refuses every call):
// {"result":["<JSON object>"]} for a demo company, 200 with {"error": ...} for a CNPJ with wrong
// check digits, 500 with {"error": ...} for an unknown company, 401 for a wrong account.
void RegistraCnpj(httplib::Server& srv, const QString& usuario, const QString& senha);

// Restore files: GET /restore/<device identifier>/vendas.db serves <pasta>/<identifier>/vendas.db.
void RegistraRestauracao(httplib::Server& srv, const QString& pasta);

// The web order editor's page: GET /gerencial/pedido_venda/edit.php?id=…&token=…&e=…&f=… shows the
// order read-only when the token equals pedido.token written today; otherwise a refusal page.
// `empresasJson` is the demo data's empresas.json (company number -> back-office file).
bool RegistraEditorPedido(httplib::Server& srv, const QString& empresasJson, QString* erro);

// Renders the garment pictures: for each shape and colour, <pasta>/<shape>_<rrggbb>.jpg
// (600 x 600) and <shape>_<rrggbb>_mini.jpg (120 x 120). Needs no display (QImage/QPainter).
bool GeraModelos(const QString& pasta, const QStringList& formas, const QStringList& cores, QString* erro);

// Shapes GeraModelos knows.
QStringList FormasConhecidas();

} // namespace vendas::site
