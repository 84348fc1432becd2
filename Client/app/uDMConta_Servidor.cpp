#include "app/uDMConta_Servidor.h"

namespace vendas {

QString ServidorIndisponivel::Mensagem()
{
    return QStringLiteral("Diretório central indisponível.");
}

QString ServidorIndisponivel::BuscarDadosMySQL(TDMConta&)
{
    return Mensagem();
}

QString ServidorIndisponivel::BuscarDadosFirebird(TDMConta&, const QVariant&, const QVariant&)
{
    return Mensagem();
}

bool ServidorIndisponivel::testa_porta(const QString&, const QString&, int)
{
    return false;
}

QString ServidorIndisponivel::GetLogin(
    TDMConta&, const QString&, const QString&, int, int* usuarioLogin, int*, QString*)
{
    if (usuarioLogin)
        *usuarioLogin = -1;
    return Mensagem();
}

void ServidorIndisponivel::desconecta() { }

} // namespace vendas
