/*
 * Carries out three commands: enciphering one value, setting up a device file and logging it in
 * online, and running one SQL statement on the back office. The two that open a device file parse
 * their arguments with LeOpcoes, then call Prepara, which loads the settings, requires a gateway
 * and connects the database, and then CarregaConfiguracoes before their remote work. They share
 * one TDMConta, which carries the loaded state from step to step. Results go to out and messages
 * to err; the exit code is 64 for a wrong command line, 1 for a failure and 0 for success.
 */
#include "DbToolRemoto.h"

#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "remote/CifraCredencial.h"
#include "remote/Provisionamento.h"
#include "remote/TabelaResultado.h"
#include "store/LoginLocal.h"

#include <QFileInfo>
#include <QHash>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace vendas::dbtool {

namespace {

// A secret from the standard input: one line, without its line break. Typed at a terminal it is
// not echoed.
QString LeSegredo(QTextStream& in, QTextStream& err, const QString& pergunta)
{
#ifdef Q_OS_UNIX
    // The settings must be read successfully before echo is touched, so that there is a state to
    // put back. With a pipe or a file as input, neither the prompt nor the echo change happens.
    termios antes {};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        err << pergunta << Qt::flush;
        termios semEco = antes;
        // Clears echo alone and leaves line editing on, so backspace still works. TCSAFLUSH also
        // drops keys typed before the prompt appeared.
        semEco.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &semEco);
    }
    const QString linha = in.readLine();
    // Without this the user's shell would stay without echo after the tool ends.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
        // The Enter key was not echoed either, so the line break is written here.
        err << "\n" << Qt::flush;
    }
    return linha;
#else
    (void)err;
    (void)pergunta;
    return in.readLine();
#endif
}

// The data module as the app sets it up: settings, the middleware, the device's database.
bool Prepara(TDMConta& dm, const QString& settings, const QString& banco, bool criar, QTextStream& err)
{
    QString erro;
    if (!dm.CarregaConfiguracao(&erro, settings)) {
        err << "vendas-db: " << erro << "\n";
        return false;
    }
    if (!dm.servidor->Gateway()) {
        err << "vendas-db: as configurações não indicam o servidor central (servidor/host_central).\n";
        return false;
    }
    // remoto passes criar as false and stops here on a wrong path; provisiona passes true, so a
    // path with no file yet goes on to Conecta.
    if (!criar && !QFileInfo(banco).isFile()) {
        err << "vendas-db: arquivo não encontrado: " << banco << "\n";
        return false;
    }
    if (!dm.Conecta(&erro, banco)) {
        err << "vendas-db: " << erro << "\n";
        return false;
    }
    return true;
}

} // namespace

// Reads the arguments in one pass: "b.db --tipo usuario" gives posicionais {b.db} and valores
// {--tipo: usuario}. A repeated option keeps its last value. It stops at the first error with the
// earlier entries already filled in, so callers must test erro before using the rest.
Opcoes LeOpcoes(const QStringList& args, const QStringList& comValor, const QStringList& semValor)
{
    Opcoes o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (comValor.contains(a)) {
            if (i + 1 >= args.size()) {
                o.erro = QStringLiteral("falta o valor de %1").arg(a);
                return o;
            }
            // The increment consumes the value, whatever it looks like: even one starting with
            // "--" is taken as the value and not as an option.
            o.valores.insert(a, args[++i]);
        } else if (semValor.contains(a)) {
            o.marcas << a;
        } else if (a.startsWith(QLatin1String("--"))) {
            // A positional argument cannot start with "--"; an SQL text that opens with a "--"
            // comment ends here too.
            o.erro = QStringLiteral("opção desconhecida: %1").arg(a);
            return o;
        } else {
            o.posicionais << a;
        }
    }
    return o;
}

int ComandoCifra(const QString& settings, QTextStream& in, QTextStream& out, QTextStream& err)
{
    DeploySettings cfg;
    QString erro;
    if (!DeploySettings::Carrega(settings, &cfg, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    if (cfg.fraseCifra.isEmpty()) {
        err << "vendas-db: a frase-senha da cifra (servidor/frase_cifra) não está configurada.\n";
        return 1;
    }
    // Reads the whole input, so line breaks inside the value are kept. One ending is removed, "\n"
    // before "\r", which turns "abc\r\n" into "abc".
    QString valor = in.readAll();
    if (valor.endsWith(u'\n'))
        valor.chop(1);
    if (valor.endsWith(u'\r'))
        valor.chop(1);
    const QString cifrado = criptografa(valor, cfg.fraseCifra);
    if (cifrado.isEmpty()) {
        err << "vendas-db: não foi possível cifrar o valor.\n";
        return 1;
    }
    out << cifrado << "\n";
    return 0;
}

int ComandoProvisiona(
    const QString& settings, const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    const Opcoes o = LeOpcoes(args, { "--cnpj", "--tipo", "--cpf", "--usuario" }, {});
    const QString tipoTexto = o.valores.value(QStringLiteral("--tipo"));
    // A missing or unknown type becomes -1, which the check below refuses together with the other
    // usage errors.
    const int tipo = tipoTexto == QLatin1String("usuario") ? 0
        : tipoTexto == QLatin1String("representante")      ? 1
                                                           : -1;
    // --cpf is required for a representative (tipo 1) and optional for a back-office user.
    if (!o.erro.isEmpty() || o.posicionais.size() != 1 || !o.valores.contains(QStringLiteral("--cnpj"))
        || !o.valores.contains(QStringLiteral("--usuario")) || tipo < 0
        || (tipo == 1 && !o.valores.contains(QStringLiteral("--cpf")))) {
        if (!o.erro.isEmpty())
            err << "vendas-db: " << o.erro << "\n";
        err << "uso: vendas-db [--settings ARQUIVO] provisiona BANCO --cnpj CNPJ --tipo usuario|representante"
               " [--cpf CPF] --usuario USUARIO   (a senha vem da entrada padrão)\n";
        return 64;
    }
    TDMConta dm;
    if (!Prepara(dm, settings, o.posicionais.first(), true, err))
        return 1;

    // The login page forces the user, and a back-office user's password, to upper case.
    Provisionamento::Dados d;
    d.cnpj = o.valores.value(QStringLiteral("--cnpj"));
    d.tipo = tipo;
    d.cpf = o.valores.value(QStringLiteral("--cpf"));
    d.usuario = o.valores.value(QStringLiteral("--usuario")).toUpper();
    // Asked for after Prepara, so nobody types a password when the settings or the database
    // already failed.
    d.senha = LeSegredo(in, err, QStringLiteral("Senha: "));
    if (tipo == 0)
        d.senha = d.senha.toUpper();
    if (d.senha.isEmpty()) {
        err << "vendas-db: a senha (entrada padrão) está vazia.\n";
        return 1;
    }

    QString erro;
    ResultadoCarga carga;
    // A false return stops the command here, but carga.offline is not tested until the second
    // load, after Provisionamento::Executa has run.
    if (!CarregaConfiguracoes(dm, &carga, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    // Confere takes d by pointer and can change its fields, so it must run before Executa reads
    // them. Both return the same result type, and one test covers a refusal by either.
    Provisionamento::Resultado r = Provisionamento::Confere(&d);
    if (r.ok)
        r = Provisionamento::Executa(dm, d);
    if (!r.ok) {
        err << "vendas-db: " << r.mensagem << "\n";
        return 1;
    }
    // Printed before the login is tried: a failed login still leaves these lines on out, with exit
    // code 1. A caller must look for login=S or exit code 0.
    out << "empresa=" << r.empresa << "\n"
        << "filial=" << r.filial << "\n";
    if (r.comNome)
        out << "nome=" << r.nome << "\n"
            << "descricao=" << r.descricao << "\n";

    // The online login that follows, as the login page makes it.
    if (!CarregaConfiguracoes(dm, &carga, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    if (carga.offline) {
        err << "vendas-db: o diretório central não encontrou o servidor da empresa: " << carga.erroDiretorio
            << "\n";
        return 1;
    }
    if (!LoginLocal::RepresentanteConfere(dm.cpf_repr, d.usuario)) {
        err << "vendas-db: Dados não conferem com representante vinculado.\n";
        return 1;
    }
    int usuario = -1, vendedor = -1;
    QString nomeVendedor;
    // The password is sent in upper case for both types, while d.senha keeps a representative's
    // typed case and is what GravaLoginOnline receives.
    const QString resposta
        = dm.GetLogin(d.usuario, d.senha.toUpper(), tipo, &usuario, &vendedor, &nomeVendedor);
    // "S" is the one answer accepted. "N" gets the plain message; other text is added in
    // parentheses so its cause is not lost.
    if (resposta != QLatin1String("S")) {
        err << "vendas-db: Usuário e/ou senha inválidos.";
        if (resposta != QLatin1String("N"))
            err << " (" << resposta << ")";
        err << "\n";
        return 1;
    }
    LoginLocal::LoginOnline v;
    v.usuarioId = usuario;
    v.vendedorId = vendedor;
    v.vendedorNome = nomeVendedor;
    v.usuarioDigitado = d.usuario;
    v.senhaDigitada = d.senha;
    v.edicao = dm.BASE_DADOS;
    if (!LoginLocal::GravaLoginOnline(dm.db, v, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    out << "login=S\n"
        << "usuario_id=" << usuario << "\n"
        << "vendedor_id=" << vendedor << "\n"
        << "vendedor_nome=" << nomeVendedor << "\n"
        << "base_dados=" << QString(dm.BASE_DADOS) << "\n";
    return 0;
}

int ComandoRemoto(const QString& settings, const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Opcoes o = LeOpcoes(args, {}, { "--executa" });
    if (!o.erro.isEmpty() || o.posicionais.size() != 2) {
        if (!o.erro.isEmpty())
            err << "vendas-db: " << o.erro << "\n";
        err << "uso: vendas-db [--settings ARQUIVO] remoto BANCO [--executa] \"SQL\"\n";
        return 64;
    }
    TDMConta dm;
    if (!Prepara(dm, settings, o.posicionais.first(), false, err))
        return 1;
    QString erro;
    ResultadoCarga carga;
    if (!CarregaConfiguracoes(dm, &carga, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    const QString sql = o.posicionais.at(1);
    QString msg;
    if (o.marcas.contains(QStringLiteral("--executa"))) {
        // With --executa the statement goes through ExecFB and prints "ok" without rows; otherwise
        // OpenFB runs it and the table is printed.
        if (!dm.ExecFB(&msg, sql, 30000)) {
            err << "vendas-db: "
                << (msg.isEmpty() ? QStringLiteral("o servidor não confirmou a execução.") : msg) << "\n";
            return 1;
        }
        out << "ok\n";
        return 0;
    }
    TabelaResultado t;
    dm.OpenFB(&t, &msg, sql, 30000);
    // Failure is recognised by the message alone. An empty table with no message is a success and
    // prints just the header line.
    if (!msg.isEmpty()) {
        err << "vendas-db: " << msg << "\n";
        return 1;
    }
    QStringList cabecalho;
    for (const ColunaTabela& c : t.colunas)
        cabecalho << c.nome;
    out << cabecalho.join(u'\t') << "\n";
    for (const auto& linha : t.linhas) {
        QStringList campos;
        // Since Campo escapes tabs and line breaks, each row stays on one line and splits into its
        // columns at the tabs.
        for (const QVariant& v : linha)
            campos << Campo(v);
        out << campos.join(u'\t') << "\n";
    }
    return 0;
}

} // namespace vendas::dbtool
