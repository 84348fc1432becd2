#include "app/uDMConta.h"

#include "store/LocalStore.h"

#include <QDir>
#include <QFileInfo>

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
    // Absolute, so that every message names the file the user can find.
    const QString path
        = QFileInfo(caminho.isEmpty() ? LocalStore::NomeArquivo() : caminho).absoluteFilePath();
    // The lock of this run is kept when the same file is connected again after a close.
    std::unique_ptr<LocalStore::TravaUso> t = std::move(trava);
    if (!t || t->caminho() != path)
        t = std::make_unique<LocalStore::TravaUso>(path);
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
    trava = std::move(t);
    return true;
}

void TDMConta::Desconecta()
{
    db.close();
    trava.reset();
}

} // namespace vendas
