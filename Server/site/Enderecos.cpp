// Address services of the vendor's web host. The app asks meu_ip.php for its own public address
// and ip_url.php for the address of the photo host, and takes the company's local photo address
// when both agree; the answer is read after its first ':' and cut at the first '<'.

#include "Servicos.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace vendas::site {

namespace {

std::string Resolve(const std::string& host)
{
    addrinfo dica {};
    dica.ai_family = AF_INET;
    dica.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (host.empty() || host.size() > 253 || getaddrinfo(host.c_str(), nullptr, &dica, &res) != 0 || !res)
        return {};
    char texto[INET_ADDRSTRLEN] = {};
    auto* sin = reinterpret_cast<sockaddr_in*>(res->ai_addr);
    inet_ntop(AF_INET, &sin->sin_addr, texto, sizeof texto);
    freeaddrinfo(res);
    return texto;
}

} // namespace

void RegistraEnderecos(httplib::Server& srv)
{
    srv.Get("/meu_ip.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("Seu IP:" + req.remote_addr, "text/plain; charset=utf-8");
    });
    srv.Get("/ip_url.php", [](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_param_value("ipxx");
        const std::string ip = Resolve(host);
        if (ip.empty()) {
            res.status = 404;
            res.set_content("Host desconhecido", "text/plain; charset=utf-8");
            return;
        }
        res.set_content("IP:" + ip, "text/plain; charset=utf-8");
    });
}

} // namespace vendas::site
