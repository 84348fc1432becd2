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

void ServidorCentral::OpenFBVarios(TDMConta& dm, QVector<LeituraFB>* leituras, const OpcoesLeituras& opcoes)
{
    for (qsizetype i = 0; i < leituras->size(); ++i) {
        LeituraFB& l = (*leituras)[i];
        l.tabela = TabelaResultado();
        l.tabela.adiaLinhas = l.adiaLinhas;
        l.resultado = false;
        if (opcoes.desiste && *opcoes.desiste)
            l.msg = QStringLiteral("Operação cancelada.");
        else
            l.resultado = OpenFB(dm, &l.tabela, &l.msg, l.sql, l.timeoutMs);
        if (opcoes.pronta)
            opcoes.pronta(i);
    }
}

bool ServidorCentral::ExecFB(TDMConta&, QString* msg, const QString&, int, bool)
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
