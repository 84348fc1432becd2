/*
 * Sends addresses through one replaceable opener, kept in a file-wide pointer where null means the
 * system one. The privacy-policy action uses it and reports failures through the message service.
 */
#include "ui/uOpenViewUrl.h"

#include "store/DeploySettings.h"
#include "ui/uMensagens.h"

#include <QDesktopServices>

namespace vendas {

namespace {

AbridorUrl* g_abridor = nullptr;

} // namespace

AbridorUrl& AbridorUrl::Atual()
{
    static AbridorUrlSistema sistema;
    return g_abridor ? *g_abridor : sistema;
}

void AbridorUrl::Define(AbridorUrl* abridor)
{
    g_abridor = abridor;
}

bool AbridorUrlSistema::Abre(const QUrl& url)
{
    // An invalid address returns false without reaching the system, so the caller treats it like a
    // refused one.
    return url.isValid() && QDesktopServices::openUrl(url);
}

AbridorUrlTeste::AbridorUrlTeste()
    : anterior_(g_abridor)
{
    g_abridor = this;
}

AbridorUrlTeste::~AbridorUrlTeste()
{
    // Gives the place back only if no other opener was set meanwhile.
    if (g_abridor == this)
        g_abridor = anterior_;
}

bool AbridorUrlTeste::Abre(const QUrl& url)
{
    abertas << url;
    return aceita;
}

void AbrePoliticaPrivacidade(const DeploySettings& cfg)
{
    const QString endereco = cfg.UrlPoliticaPrivacidade();
    if (endereco.isEmpty()) {
        Mensagens().Mensagem(QStringLiteral("O endereço da política de privacidade não está configurado."));
        return;
    }
    if (!AbridorUrl::Atual().Abre(QUrl(endereco)))
        Mensagens().Mensagem(QStringLiteral("Não foi possível abrir a política de privacidade."));
}

} // namespace vendas
