/*
 * Serves one print call: checks the credentials in the request path, decodes the receipt from the
 * JSON body, writes it to the spool folder and, when a queue is set, hands the file to lp.
 * LeConfig fills the Config that Registra copies into its handler. The handler runs those steps in
 * that order and stops at the first failure, so nothing is decoded before the login matches and
 * nothing is printed before the file is on disk. Requests share only the receipt counter.
 */
#include "ServidorImpressao.h"

#include "common/Ini.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <atomic>
#include <memory>

namespace vendas::impressao {

namespace {

// The route pattern in Registra spells this path again, so both must change together. The closing
// slash leaves just "usuario/senha" once the prefix is cut off.
const std::string kPrefixo = "/datasnap/rest/TServerMethods1/print_json/";

// The message goes out as a one-element array. The status stays 200 for decoding, spool and
// printer failures too, so a caller tells them from success by the text; the credentials refusal
// alone passes 401.
void Responde(httplib::Response& res, const QString& mensagem, int status = 200)
{
    res.status = status;
    const QJsonObject o { { QStringLiteral("result"), QJsonArray { mensagem } } };
    res.set_content(
        QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(), "application/json; charset=utf-8");
}

// The two path segments after the prefix, percent-decoded; false when there are not exactly two.
bool Credenciais(const std::string& alvo, QString* usuario, QString* senha)
{
    std::string caminho = alvo.substr(0, alvo.find('?'));
    if (caminho.rfind(kPrefixo, 0) != 0)
        return false;
    // Split before decoding, so an encoded slash stays inside its segment: "ana/a%2Fb" gives user
    // "ana" and password "a/b". A trailing slash makes a third, empty part and is refused.
    const QList<QByteArray> partes = QByteArray::fromStdString(caminho.substr(kPrefixo.size())).split('/');
    if (partes.size() != 2)
        return false;
    *usuario = QString::fromUtf8(QByteArray::fromPercentEncoding(partes.at(0)));
    *senha = QString::fromUtf8(QByteArray::fromPercentEncoding(partes.at(1)));
    return true;
}

// The receipt's bytes from the body's "texto": URL-decoded, line breaks dropped, Base64-decoded.
bool Decodifica(const std::string& corpo, QByteArray* texto)
{
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(corpo), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonValue v = doc.object().value(QStringLiteral("texto"));
    if (!v.isString())
        return false;
    QByteArray b64 = v.toString().toLatin1();
    // Done before the percent-decoding, so a "+" of the Base64 that arrives as "%2B" is kept.
    b64.replace('+', ' '); // a space of the URL form; Base64 has none, so this only catches garbage
    b64 = QByteArray::fromPercentEncoding(b64);
    // Encoded breaks ("%0D%0A") exist as CR LF only after the step above, and the strict decoder
    // below would reject them.
    b64.replace("\r\n", "");
    const auto r = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    *texto = *r;
    return true;
}

} // namespace

// On a missing value out is already partly filled, so use it only after true. An empty fila_cups
// is accepted.
bool LeConfig(const QString& arquivo, Config* out, QString* erro)
{
    Ini ini;
    if (!Ini::Le(arquivo, &ini, erro))
        return false;
    const QString s = QStringLiteral("impressao");
    out->usuario = ini.valor(s, QStringLiteral("usuario"));
    out->senha = ini.valor(s, QStringLiteral("senha"));
    out->pasta = ini.valor(s, QStringLiteral("pasta_spool"));
    out->fila = ini.valor(s, QStringLiteral("fila_cups"));
    if (out->usuario.isEmpty() || out->senha.isEmpty() || out->pasta.isEmpty()) {
        *erro = QStringLiteral("%1: [impressao] usuario, senha e pasta_spool são obrigatórios").arg(arquivo);
        return false;
    }
    return true;
}

void Registra(httplib::Server& srv, const Config& cfg)
{
    // Held by shared pointer because the handler outlives this call, and atomic because httplib
    // runs handlers on several threads.
    auto sequencia = std::make_shared<std::atomic<int>>(0);
    srv.Post(R"(/datasnap/rest/TServerMethods1/print_json/.*)",
        [cfg, sequencia](const httplib::Request& req, httplib::Response& res) {
            QString usuario, senha;
            // The app keeps the print user in upper case (its settings page upper-cases it), so the
            // user is compared without regard to case; the password exactly as configured.
            if (!Credenciais(req.target, &usuario, &senha)
                || usuario.compare(cfg.usuario, Qt::CaseInsensitive) != 0 || senha != cfg.senha) {
                Responde(
                    res, QStringLiteral("Erro: usuário ou senha do servidor de impressão inválidos."), 401);
                return;
            }
            QByteArray texto;
            if (!Decodifica(req.body, &texto)) {
                Responde(res, QStringLiteral("Erro: texto de impressão inválido."));
                return;
            }
            // One file per receipt, written whole or not at all.
            const int n = ++*sequencia;
            // The counter keeps names apart when two receipts fall in the same millisecond. It
            // starts again with each process and is padded to four digits: 7 gives "0007".
            const QString nome
                = QStringLiteral("recibo-%1-%2.txt")
                      .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
                      .arg(n, 4, 10, QLatin1Char('0'));
            const QString caminho = QDir(cfg.pasta).filePath(nome);
            QSaveFile f(caminho);
            // QSaveFile writes to a temporary file and renames it in commit; leaving before that
            // discards it.
            if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit()) {
                Responde(res,
                    QStringLiteral("Erro: não foi possível gravar o recibo no spool: %1")
                        .arg(f.errorString()));
                return;
            }
            if (!cfg.fila.isEmpty()) {
                // This blocks the request's thread for up to 30 seconds. The spool file stays even
                // when printing fails.
                QProcess lp;
                lp.setProcessChannelMode(QProcess::MergedChannels);
                lp.start(QStringLiteral("lp"),
                    { QStringLiteral("-d"), cfg.fila, QStringLiteral("-o"), QStringLiteral("raw"), caminho });
                const bool terminou = lp.waitForFinished(30000);
                // waitForFinished is also false when lp could not be started; there is no output
                // then, and errorString gives the reason.
                if (!terminou || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
                    if (!terminou)
                        lp.kill();
                    const QString saida = QString::fromLocal8Bit(lp.readAll()).trimmed();
                    Responde(res,
                        QStringLiteral("Erro: a impressora %1 não aceitou o recibo. %2")
                            .arg(cfg.fila, saida.isEmpty() ? lp.errorString() : saida));
                    return;
                }
            }
            Responde(res, QStringLiteral("Impresso: %1").arg(nome));
        });
}

} // namespace vendas::impressao
