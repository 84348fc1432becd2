// The vendor's privacy-policy pages, opened by the app's settings page and provisioning screen.

#include "Servicos.h"

namespace vendas::site {

namespace {

// Both arguments are appended exactly as given, with no HTML escaping, so callers must pass
// non-null UTF-8 text that is already valid as markup. The title is used twice, for the browser
// tab and for the heading.
std::string Pagina(const char* titulo, const char* assunto)
{
    std::string h = "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    h += titulo;
    h += "</title></head><body style=\"font-family:sans-serif;max-width:40em;margin:auto;padding:1em\"><h1>";
    h += titulo;
    // The subject completes this sentence and the full stop follows it, so it must be a bare noun
    // phrase: "pedidos" gives "trata os dados de pedidos."
    h += "</h1><p>Esta política descreve como o aplicativo Talvora Vendas trata os dados de ";
    h += assunto;
    h += ".</p><h2>Dados coletados</h2><p>O aplicativo guarda no aparelho, de forma cifrada, os dados "
         "necessários para tirar pedidos: catálogo, clientes, pedidos e o identificador do aparelho. "
         "Esses dados são enviados somente ao servidor da própria empresa, na sincronização.</p>"
         "<h2>Compartilhamento</h2><p>Não vendemos nem compartilhamos dados com terceiros. Senhas não "
         "são guardadas em texto aberto.</p><h2>Contato</h2><p>Dúvidas: fale com o suporte da sua "
         "empresa.</p><p><small>Página de demonstração.</small></p></body></html>";
    return h;
}

} // namespace

// The handlers capture nothing and build their page on each request, so main can register them on
// both the HTTP and the HTTPS server without shared state.
void RegistraPrivacidade(httplib::Server& srv)
{
    srv.Get("/politica-privacidade/politica-privacidade-vendas.html",
        [](const httplib::Request&, httplib::Response& res) {
            // The charset here must agree with the page's own meta tag, or the accented letters
            // could be misread.
            res.set_content(Pagina("Política de Privacidade — Talvora Vendas", "vendedores e clientes"),
                "text/html; charset=utf-8");
        });
    srv.Get("/politica-privacidade/politica-privacidade-pedidos.html",
        [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                Pagina("Política de Privacidade — Pedidos", "pedidos"), "text/html; charset=utf-8");
        });
}

} // namespace vendas::site
