#include "store/DeploySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vendas {

QString DeploySettings::CaminhoPadrao()
{
    const QString env = qEnvironmentVariable("VENDAS_SETTINGS");
    if (!env.isEmpty())
        return env;
    const QString dir
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("vendas.ini"));
}

bool DeploySettings::Carrega(const QString& caminho, DeploySettings* out, QString* erro)
{
    const QString path = caminho.isEmpty() ? CaminhoPadrao() : caminho;
    if (!QFileInfo(path).isFile()) {
        if (erro)
            *erro = QStringLiteral("Arquivo de configuração não encontrado: %1").arg(path);
        return false;
    }
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (erro)
            *erro = QStringLiteral("Arquivo de configuração inválido: %1").arg(path);
        return false;
    }
    DeploySettings s;
    s.arquivo = path;
    s.fraseSenhaBanco = ini.value(QStringLiteral("banco/frase_senha")).toString();
    s.segredoTecnico = ini.value(QStringLiteral("suporte/segredo_tecnico")).toString();
    s.hostCentral = ini.value(QStringLiteral("servidor/host_central")).toString();
    s.urlPrivacidade = ini.value(QStringLiteral("servidor/url_base_site")).toString();
    if (s.fraseSenhaBanco.isEmpty()) {
        if (erro)
            *erro = QStringLiteral(
                "A frase-senha do banco de dados (banco/frase_senha) não está configurada em %1")
                        .arg(path);
        return false;
    }
    *out = s;
    return true;
}

} // namespace vendas
