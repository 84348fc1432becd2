#include "app/uDMConta_Servidor.h"

#include "remote/TabelaResultado.h"

namespace vendas {

bool ServidorCentral::OpenFB(TDMConta&, TabelaResultado* tabela, QString* msg, const QString&, int)
{
    if (tabela)
        *tabela = TabelaResultado();
    if (msg)
        *msg = ServidorIndisponivel::Mensagem();
    return false;
}

bool ServidorCentral::ExecFB(TDMConta&, QString* msg, const QString&, int)
{
    if (msg)
        *msg = ServidorIndisponivel::Mensagem();
    return false;
}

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

bool ServidorIndisponivel::testa_porta(TDMConta&, const QString&, const QString&, int)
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
