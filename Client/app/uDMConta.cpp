/*
 * Holds the local database connection, the server object and the worker pool of a run, and
 * controls how each starts and ends. Settings come first, because they supply the central host,
 * the back-office user and the phrase Conecta opens the database with. Server calls are forwarded
 * to whichever implementation `servidor` holds at that moment. On destruction the workers are
 * cancelled and awaited, then the database is closed and its lock released.
 */
#include "app/uDMConta.h"

#include "remote/ConexaoCentral.h"
#include "store/LocalStore.h"

#include <QDir>
#include <QFileInfo>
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
    // A blank host is not an error: the ServidorIndisponivel set by the class stays in place, and
    // OpenFB, ExecFB and GetLogin answer with its message.
    if (!IP_SERVIDOR.trimmed().isEmpty())
        servidor = std::make_unique<ServidorMiddleware>(*this);
    return true;
}

bool TDMConta::OpenFB(
    TabelaResultado* tabela, QString* msg, const QString& sql, int timerout_aguardar_retorno)
{
    return servidor->OpenFB(*this, tabela, msg, sql, timerout_aguardar_retorno);
}

bool TDMConta::ExecFB(QString* msg, const QString& sql, int timeout, bool repetivel)
{
    return servidor->ExecFB(*this, msg, sql, timeout, repetivel);
}

QString TDMConta::GetLogin(const QString& usuario, const QString& senha, int tipoUsuario, int* usuarioLogin,
    int* vendedorId, QString* vendedorNome)
{
    return servidor->GetLogin(*this, usuario, senha, tipoUsuario, usuarioLogin, vendedorId, vendedorNome);
}

void TDMConta::DefineEmpresaFilial(const QVariant& empresa, const QVariant& filial)
{
    // Both values change under one lock, so a worker calling EmpresaFilial cannot get the company
    // of one load with the branch of another.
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
    // Cancelling comes before the wait; otherwise closing could last as long as the calls in
    // progress.
    if (servidor)
        servidor->Cancela();
    trabalhos_->waitForDone();
}

bool TDMConta::Conecta(QString* erro, const QString& caminho)
{
    // An open database wins over `caminho`: to change files, call Desconecta first.
    if (db.isOpen())
        return true;
    // Absolute, so that every message names the file the user can find.
    const QString path
        = QFileInfo(caminho.isEmpty() ? LocalStore::NomeArquivo() : caminho).absoluteFilePath();
    // The lock of this run is kept when the same file is connected again after a close.
    std::unique_ptr<LocalStore::TravaUso> t = std::move(trava);
    if (!t || t->caminho() != path)
        t = std::make_unique<LocalStore::TravaUso>(path);
    // Stays empty when the open may go ahead; any text set below ends the method before
    // LocalStore::Conecta is reached.
    QString e;
    switch (t->obtem()) {
    case LocalStore::TravaUso::Resultado::Obtida:
    case LocalStore::TravaUso::Resultado::PastaAusente: // the open below says so, with the path
        break;
    case LocalStore::TravaUso::Resultado::EmUso:
        e = LocalStore::MensagemEmUso(path);
        break;
    case LocalStore::TravaUso::Resultado::PastaSomenteLeitura:
        e = LocalStore::MensagemPastaSomenteLeitura(t->pasta());
        break;
    case LocalStore::TravaUso::Resultado::Falhou:
        e = QStringLiteral("Não foi possível marcar o banco de dados %1 como em uso por este aparelho.")
                .arg(QDir::toNativeSeparators(path));
        break;
    }
    if (!e.isEmpty()) {
        if (erro)
            *erro = e;
        return false;
    }
    if (!LocalStore::Conecta(db, path, cfg.fraseSenhaBanco, erro))
        return false; // the lock goes with t
    // Stored only once the open has succeeded, so a failed attempt leaves `trava` empty.
    trava = std::move(t);
    return true;
}

void TDMConta::Desconecta()
{
    // The file is closed before its lock is given up, so another run cannot obtain the lock while
    // this one still has the database open.
    db.close();
    trava.reset();
}

} // namespace vendas
