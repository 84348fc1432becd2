/*
 * Builds the new-order notice and sends it in one blocking sequence: the settings are loaded, the
 * host is probed with a plain TCP connection, the text is composed and the SMTP exchange runs. A
 * step that fails ends the sequence with its own Portuguese sentence, while an empty string means
 * success, so callers test the returned text itself. The probe and the send use separate
 * connections, so the send can still fail to connect after the probe passed.
 */
#include "sync/EmailPedidos.h"

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "sync/ProgressoSync.h"

namespace vendas {

QString PalavraTipoUsuario(const SessionState& estado)
{
    return estado.tipo_usuario == 1 ? QStringLiteral("Representante") : QStringLiteral("Usuario");
}

MensagemEmail MensagemPedidosNovos(
    const SessionState& estado, const ConfigEmail& cfg, const QString& pedidos_email, const QString& email)
{
    const QString tipo = PalavraTipoUsuario(estado);
    const QString crlf = QStringLiteral("\r\n");
    MensagemEmail m;
    m.remetente = cfg.pedidos.remetente;
    m.nomeRemetente = QStringLiteral("Talvora Vendas APP - Talvora Sistemas");
    m.destinatarios = QStringList { email };
    m.assunto = QStringLiteral("Pedidos novos APP - ") + tipo + u' ' + estado.AtendenteNome
        + QStringLiteral(" - Dispositivo ") + estado.Dispositivo;
    // A line holding a single space ends in a blank, so it travels as "=20" once an accented name
    // makes the body quoted-printable.
    m.corpo = QStringLiteral("Novos pedidos incluidos do ") + tipo + u' ' + estado.AtendenteNome + crlf
        + QStringLiteral(" ") + crlf + pedidos_email + crlf + QStringLiteral(" ") + crlf
        + QStringLiteral("DISPOSITIVO: ") + estado.Dispositivo + crlf + QStringLiteral("IMEI DISPOSITIVO: ")
        + estado.IdDispositivo + crlf + QStringLiteral(" ") + crlf;
    return m;
}

QString envia_email(TDMConta& dm, const QString& pedidos_email, const QString& email, ProgressoSync& p)
{
    ConfigEmail cfg;
    QString erro;
    // No status has been shown yet, so this exit has none to clear; the later ones blank the
    // status line before returning.
    if (!ConfigEmail::Carrega(dm.cfg.arquivo, &cfg, &erro))
        return QStringLiteral("Não foi possível enviar o email.\r") + uUtil::oculta_url(erro);
    p.DefineStatus(QStringLiteral("Conectando..."));
    const ResultadoEmail conexao = EmailSmtp::Conecta(cfg);
    if (!conexao.ok()) {
        p.DefineStatus(QString());
        return QStringLiteral("Não foi possível conectar na internet para enviar email.\r")
            + uUtil::oculta_url(conexao.mensagem);
    }
    p.DefineStatus(QStringLiteral("Enviando..."));
    const MensagemEmail m = MensagemPedidosNovos(dm.estado, cfg, pedidos_email, email);
    // Securing, logging in and sending are one exchange; its failure says which part failed.
    const ResultadoEmail r = EmailSmtp::Envia(cfg, cfg.pedidos, m);
    const QString motivo = uUtil::oculta_url(r.mensagem);
    switch (r.falha) {
    case FalhaEmail::Nenhuma:
        // Envia has already released its connection when it returns; this text only completes the
        // status sequence.
        p.DefineStatus(QStringLiteral("Desconectando..."));
        p.DefineStatus(QString());
        return {};
    case FalhaEmail::Conexao:
        p.DefineStatus(QString());
        return QStringLiteral("Não foi possível conectar na internet para enviar email.\r") + motivo;
    case FalhaEmail::Envio:
        p.DefineStatus(QString());
        return QStringLiteral("O email não pode ser enviado.\r\r") + motivo;
    case FalhaEmail::Outra:
        break;
    }
    p.DefineStatus(QString());
    return QStringLiteral("Não foi possível enviar o email.\r") + motivo;
}

} // namespace vendas
