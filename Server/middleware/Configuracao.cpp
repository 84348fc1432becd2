/*
 * Loads the middleware's settings from an INI file over the defaults of Configuracao and checks
 * them in two stages. Le handles the form of single values: numbers, yes/no words, lists and lower
 * bounds. Valida then looks at the result as a whole: required values, TLS files, upper limits and
 * settings that depend on each other. Le does not call Valida, so a caller has to run both, in
 * that order. Both stop with a message in erro, which must point to a string.
 */
#include "Configuracao.h"

#include "common/Ini.h"

#include <QFileInfo>
#include <arpa/inet.h>

namespace vendas::middleware {

namespace {

// An absent key is success and leaves *valor as it was, which is how defaults survive; the default
// itself is not compared with minimo. The minimum is inclusive, and the whole text must be a
// number, so "10s" is refused.
bool Inteiro(
    const Ini& ini, const char* secao, const char* chave, qint64 minimo, qint64* valor, QString* erro)
{
    const QString s = QString::fromLatin1(secao), k = QString::fromLatin1(chave);
    if (!ini.contem(s, k))
        return true;
    bool ok = false;
    const qint64 v = ini.valor(s, k).toLongLong(&ok);
    if (!ok || v < minimo) {
        *erro = QStringLiteral("Configuração [%1] %2: valor inválido \"%3\" (inteiro a partir de %4).")
                    .arg(s, k, ini.valor(s, k))
                    .arg(minimo);
        return false;
    }
    *valor = v;
    return true;
}

// Goes through the 64-bit overload so that a value too large for int is reported instead of
// wrapping: 3000000000 parses there and is refused here. The pointer type of the field picks the
// overload.
bool Inteiro(const Ini& ini, const char* secao, const char* chave, qint64 minimo, int* valor, QString* erro)
{
    // Starts from the current value, so an absent key writes the same default back.
    qint64 v = *valor;
    if (!Inteiro(ini, secao, chave, minimo, &v, erro))
        return false;
    if (v > 2147483647) {
        *erro = QStringLiteral("Configuração [%1] %2: valor grande demais.").arg(secao, chave);
        return false;
    }
    *valor = int(v);
    return true;
}

// A key that is present replaces the default even when its text is empty; Valida catches the empty
// values that matter to it.
void Texto(const Ini& ini, const char* secao, const char* chave, QString* valor)
{
    const QString s = QString::fromLatin1(secao), k = QString::fromLatin1(chave);
    if (ini.contem(s, k))
        *valor = ini.valor(s, k);
}

// Case does not count. Any other word is an error rather than a silent "no", and an absent key
// keeps the default.
bool Logico(const Ini& ini, const char* secao, const char* chave, bool* valor, QString* erro)
{
    const QString s = QString::fromLatin1(secao), k = QString::fromLatin1(chave);
    if (!ini.contem(s, k))
        return true;
    const QString v = ini.valor(s, k).toLower();
    if (v == QLatin1String("sim") || v == QLatin1String("1") || v == QLatin1String("true"))
        *valor = true;
    else if (v == QLatin1String("nao") || v == QStringLiteral("não") || v == QLatin1String("0")
        || v == QLatin1String("false"))
        *valor = false;
    else {
        *erro = QStringLiteral("Configuração [%1] %2: use sim ou nao.").arg(s, k);
        return false;
    }
    return true;
}

QStringList Lista(const QString& texto, bool minusculas = true)
{
    QStringList l;
    // SkipEmptyParts drops "" but not blanks, hence the second test: "A, ,b," gives "a" and "b". A
    // text with only commas and blanks gives an empty list.
    for (const QString& p : texto.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            l << (minusculas ? p.trimmed().toLower() : p.trimmed());
    return l;
}

} // namespace

bool Configuracao::Le(const QString& caminho, Configuracao* out, QString* erro)
{
    Ini ini;
    if (!Ini::Le(caminho, &ini, erro))
        return false;
    // Everything is read into this local copy, so a failure at any point leaves *out untouched.
    Configuracao c;
    Texto(ini, "http", "endereco", &c.endereco);
    Texto(ini, "http", "prefixo", &c.prefixo);
    Texto(ini, "http", "usuario", &c.usuario);
    Texto(ini, "http", "senha", &c.senha);
    Texto(ini, "http", "certificado", &c.certificado);
    Texto(ini, "http", "chave", &c.chave);
    Texto(ini, "http", "caminho_saude", &c.caminhoSaude);
    Texto(ini, "seguranca", "frase_senha_cifra", &c.fraseSenhaCifra);
    Texto(ini, "seguranca", "segredo_token", &c.segredoToken);
    Texto(ini, "firebird", "pasta_travas", &c.pastaTravas);
    // The key's presence alone is refused, whatever its value.
    if (ini.contem(QStringLiteral("diretorio"), QStringLiteral("socket"))) {
        *erro = QStringLiteral("Configuração [diretorio] socket não é aceita: o diretório é lido só por TCP,"
                               " com a senha da conta (use host e porta).");
        return false;
    }
    Texto(ini, "diretorio", "host", &c.diretorioHost);
    Texto(ini, "diretorio", "base", &c.diretorioBase);
    Texto(ini, "diretorio", "alvos_usuario", &c.alvosUsuario);
    Texto(ini, "diretorio", "alvos_senha", &c.alvosSenha);
    Texto(ini, "log", "arquivo", &c.arquivoLog);
    // A list in the file replaces the default list as a whole; it does not add to it.
    if (ini.contem(QStringLiteral("firebird"), QStringLiteral("hosts_embutidos")))
        c.hostsEmbutidos = Lista(ini.valor(QStringLiteral("firebird"), QStringLiteral("hosts_embutidos")));
    if (ini.contem(QStringLiteral("diretorio"), QStringLiteral("nomes")))
        c.nomesDiretorio = Lista(ini.valor(QStringLiteral("diretorio"), QStringLiteral("nomes")));
    // The accounts keep their case, unlike the two lists above.
    if (ini.contem(QStringLiteral("diretorio"), QStringLiteral("contas")))
        c.contasDiretorio = Lista(ini.valor(QStringLiteral("diretorio"), QStringLiteral("contas")), false);
    // The chain stops at the first failure, so erro names one key. The number in each call is the
    // lowest value accepted; most upper limits are in Valida. A new numeric key needs its line
    // here, or the file's value is ignored.
    const bool ok = Inteiro(ini, "http", "porta", 0, &c.porta, erro)
        && Logico(ini, "http", "permite_http_simples", &c.permiteHttpSimples, erro)
        && Inteiro(ini, "limites", "uri_max", 1024, &c.uriMax, erro)
        && Inteiro(ini, "limites", "cabecalho_max", 4096, &c.cabecalhoMax, erro)
        && Inteiro(ini, "limites", "prazo_cabecalho_ms", 100, &c.prazoCabecalhoMs, erro)
        && Inteiro(ini, "limites", "conexao_ociosa_ms", 100, &c.conexaoOciosaMs, erro)
        && Inteiro(ini, "limites", "envio_parado_ms", 100, &c.envioParadoMs, erro)
        && Inteiro(ini, "limites", "linhas_max", 1, &c.linhasMax, erro)
        && Inteiro(ini, "limites", "bytes_max", 1024, &c.bytesMax, erro)
        && Inteiro(ini, "limites", "requisicoes_simultaneas", 1, &c.requisicoesSimultaneas, erro)
        && Inteiro(ini, "limites", "fila_max", 0, &c.filaMax, erro)
        && Inteiro(ini, "limites", "espera_fila_ms", 0, &c.esperaFilaMs, erro)
        && Inteiro(ini, "limites", "conexoes_http", 2, &c.conexoesHttp, erro)
        && Inteiro(ini, "limites", "conexoes_por_endereco", 0, &c.conexoesPorEndereco, erro)
        && Inteiro(ini, "limites", "gzip_minimo", 0, &c.gzipMinimo, erro)
        && Inteiro(ini, "limites", "gzip_nivel", 1, &c.gzipNivel, erro)
        && Inteiro(ini, "limites", "resposta_memoria_max", 0, &c.respostaMemoriaMax, erro)
        && Inteiro(ini, "limites", "tempo_padrao_ms", 100, &c.tempoPadraoMs, erro)
        && Inteiro(ini, "limites", "tempo_max_ms", 100, &c.tempoMaxMs, erro)
        && Inteiro(ini, "firebird", "conexoes_por_banco", 1, &c.conexoesPorBanco, erro)
        && Inteiro(ini, "firebird", "ociosa_segundos", 1, &c.ociosaSegundos, erro)
        && Inteiro(ini, "firebird", "tempo_conexao_ms", 100, &c.tempoConexaoMs, erro)
        && Inteiro(ini, "diretorio", "porta", 1, &c.diretorioPorta, erro)
        && Inteiro(ini, "diretorio", "alvos_validade_segundos", 0, &c.alvosValidadeSegundos, erro)
        && Inteiro(ini, "diretorio", "alvos_tolerancia_segundos", 0, &c.alvosToleranciaSegundos, erro)
        && Inteiro(ini, "diretorio", "conexoes", 1, &c.conexoesDiretorio, erro);
    if (!ok)
        return false;
    if (c.porta > 65535) {
        *erro = QStringLiteral("Configuração [http] porta: fora de 0 a 65535.");
        return false;
    }
    *out = c;
    return true;
}

// Decides whether Valida accepts plain HTTP without an explicit permission. Names are not
// resolved: apart from "localhost", only a numeric address can count, so any other host name gives
// false.
bool Configuracao::enderecoLoopback() const
{
    if (endereco.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray e = endereco.toLatin1();
    in_addr v4 {};
    if (inet_pton(AF_INET, e.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6 {};
    // For IPv6 just ::1 passes.
    return inet_pton(AF_INET6, e.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool Configuracao::Valida(QString* erro) const
{
    // Missing values are gathered and reported in one message; the checks after this stop at the
    // first problem.
    QStringList faltam;
    if (usuario.isEmpty() || senha.isEmpty())
        faltam << QStringLiteral("[http] usuario e senha");
    if (fraseSenhaCifra.isEmpty())
        faltam << QStringLiteral("[seguranca] frase_senha_cifra");
    if (segredoToken.isEmpty())
        faltam << QStringLiteral("[seguranca] segredo_token");
    if (alvosUsuario.isEmpty())
        faltam << QStringLiteral("[diretorio] alvos_usuario");
    if (contasDiretorio.isEmpty())
        faltam << QStringLiteral("[diretorio] contas");
    if (!faltam.isEmpty()) {
        *erro = QStringLiteral("Configuração incompleta; faltam: %1.").arg(faltam.join(QStringLiteral(", ")));
        return false;
    }
    // With TLS the address does not matter, but both files must be readable by this process; their
    // contents are not examined here. Without TLS the address must be loopback unless
    // permite_http_simples is set.
    if (usaTls()) {
        for (const QString& f : { certificado, chave })
            if (f.isEmpty() || !QFileInfo(f).isReadable()) {
                *erro = QStringLiteral(
                    "Configuração [http]: certificado e chave TLS precisam ser arquivos legíveis"
                    " (\"%1\").")
                            .arg(f);
                return false;
            }
    } else if (!enderecoLoopback() && !permiteHttpSimples) {
        *erro
            = QStringLiteral("HTTP sem TLS só é aceito em endereço de loopback; %1 exige [http] certificado e"
                             " chave, ou permite_http_simples=sim.")
                  .arg(endereco);
        return false;
    }
    // This also refuses an empty path, which Texto lets through.
    if (!caminhoSaude.startsWith(QLatin1Char('/'))) {
        *erro = QStringLiteral("Configuração [http] caminho_saude deve começar com \"/\".");
        return false;
    }
    if (requisicoesSimultaneas > 1024) {
        *erro = QStringLiteral("Configuração [limites] requisicoes_simultaneas: no máximo 1024 (uma linha de"
                               " execução cada).");
        return false;
    }
    // Le has already refused values below 1 from the file.
    if (gzipNivel > 9) {
        *erro = QStringLiteral("Configuração [limites] gzip_nivel: de 1 a 9.");
        return false;
    }
    if (cabecalhoMax > 1024 * 1024) {
        *erro = QStringLiteral("Configuração [limites] cabecalho_max: no máximo 1048576 bytes.");
        return false;
    }
    // Equal values pass. Defaults take part too: a file that sets only tempo_max_ms, below the
    // default of tempo_padrao_ms, is refused.
    if (tempoPadraoMs > tempoMaxMs) {
        *erro = QStringLiteral("Configuração [limites]: tempo_padrao_ms maior que tempo_max_ms.");
        return false;
    }
    // Reached when the key is present but holds no name, such as "," alone.
    if (nomesDiretorio.isEmpty()) {
        *erro = QStringLiteral("Configuração [diretorio] nomes não pode ser vazia.");
        return false;
    }
    return true;
}

} // namespace vendas::middleware
