#include "app/uDMConta.h"

#include "server/ConexaoCentral.h"
#include "store/LocalStore.h"

#include <QThreadPool>

namespace vendas {

TDMConta::TDMConta() = default;

TDMConta::~TDMConta()
{
    // No worker may outlive the connection values and the database it uses.
    EncerraTrabalhos();
    Desconecta();
}

bool TDMConta::CarregaConfiguracao(QString* erro, const QString& arquivo)
{
    if (!DeploySettings::Carrega(arquivo, &cfg, erro))
        return false;
    IP_SERVIDOR = cfg.hostCentral;
    UserFB = cfg.usuarioBackOffice.isEmpty() ? QStringLiteral("root") : cfg.usuarioBackOffice;
    if (!IP_SERVIDOR.trimmed().isEmpty())
        servidor = std::make_unique<ServidorMiddleware>(*this);
    return true;
}

bool TDMConta::OpenFB(
    TabelaResultado* tabela, QString* msg, const QString& sql, int timerout_aguardar_retorno)
{
    return servidor->OpenFB(*this, tabela, msg, sql, timerout_aguardar_retorno);
}

bool TDMConta::ExecFB(QString* msg, const QString& sql, int timeout)
{
    return servidor->ExecFB(*this, msg, sql, timeout);
}

QString TDMConta::GetLogin(const QString& usuario, const QString& senha, int tipoUsuario, int* usuarioLogin,
    int* vendedorId, QString* vendedorNome)
{
    return servidor->GetLogin(*this, usuario, senha, tipoUsuario, usuarioLogin, vendedorId, vendedorNome);
}

void TDMConta::DefineEmpresaFilial(const QVariant& empresa, const QVariant& filial)
{
    std::lock_guard trava(travaFilial_);
    empresa_ = empresa;
    filial_ = filial;
}

void TDMConta::EmpresaFilial(QVariant* empresa, QVariant* filial) const
{
    std::lock_guard trava(travaFilial_);
    *empresa = empresa_;
    *filial = filial_;
}

QThreadPool& TDMConta::Trabalhos()
{
    if (!trabalhos_) {
        trabalhos_ = std::make_unique<QThreadPool>();
        trabalhos_->setMaxThreadCount(4);
    }
    return *trabalhos_;
}

void TDMConta::EncerraTrabalhos()
{
    if (!trabalhos_)
        return;
    if (servidor)
        servidor->Cancela();
    trabalhos_->waitForDone();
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
