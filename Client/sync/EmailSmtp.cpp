/*
 * Sends a message over SMTP through a libcurl easy handle, with the text held in memory and the
 * attachment read from disk as libcurl asks for more. Cabecalho produces what comes before the
 * attachment's base64, Fonte hands out head, file and closing boundary in that order, and
 * LeMensagem is the C callback that connects it to libcurl. When the transfer fails, the result
 * code gives both a category (Classifica) and a Portuguese text (Motivo). Conecta is a separate
 * probe: Envia opens its own connection and does not depend on it.
 */
#include "sync/EmailSmtp.h"

#include "common/Clock.h"
#include "common/HttpCliente.h"
#include "common/Ini.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <curl/curl.h>
#include <memory>

namespace vendas {

namespace {

// Lets a unique_ptr own the handle, so the early returns in Envia release it too.
struct LiberaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
// Frees the whole list from its head, so the owner must hold the first node.
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

const QByteArray kCrLf("\r\n");

bool Ascii(const QByteArray& b)
{
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass as
    // ASCII.
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// "<address>" for the SMTP envelope.
QByteArray Envelope(const QString& endereco)
{
    return '<' + endereco.trimmed().toUtf8() + '>';
}

// RFC 5322 date in English, whatever the process locale.
QByteArray DataRfc(const QDateTime& agora)
{
    const QLocale c(QLocale::C);
    // Minutes east of UTC: an offset of -10800 seconds gives -180, written as "-0300". Hours and
    // minutes are taken from the absolute value so that neither brings a second sign.
    const int desvio = agora.offsetFromUtc() / 60;
    // The zone as "+hhmm" or "-hhmm": the sign is a character, never a number.
    const QString zona = QString(desvio < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1%2")
              .arg(qAbs(desvio) / 60, 2, 10, QLatin1Char('0'))
              .arg(qAbs(desvio) % 60, 2, 10, QLatin1Char('0'));
    return (c.toString(agora, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zona).toLatin1();
}

// The message as libcurl reads it: the head, then (when there is an attachment) the file in
// base64 lines of 76 characters, then the tail.
class Fonte {
public:
    // A file that cannot be opened does not throw: the reason is kept in erro(), which has to be
    // checked before libcurl starts reading, as Envia does.
    Fonte(QByteArray cabeca, const QString& anexo, QByteArray cauda)
        : pendente_(std::move(cabeca))
        , cauda_(std::move(cauda))
    {
        if (!anexo.isEmpty()) {
            arquivo_ = std::make_unique<QFile>(anexo);
            if (!arquivo_->open(QIODevice::ReadOnly))
                erro_ = QStringLiteral("Não foi possível ler o anexo %1: %2")
                            .arg(QFileInfo(anexo).fileName(), arquivo_->errorString());
        }
    }
    const QString& erro() const { return erro_; }

    // Copies at most `maximo` bytes and remembers where it stopped, so one piece can serve several
    // calls: a 78000-byte piece read into a 65536-byte buffer leaves 12464 bytes for the next
    // call. libcurl takes a return of 0 as the end of the upload, so an exhausted piece is
    // refilled here first.
    size_t Le(char* destino, size_t maximo)
    {
        while (pendente_.size() - posicao_ == 0) {
            // Buffer and position are reset together, because ProximoPedaco appends the file's
            // lines to what `pendente_` already holds.
            pendente_.clear();
            posicao_ = 0;
            if (!ProximoPedaco())
                return 0;
        }
        const size_t n = std::min<size_t>(maximo, size_t(pendente_.size() - posicao_));
        memcpy(destino, pendente_.constData() + posicao_, n);
        posicao_ += qsizetype(n);
        return n;
    }

private:
    // Fills `pendente_` with the next piece; false at the end of the message.
    bool ProximoPedaco()
    {
        // The open file doubles as the state: once a read brings nothing it is closed, and later
        // calls go straight to the tail.
        if (arquivo_ && arquivo_->isOpen()) {
            // 57 bytes give one 76-character base64 line; a piece of 1000 lines at a time.
            const QByteArray bloco = arquivo_->read(57 * 1000);
            if (!bloco.isEmpty()) {
                // 57 is a multiple of 3, so a full line needs no "=" padding. A file of 100 bytes
                // gives a line of 76 characters from the first 57 bytes and one of 60 from the
                // other 43.
                for (qsizetype i = 0; i < bloco.size(); i += 57)
                    pendente_ += bloco.mid(i, 57).toBase64() + kCrLf;
                return true;
            }
            arquivo_->close();
        }
        if (!caudaEnviada_) {
            // The tail is handed out once. Without an attachment it is empty, and the false
            // returned below ends the message right after the head.
            caudaEnviada_ = true;
            pendente_ = cauda_;
            return !pendente_.isEmpty();
        }
        return false;
    }

    // Bytes from `posicao_` on are still to be delivered; it starts out holding the head.
    QByteArray pendente_;
    qsizetype posicao_ = 0;
    QByteArray cauda_;
    bool caudaEnviada_ = false;
    // Null when the message has no attachment.
    std::unique_ptr<QFile> arquivo_;
    QString erro_;
};

size_t LeMensagem(char* destino, size_t tamanho, size_t n, void* usuario)
{
    // libcurl is C code, so no exception may pass through it. The abort code makes the transfer
    // fail instead, which Classifica reports as Outra.
    try {
        return static_cast<Fonte*>(usuario)->Le(destino, tamanho * n);
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

QByteArray Corpo(const QString& texto, QByteArray* codificacao)
{
    // Pairs are reduced to a bare LF before LF is expanded; in a single step an existing CR LF
    // would come out as CR CR LF.
    QByteArray b = texto.toUtf8();
    // Bare line feeds become CR LF, as SMTP requires.
    b.replace("\r\n", "\n");
    b.replace('\n', "\r\n");
    if (Ascii(b)) {
        *codificacao = "7bit";
        return b;
    }
    *codificacao = "quoted-printable";
    return EmailSmtp::QuotedPrintable(b);
}

// The result code alone cannot tell in which phase a time-out struck, so it counts as Conexao
// here; Envia changes it to Envio when the connection had been made.
FalhaEmail Classifica(CURLcode rc)
{
    switch (rc) {
    case CURLE_OK:
        return FalhaEmail::Nenhuma;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return FalhaEmail::Conexao;
    case CURLE_LOGIN_DENIED:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_GOT_NOTHING:
        return FalhaEmail::Envio;
    default:
        return FalhaEmail::Outra;
    }
}

// What went wrong, in Portuguese: what happened and what to check. `conectou`: the connection
// to the mail host was open when the exchange failed; `smtp`: the server's last reply code.
QString Motivo(CURLcode rc, bool conectou, long smtp)
{
    // Stays empty when no reply code was received, so the text never shows "(SMTP 0)"; a reply of
    // 535 gives " (SMTP 535)".
    const QString codigo = smtp > 0 ? QStringLiteral(" (SMTP %1)").arg(smtp) : QString();
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("O endereço do servidor de email não foi encontrado. Verifique a conexão com a "
                              "internet.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral(
            "O servidor de email não aceitou a conexão. Verifique a conexão com a internet.");
    case CURLE_OPERATION_TIMEDOUT:
        return conectou
            ? QStringLiteral("O servidor de email demorou demais para responder (tempo esgotado).") + codigo
            : QStringLiteral("O servidor de email não atendeu a tempo. Verifique a conexão com a "
                             "internet.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("A conexão segura com o servidor de email foi recusada: o certificado não pôde "
                              "ser verificado. Verifique a data e a hora do aparelho.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de email recusou o usuário e a senha da conta de envio") + codigo
            + QStringLiteral(". Verifique as configurações de email com o suporte.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        // SMTP replies from 400 up are refusals: with 550 the server rejected the message, whereas
        // with 250 or 0 the link itself broke and trying again makes sense.
        if (smtp >= 400)
            return QStringLiteral("O servidor de email recusou a mensagem") + codigo + u'.';
        return QStringLiteral("A conexão com o servidor de email caiu durante o envio. Tente novamente.");
    default:
        if (smtp >= 400)
            return QStringLiteral("O servidor de email recusou a mensagem") + codigo + u'.';
        return QStringLiteral("Falha na comunicação com o servidor de email (código %1).").arg(int(rc));
    }
}

} // namespace

bool ConfigEmail::Carrega(const QString& arquivoIni, ConfigEmail* out, QString* erro)
{
    *out = ConfigEmail {};
    // An empty path counts as success and leaves the defaults: port 587 and no host, which Conecta
    // and Envia then report as not configured.
    if (arquivoIni.isEmpty())
        return true;
    Ini ini;
    if (!Ini::Le(arquivoIni, &ini, erro))
        return false;
    const QString s = QStringLiteral("email");
    out->host = ini.valor(s, QStringLiteral("host"));
    bool ok = false;
    const int porta = ini.valor(s, QStringLiteral("porta"), QStringLiteral("587")).toInt(&ok);
    // Text that is not a number, zero and negative values all fall back to 587.
    out->porta = ok && porta > 0 ? porta : 587;
    out->arquivoCA = ini.valor(s, QStringLiteral("arquivo_ca"));
    out->pedidos.usuario = ini.valor(s, QStringLiteral("usuario_pedidos"));
    out->pedidos.senha = ini.valor(s, QStringLiteral("senha_pedidos"));
    out->pedidos.remetente = ini.valor(s, QStringLiteral("remetente_pedidos"));
    out->suporte.usuario = ini.valor(s, QStringLiteral("usuario_suporte"));
    out->suporte.senha = ini.valor(s, QStringLiteral("senha_suporte"));
    out->suporte.remetente = ini.valor(s, QStringLiteral("remetente_suporte"));
    // SkipEmptyParts drops only parts of no length, so blank ones need the test below: "a; ;b"
    // yields two recipients.
    for (const QString& d :
        ini.valor(s, QStringLiteral("destinatarios_suporte")).split(u';', Qt::SkipEmptyParts))
        if (!d.trimmed().isEmpty())
            out->destinatariosSuporte << d.trimmed();
    return true;
}

namespace EmailSmtp {

// The limit of 45 keeps a word within the 75 characters RFC 2047 allows: 60 of base64 plus 12 for
// the "=?UTF-8?B?" and "?=" around them make 72.
QByteArray TextoCabecalho(const QString& texto)
{
    const QByteArray utf8 = texto.toUtf8();
    if (Ascii(utf8))
        return utf8;
    // Encoded words of at most 45 bytes of text each (60 base64 characters), never splitting a
    // character, folded onto continuation lines.
    QByteArray saida, pedaco;
    // Closes the current word. An empty piece is ignored, so the last call cannot add an empty
    // word. Decoders drop the white space between neighbouring encoded words, so the fold leaves
    // no gap in the text shown.
    auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toBase64() + "?=";
        pedaco.clear();
    };
    for (const QChar* c = texto.constBegin(); c != texto.constEnd(); ++c) {
        QString um(*c);
        // A character outside the basic plane, such as an emoji, takes two QChars. They are
        // converted together, since half a pair has no UTF-8 form, and the increment skips the
        // second half.
        if (c->isHighSurrogate() && c + 1 != texto.constEnd())
            um += *++c;
        const QByteArray b = um.toUtf8();
        // With 44 bytes waiting, a two-byte "ã" would make 46, so the word is closed first and "ã"
        // opens the next one.
        if (pedaco.size() + b.size() > 45)
            fecha();
        pedaco += b;
    }
    fecha();
    return saida;
}

QByteArray QuotedPrintable(const QByteArray& texto)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray saida;
    const QList<QByteArray> linhas = texto.split('\n');
    for (qsizetype l = 0; l < linhas.size(); ++l) {
        QByteArray linha = linhas[l];
        // The CR of a line end is dropped here and written back with the LF below; a CR elsewhere
        // in the line is encoded as "=0D".
        if (linha.endsWith('\r'))
            linha.chop(1);
        int coluna = 0;
        for (qsizetype i = 0; i < linha.size(); ++i) {
            const auto c = static_cast<unsigned char>(linha[i]);
            const bool ultimo = i + 1 == linha.size();
            QByteArray t;
            // A blank at the end of a line is encoded because mail systems may strip it: "a "
            // becomes "a=20". The equals sign becomes "=3D", as it starts an escape, and "ç"
            // becomes "=C3=A7", one escape per byte.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !ultimo))
                t = QByteArray(1, char(c));
            else
                t = QByteArray("=") + hex[c >> 4] + hex[c & 15];
            // 75 characters plus the "=" of the break make 76, the longest line the encoding
            // permits. An escape is never split: at column 73 its three characters would reach 76,
            // so the break comes first.
            if (coluna + t.size() > 75) { // soft line break
                saida += "=\r\n";
                coluna = 0;
            }
            saida += t;
            coluna += int(t.size());
        }
        // The split gives one element more than there are line breaks, so the last one gets no
        // line end and a text without a final break stays that way.
        if (l + 1 < linhas.size())
            saida += kCrLf;
    }
    return saida;
}

// Without an attachment the result is the complete message. With one, it stops after the blank
// line that ends the attachment's own header, so the base64 must follow directly.
QByteArray Cabecalho(const MensagemEmail& m, const QByteArray& limite)
{
    QByteArray h;
    h += "Date: " + DataRfc(Clock::now()) + kCrLf;
    h += "From: " + TextoCabecalho(m.nomeRemetente) + " <" + m.remetente.trimmed().toUtf8() + '>' + kCrLf;
    QList<QByteArray> para;
    for (const QString& d : m.destinatarios)
        para << d.trimmed().toUtf8();
    h += "To: " + para.join(", ") + kCrLf;
    h += "Subject: " + TextoCabecalho(m.assunto) + kCrLf;
    // Everything after the first "@" of the sender; an address without one gives an empty string
    // and the fixed name takes its place.
    const QString dominio = m.remetente.section(u'@', 1);
    h += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@'
        + (dominio.isEmpty() ? QByteArray("talvora-vendas") : dominio.toUtf8()) + '>' + kCrLf;
    h += "MIME-Version: 1.0" + kCrLf;
    QByteArray codificacao;
    const QByteArray corpo = Corpo(m.corpo, &codificacao);
    if (m.anexo.isEmpty()) {
        h += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
        h += "Content-Transfer-Encoding: " + codificacao + kCrLf + kCrLf;
        h += corpo;
        // Added only when missing, so a body that already ends in CR LF gains no blank line.
        if (!h.endsWith(kCrLf))
            h += kCrLf;
        return h;
    }
    h += "Content-Type: multipart/mixed; boundary=\"" + limite + '"' + kCrLf + kCrLf;
    h += "--" + limite + kCrLf;
    h += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
    h += "Content-Transfer-Encoding: " + codificacao + kCrLf + kCrLf;
    h += corpo;
    // The line break before a boundary belongs to the boundary: one more keeps the text's last.
    h += kCrLf;
    const QString nome = m.nomeAnexo.isEmpty() ? QFileInfo(m.anexo).fileName() : m.nomeAnexo;
    QByteArray nomeSeguro = nome.toUtf8();
    // A quote would end the quoted parameter early and a line break would start a new header line,
    // so they are removed from the name.
    nomeSeguro.replace('"', "");
    nomeSeguro.replace('\r', "");
    nomeSeguro.replace('\n', "");
    h += "--" + limite + kCrLf;
    h += "Content-Type: application/octet-stream; name=\"" + nomeSeguro + '"' + kCrLf;
    h += "Content-Transfer-Encoding: base64" + kCrLf;
    h += "Content-Disposition: attachment; filename=\"" + nomeSeguro + '"' + kCrLf + kCrLf;
    return h;
}

ResultadoEmail Conecta(const ConfigEmail& cfg)
{
    ResultadoEmail r;
    if (cfg.host.trimmed().isEmpty()) {
        r.falha = FalhaEmail::Conexao;
        r.mensagem = QStringLiteral("Servidor de email não configurado.");
        return r;
    }
    // Neither TLS nor the login is tried here: success means only that the port accepted a
    // connection.
    if (!HttpCliente::conectaTcp(cfg.host.trimmed(), cfg.porta, cfg.timeoutConexaoMs)) {
        r.falha = FalhaEmail::Conexao;
        r.mensagem = QStringLiteral("O servidor de email não atendeu. Verifique a conexão com a internet.");
    }
    return r;
}

ResultadoEmail Envia(const ConfigEmail& cfg, const ContaEmail& conta, const MensagemEmail& m)
{
    ResultadoEmail r;
    if (cfg.host.trimmed().isEmpty()) {
        r.falha = FalhaEmail::Conexao;
        r.mensagem = QStringLiteral("Servidor de email não configurado.");
        return r;
    }
    if (!HttpCliente::iniciaCurl()) {
        r.falha = FalhaEmail::Outra;
        r.mensagem = QStringLiteral("O envio de email não pôde ser iniciado neste aparelho.");
        return r;
    }
    std::unique_ptr<CURL, LiberaCurl> curl(curl_easy_init());
    if (!curl) {
        r.falha = FalhaEmail::Outra;
        r.mensagem = QStringLiteral("O envio de email não pôde ser iniciado neste aparelho.");
        return r;
    }
    CURL* c = curl.get();

    // Random, so that the text is most unlikely to contain it. The leading "=_" cannot occur in
    // quoted-printable output, nor the underscore in standard base64.
    const QByteArray limite = "=_talvora_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const QByteArray cabeca = Cabecalho(m, limite);
    // Closes the multipart with the same boundary that Cabecalho announced. The base64 lines end
    // in CR LF, so this starts on a line of its own.
    const QByteArray cauda = m.anexo.isEmpty() ? QByteArray() : "--" + limite + "--" + kCrLf;
    Fonte fonte(cabeca, m.anexo, cauda);
    if (!fonte.erro().isEmpty()) {
        r.falha = FalhaEmail::Outra;
        r.mensagem = fonte.erro();
        return r;
    }

    QString host = cfg.host.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    const QByteArray url = QStringLiteral("smtp://%1:%2").arg(host).arg(cfg.porta).toUtf8();
    const QByteArray usuario = conta.usuario.toUtf8();
    const QByteArray senha = conta.senha.toUtf8();
    // The envelope sender is the account's address when it has one; the From header still shows
    // the message's sender.
    const QByteArray de = Envelope(conta.remetente.isEmpty() ? m.remetente : conta.remetente);
    const QByteArray ca = cfg.arquivoCA.toLocal8Bit();
    std::unique_ptr<curl_slist, LiberaLista> rcpt;
    for (const QString& d : m.destinatarios) {
        // On failure the old list is untouched and still owned by `rcpt`, which frees it. On
        // success the returned head is normally the same pointer as before, so it is released
        // before the reset; otherwise the reset would free the list just extended.
        curl_slist* n = curl_slist_append(rcpt.get(), Envelope(d).constData());
        if (!n) {
            r.falha = FalhaEmail::Outra;
            r.mensagem = QStringLiteral("Memória insuficiente para montar o email.");
            return r;
        }
        (void)rcpt.release();
        rcpt.reset(n);
    }
    char erroCurl[CURL_ERROR_SIZE] = {};

    // libcurl copies the string options but keeps plain pointers to the recipient list, the error
    // buffer and `fonte`, so these must live until curl_easy_perform returns.
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals for its time-outs, which is needed when transfers may run
    // in several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
    // STARTTLS is required: a server that does not offer it is refused before the login.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    // In SMTP, upload mode makes libcurl send a message, whose bytes it takes from the read
    // callback.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &LeMensagem);
    curl_easy_setopt(c, CURLOPT_READDATA, &fonte);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(cfg.timeoutConexaoMs));
    // Limits the whole transfer, connecting included, so a large attachment on a slow link has to
    // fit into it.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(cfg.timeoutMs));
    // A loopback mail host is never reached through a proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");

    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return r;
    r.falha = Classifica(rc);
    // Microseconds until the TCP connection was made; it stays 0 when that point was never
    // reached, which is what the tests below rely on.
    curl_off_t conexao = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conexao);
    // A time-out after the connection was made is a failed send, not an unreachable host.
    if (rc == CURLE_OPERATION_TIMEDOUT && conexao > 0)
        r.falha = FalhaEmail::Envio;
    long codigoSmtp = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigoSmtp);
    r.mensagem = Motivo(rc, conexao > 0, codigoSmtp);
    return r;
}

} // namespace EmailSmtp
} // namespace vendas
