#include "ui/uOpenViewUrl.h"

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
    return url.isValid() && QDesktopServices::openUrl(url);
}

AbridorUrlTeste::AbridorUrlTeste()
    : anterior_(g_abridor)
{
    g_abridor = this;
}

AbridorUrlTeste::~AbridorUrlTeste()
{
    if (g_abridor == this)
        g_abridor = anterior_;
}

bool AbridorUrlTeste::Abre(const QUrl& url)
{
    abertas << url;
    return aceita;
}

} // namespace vendas
