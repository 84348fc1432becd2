#pragma once
// Deployment settings: hosts, accounts, pass phrases and keys of an installation. They come
// from an INI file: the one named by the environment variable VENDAS_SETTINGS, or vendas.ini
// next to the executable. Nothing secret is compiled into the program.

#include <QString>

namespace vendas {

struct DeploySettings {
    QString arquivo; // the file the values came from (empty when none was found)
    QString fraseSenhaBanco; // [banco] frase_senha: pass phrase of the local database
    QString segredoTecnico; // [suporte] segredo_tecnico: secret of the technician code
    QString hostCentral; // [servidor] host_central: vendor's central host (IP_SERVIDOR)
    // [servidor] url_base_site: base address of the vendor's web host (privacy page, the two
    // address services of the photo-address choice)
    QString urlPrivacidade;

    // Middleware on the central host.
    int portaMiddleware = 443; // [servidor] porta_middleware
    QString protocolo = QStringLiteral("https"); // [servidor] protocolo: "http" only on loopback
    QString prefixo; // [servidor] prefixo (default securit_y_11_2)
    QString usuarioMiddleware, senhaMiddleware; // [servidor] usuario_middleware, senha_middleware
    QString segredoToken; // [servidor] segredo_token
    QString fraseCifra; // [servidor] frase_cifra: pass phrase of the credential cipher
    QString arquivoCA; // [servidor] arquivo_ca: CA bundle of a private certificate (optional)

    // The central directory, each value enciphered with the credential cipher ([diretorio]
    // host, porta, base, usuario, senha); deciphered only when the app reads the directory.
    struct Diretorio {
        QString host, porta, base, usuario, senha;
    } diretorioCifrado;

    // The back-office database account ([backoffice] usuario, senha).
    QString usuarioBackOffice, senhaBackOffice;

    // The privacy-policy page: <url_base_site>/politica-privacidade/politica-privacidade-vendas.html
    // (empty when no base is configured).
    QString UrlPoliticaPrivacidade() const;

    // The vendor's web host of the PDF service and the restore files, reached over HTTPS.
    QString hostWeb; // [site] host_web: "host" or "host:port"
    QString arquivoCAWeb; // [site] arquivo_ca: CA bundle for a private certificate; empty: system's
    QString usuarioPdf; // [pdf] usuario: account of the PDF service
    QString senhaPdf; // [pdf] senha
    // The vendor's company-data lookup (a service of its middleware) used by the customer
    // registration to fill a company's form from its CNPJ.
    QString hostCnpj; // [cnpj] host: host name or address, no port
    int portaCnpj = 212; // [cnpj] porta
    QString protocoloCnpj; // [cnpj] protocolo: "http" (the service's own) or "https"
    QString arquivoCACnpj; // [cnpj] arquivo_ca: CA bundle for https with a private certificate
    QString usuarioCnpj; // [cnpj] usuario: account of the service (HTTP Basic)
    QString senhaCnpj; // [cnpj] senha

    // Fewest characters of the database pass phrase. The page key is derived from the phrase
    // alone, with no salt and no stretching, so its length is all that stands against guessing;
    // every installation so far uses 14 characters.
    static constexpr int MinimoFraseSenha = 14;

    // Loads from the given file, or finds it as described above when the path is empty.
    // Returns false with a Portuguese message when no file is found or the pass phrase is
    // missing or shorter than MinimoFraseSenha (the message never shows the phrase).
    static bool Carrega(const QString& caminho, DeploySettings* out, QString* erro);
    // The path that Carrega would use when given none.
    static QString CaminhoPadrao();
};

} // namespace vendas
