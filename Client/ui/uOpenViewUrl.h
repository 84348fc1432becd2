#pragma once
// Opening an address with the system's default handler (the browser for web pages). Screens
// call AbridorUrl::Atual(); tests put a recording opener in place.

#include <QList>
#include <QUrl>

namespace vendas {

struct DeploySettings;

class AbridorUrl {
public:
    virtual ~AbridorUrl() = default;
    // True when the system accepted the address.
    virtual bool Abre(const QUrl& url) = 0;

    // The opener in use: the system one until another is set.
    static AbridorUrl& Atual();
    // Sets the opener in use (not owned); nullptr puts the system one back.
    static void Define(AbridorUrl* abridor);
};

// Hands the address to the operating system.
class AbridorUrlSistema : public AbridorUrl {
public:
    bool Abre(const QUrl& url) override;
};

// Records the addresses instead of opening them. While it exists it is the opener in use.
class AbridorUrlTeste : public AbridorUrl {
public:
    AbridorUrlTeste();
    ~AbridorUrlTeste() override;
    AbridorUrlTeste(const AbridorUrlTeste&) = delete;
    AbridorUrlTeste& operator=(const AbridorUrlTeste&) = delete;

    bool Abre(const QUrl& url) override;

    QList<QUrl> abertas;
    bool aceita = true; // what Abre answers

private:
    AbridorUrl* anterior_ = nullptr;
};

// Opens the vendor's privacy-policy page (a deployment setting) in the browser; says so through
// the message service when it is not configured or cannot be opened.
void AbrePoliticaPrivacidade(const DeploySettings& cfg);

} // namespace vendas
