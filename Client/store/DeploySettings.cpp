#include "store/DeploySettings.h"

#include "common/Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    Ini ini;
    if (!Ini::Le(path, &ini, erro))
        return false;
    DeploySettings s;
    s.arquivo = path;
    s.fraseSenhaBanco = ini.valor(QStringLiteral("banco"), QStringLiteral("frase_senha"));
    s.segredoTecnico = ini.valor(QStringLiteral("suporte"), QStringLiteral("segredo_tecnico"));
    s.hostCentral = ini.valor(QStringLiteral("servidor"), QStringLiteral("host_central"));
    s.urlPrivacidade = ini.valor(QStringLiteral("servidor"), QStringLiteral("url_base_site"));
    s.hostWeb = ini.valor(QStringLiteral("site"), QStringLiteral("host_web"));
    s.arquivoCAWeb = ini.valor(QStringLiteral("site"), QStringLiteral("arquivo_ca"));
    s.usuarioPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("usuario"));
    s.senhaPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("senha"));
    s.hostCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("host")).trimmed();
    bool portaOk = false;
    const int porta = ini.valor(QStringLiteral("cnpj"), QStringLiteral("porta")).trimmed().toInt(&portaOk);
    if (portaOk && porta > 0 && porta <= 65535)
        s.portaCnpj = porta;
    s.protocoloCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("protocolo")).trimmed().toLower();
    if (s.protocoloCnpj != QLatin1String("https"))
        s.protocoloCnpj = QStringLiteral("http");
    s.arquivoCACnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("arquivo_ca"));
    s.usuarioCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("usuario"));
    s.senhaCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("senha"));
    if (s.fraseSenhaBanco.isEmpty()) {
        if (erro)
            *erro = QStringLiteral(
                "A frase-senha do banco de dados (banco/frase_senha) não está configurada em %1")
                        .arg(path);
        return false;
    }
    // Characters, not UTF-16 units: a phrase with accents or symbols counts what the user typed.
    const qsizetype tamanho = s.fraseSenhaBanco.toUcs4().size();
    if (tamanho < MinimoFraseSenha) {
        if (erro)
            *erro
                = QStringLiteral("A frase-senha do banco de dados (banco/frase_senha) em %1 é curta demais: "
                                 "tem %2 caracteres e o mínimo é %3.")
                      .arg(path)
                      .arg(tamanho)
                      .arg(MinimoFraseSenha);
        return false;
    }
    *out = s;
    return true;
}

} // namespace vendas
