#include "app/uDMConta.h"

#include "store/LocalStore.h"

namespace vendas {

TDMConta::TDMConta() = default;

TDMConta::~TDMConta()
{
    Desconecta();
}

bool TDMConta::CarregaConfiguracao(QString* erro, const QString& arquivo)
{
    if (!DeploySettings::Carrega(arquivo, &cfg, erro))
        return false;
    IP_SERVIDOR = cfg.hostCentral;
    return true;
}

bool TDMConta::Conecta(QString* erro, const QString& caminho)
{
    if (db.isOpen())
        return true;
    const QString path = caminho.isEmpty() ? LocalStore::NomeArquivo() : caminho;
    return LocalStore::Conecta(db, path, cfg.fraseSenhaBanco, erro);
}

void TDMConta::Desconecta()
{
    db.close();
}

} // namespace vendas
