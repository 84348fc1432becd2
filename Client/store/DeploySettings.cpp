/*
 * Builds an installation's settings from an INI file. Carrega takes the given path or asks
 * CaminhoPadrao for one, has Ini parse the file, and fills a local struct field by field. Bad port
 * numbers fall back to defaults instead of failing. The database pass phrase is the one value that
 * can make the load fail, and it is checked last. The caller's struct is written only after that
 * check, so a false result leaves it as it was.
 */
#include "store/DeploySettings.h"

#include "common/Ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vendas {

QString DeploySettings::CaminhoPadrao()
{
    // The value is returned as it stands, without checking that the file exists. Carrega does that
    // check, so a wrong path in the variable is reported as a missing file and vendas.ini is not
    // tried instead.
    const QString env = qEnvironmentVariable("VENDAS_SETTINGS");
    if (!env.isEmpty())
        return env;
    // applicationDirPath needs a live application object. Without one the working folder takes its
    // place.
    const QString dir
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("vendas.ini"));
}

QString DeploySettings::UrlPoliticaPrivacidade() const
{
    // Trimming comes first so that a space after the last slash cannot hide it. Every trailing
    // slash is then dropped, because the fixed path below brings its own: "base//" and "base" give
    // the same address. A value made only of slashes ends up empty and counts as not configured.
    QString base = urlPrivacidade.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/politica-privacidade/politica-privacidade-vendas.html");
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
    // Values are gathered here and not in *out, because the checks further down can still fail.
    DeploySettings s;
    s.arquivo = path;
    s.fraseSenhaBanco = ini.valor(QStringLiteral("banco"), QStringLiteral("frase_senha"));
    s.segredoTecnico = ini.valor(QStringLiteral("suporte"), QStringLiteral("segredo_tecnico"));
    s.hostCentral = ini.valor(QStringLiteral("servidor"), QStringLiteral("host_central"));
    s.urlPrivacidade = ini.valor(QStringLiteral("servidor"), QStringLiteral("url_base_site"));
    const QString servidor = QStringLiteral("servidor");
    bool ok = false;
    const int porta = ini.valor(servidor, QStringLiteral("porta_middleware")).toInt(&ok);
    // Empty or non-numeric text leaves ok false, and 0, negatives and numbers above 65535 are
    // refused too. "8443" is kept, while "70000" becomes 443.
    s.portaMiddleware = ok && porta > 0 && porta < 65536 ? porta : 443;
    s.protocolo = ini.valor(servidor, QStringLiteral("protocolo"), QStringLiteral("https")).toLower();
    s.prefixo = ini.valor(servidor, QStringLiteral("prefixo"));
    s.usuarioMiddleware = ini.valor(servidor, QStringLiteral("usuario_middleware"));
    s.senhaMiddleware = ini.valor(servidor, QStringLiteral("senha_middleware"));
    s.segredoToken = ini.valor(servidor, QStringLiteral("segredo_token"));
    s.fraseCifra = ini.valor(servidor, QStringLiteral("frase_cifra"));
    s.arquivoCA = ini.valor(servidor, QStringLiteral("arquivo_ca"));
    const QString dir = QStringLiteral("diretorio");
    s.diretorioCifrado.host = ini.valor(dir, QStringLiteral("host"));
    s.diretorioCifrado.porta = ini.valor(dir, QStringLiteral("porta"));
    s.diretorioCifrado.base = ini.valor(dir, QStringLiteral("base"));
    s.diretorioCifrado.usuario = ini.valor(dir, QStringLiteral("usuario"));
    s.diretorioCifrado.senha = ini.valor(dir, QStringLiteral("senha"));
    s.usuarioBackOffice = ini.valor(QStringLiteral("backoffice"), QStringLiteral("usuario"));
    s.senhaBackOffice = ini.valor(QStringLiteral("backoffice"), QStringLiteral("senha"));
    // A CA file named relative to the settings file is found next to it.
    if (!s.arquivoCA.isEmpty() && QFileInfo(s.arquivoCA).isRelative())
        s.arquivoCA = QFileInfo(path).absoluteDir().filePath(s.arquivoCA);
    s.hostWeb = ini.valor(QStringLiteral("site"), QStringLiteral("host_web"));
    s.arquivoCAWeb = ini.valor(QStringLiteral("site"), QStringLiteral("arquivo_ca"));
    s.usuarioPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("usuario"));
    s.senhaPdf = ini.valor(QStringLiteral("pdf"), QStringLiteral("senha"));
    s.hostCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("host")).trimmed();
    bool portaOk = false;
    const int portaCnpj
        = ini.valor(QStringLiteral("cnpj"), QStringLiteral("porta")).trimmed().toInt(&portaOk);
    // Out of range or unreadable, the port is left alone and keeps the 212 set by the member's
    // initialiser.
    if (portaOk && portaCnpj > 0 && portaCnpj <= 65535)
        s.portaCnpj = portaCnpj;
    s.protocoloCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("protocolo")).trimmed().toLower();
    if (s.protocoloCnpj != QLatin1String("https"))
        s.protocoloCnpj = QStringLiteral("http");
    s.arquivoCACnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("arquivo_ca"));
    s.usuarioCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("usuario"));
    s.senhaCnpj = ini.valor(QStringLiteral("cnpj"), QStringLiteral("senha"));
    // An empty phrase gets its own message, so that a missing key is not reported as a phrase of 0
    // characters.
    if (s.fraseSenhaBanco.isEmpty()) {
        if (erro)
            *erro = QStringLiteral(
                "A frase-senha do banco de dados (banco/frase_senha) não está configurada em %1")
                        .arg(path);
        return false;
    }
    // Characters, not UTF-16 units: a phrase with accents or symbols counts what the user typed.
    const qsizetype tamanho = s.fraseSenhaBanco.toUcs4().size();
    // Twelve letters and one emoji take 14 UTF-16 units but are 13 characters, so they are
    // refused. The message gives the length and the minimum, not the phrase.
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
