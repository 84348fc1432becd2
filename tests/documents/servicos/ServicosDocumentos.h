#pragma once
// The stand-ins the document tests talk to, started once for the test executable: two print
// servers (one keeping receipts only, one whose CUPS queue does not exist, so it answers with the
// "Erro: marker) and the vendor site with HTTPS on a certificate made for the run.

#include <QString>

namespace vendas::teste {

struct Servicos {
    static QString pasta(); // the run's folder (certificate, settings, spool, restore files)
    static int portaImpressao(); // print server keeping receipts in spool()
    static int portaImpressaoSemFila(); // print server with a CUPS queue that does not exist
    static QString spool();
    static QString usuarioImpressao();
    static QString senhaImpressao();
    static QString hostSite(); // "127.0.0.1:<https port>"
    static QString certificado(); // CA file for the site
    static QString pastaRestauracao(); // <identifier>/vendas.db files served under /restore/
    static QString usuarioPdf();
    static QString senhaPdf();
    static int portaSite(); // the site over plain HTTP (the company-data lookup)
    static QString usuarioCnpj();
    static QString senhaCnpj();
};

} // namespace vendas::teste
