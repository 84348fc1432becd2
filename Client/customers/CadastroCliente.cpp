/*
 * Moves a customer between the clientes table and the text values of the registration form.
 * Loading turns one row into a FormCliente; saving goes the other way, normalising the boxes
 * before they are bound to an INSERT or an UPDATE. Saving itself checks only the birth date: the
 * required-box test and the search for an already registered document are separate calls, which a
 * caller makes beforehand. Failures are reported through return values and message texts.
 */
#include "customers/CadastroCliente.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/uUtil.h"
#include "store/Db.h"

#include <QDate>

namespace vendas {

namespace {

// Callers may pass a null erro when they do not want the text.
void defineErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// A box's trimmed text, or null when it is empty.
QVariant TextoOuNulo(const QString& t)
{
    const QString s = t.trimmed();
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// Trimming comes first, so a box of spaces gives null; " Rua d'Oeste " is stored as Rua d"Oeste.
QVariant TextoComAspasOuNulo(const QString& t)
{
    const QString s = AspasSimplesEmDuplas(t.trimmed());
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

bool CarregaCliente(Db& db, int clienteId, FormCliente* out, QString* erro)
{
    Query q(db, QStringLiteral("select * from clientes where cliente_id = :id"));
    q.bind(QStringLiteral("id"), clienteId);
    // A false next() means either no row or a failed query; only the error text tells the two
    // apart.
    if (!q.next()) {
        defineErro(erro, q.error().isEmpty() ? QStringLiteral("Cliente não encontrado.") : q.error());
        return false;
    }
    auto t = [&q](const char* c) { return q.value(QString::fromLatin1(c)).toString(); };
    // Filled on the side and copied to out as the last step, so a failed load leaves the caller's
    // form as it was.
    FormCliente f;
    f.documento = t("cnpj_cpf");
    // The test relies on the stored mask: a CNPJ has 14 digits and four marks, 18 characters,
    // while a punctuated CPF has 14.
    f.pessoaJuridica = f.documento.size() == 18;
    f.nome = t("nome");
    f.fantasia = t("fantasia");
    f.ieRg = t("insc_rg");
    f.endereco = t("endereco");
    f.numero = t("numero");
    f.complemento = t("compl");
    f.bairro = t("bairro");
    f.cep = t("cep");
    f.cidade = t("cidade");
    f.uf = t("uf");
    f.email = t("email");
    // Only the first ten characters are parsed, which drops a time part: "1980-05-07 00:00:00"
    // shows as 07/05/1980. An empty or unreadable date leaves the box empty.
    const QDate nasc = QDate::fromString(t("data_nasc").left(10), Qt::ISODate);
    f.dataNasc = nasc.isValid() ? nasc.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    f.telefone = t("telefone");
    f.celular = t("celular");
    // One column feeds two flags, so a loaded form never has both set; a value other than S or M
    // clears both.
    f.simplesNacional = t("simples_nacional") == QLatin1String("S");
    f.mei = t("simples_nacional") == QLatin1String("M");
    f.malaDireta = t("mala_direta") == QLatin1String("S");
    *out = f;
    return true;
}

// Stops at the first empty box, so the order of the table decides which message the user sees when
// several are missing.
CampoFaltando CampoObrigatorioFaltando(const FormCliente& f)
{
    // Each rule holds a reference into f, not a copy, so the table is valid only while f is alive,
    // which covers this call.
    const struct {
        const QString& valor;
        CampoCliente campo;
        const char* mensagem;
    } regras[] = {
        { f.nome, CampoCliente::Nome, "Favor digitar o nome do cliente." },
        { f.documento, CampoCliente::Documento, "Favor digitar o CNPJ/CPF do cliente." },
        { f.endereco, CampoCliente::Endereco, "Favor digitar o endereço." },
        { f.numero, CampoCliente::Numero, "Favor digitar o numero do endereço do cliente" },
        { f.cidade, CampoCliente::Cidade, "Favor digitar o nome da cidade." },
        { f.uf, CampoCliente::UF, "Favor digitar o estado." },
        { f.celular, CampoCliente::Celular, "Favor digitar o celular do cliente." },
    };
    // A box of spaces is empty: what is stored is the trimmed text.
    for (const auto& r : regras)
        if (r.valor.trimmed().isEmpty())
            return { r.campo, QString::fromUtf8(r.mensagem) };
    // The default result, Nenhum with an empty message, means that nothing is missing.
    return {};
}

QString AspasSimplesEmDuplas(const QString& texto)
{
    QString s = texto;
    s.replace(QLatin1Char('\''), QLatin1Char('"'));
    return s;
}

// "120-B" becomes "0120" and gives 120. With more than nine digits the last nine are kept, so
// "1234567890" gives 234567890.
int NumeroEndereco(const QString& texto)
{
    // Digits only, and at most the nine the box takes: never an overflow.
    const QString d = uUtil::SoNumeros(QStringLiteral("0") + texto).right(9);
    return d.toInt();
}

QString CepGravado(const QString& texto)
{
    const QString d = uUtil::SoNumeros(texto);
    // 01310100 becomes 01310-100, and text already in that form comes back unchanged. A shorter or
    // longer number is not rejected here, only stored without a hyphen.
    if (d.size() == 8)
        return d.left(5) + QLatin1Char('-') + d.mid(5);
    return d;
}

// The returned value is null both for an empty box and for a bad date, so the caller must look at
// valida, which may not be a null pointer.
QVariant DataDoForm(const QString& texto, bool* valida)
{
    *valida = true;
    if (texto.trimmed().isEmpty())
        return QVariant();
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // An impossible day such as 31/02/2024 ends here, because QDate refuses it.
    if (!d.isValid()) {
        *valida = false;
        return {};
    }
    return d;
}

ResultadoGravacao GravaCliente(TDMConta& dm, const FormCliente& f, int codigoCliente)
{
    ResultadoGravacao r;
    bool dataOk = true;
    const QVariant nasc = DataDoForm(f.dataNasc, &dataOk);
    // A bad date stops the save before any SQL is built, so nothing is written.
    if (!dataOk) {
        r.mensagem = QString::fromUtf8(kMsgDataInvalida);
        return r;
    }
    const SessionState& e = dm.estado;
    const bool novo = codigoCliente == -1;
    const bool representante = e.tipo_usuario == 1;
    // For a representative (tipo_usuario 1) the value is AtendenteLogin on base 'F' and 1 on any
    // other base; other users give UsuarioLogin. The update writes this column too, so it follows
    // the latest save.
    QVariant funcCadastro;
    if (representante)
        funcCadastro = dm.BASE_DADOS == QLatin1Char('F') ? e.AtendenteLogin : 1;
    else
        funcCadastro = e.UsuarioLogin;
    // Stays null for a person, even with a flag set. If both flags are set, S wins over M.
    // CarregaCliente reads the same letters back.
    QVariant simples;
    if (f.pessoaJuridica && f.simplesNacional)
        simples = QStringLiteral("S");
    else if (f.pessoaJuridica && f.mei)
        simples = QStringLiteral("M");
    // Both names are prepared once up front: fantasia is tested for emptiness when bound, and nome
    // is both bound and returned in the result.
    const QString fantasia = AspasSimplesEmDuplas(f.fantasia.trimmed());
    const QString nome = AspasSimplesEmDuplas(f.nome.trimmed());

    // The update leaves data_cad out, so the original registration date survives later changes.
    const QString sql = novo
        ? QStringLiteral(
            "INSERT INTO clientes (nome, fantasia, cnpj_cpf, insc_rg, endereco, numero, compl, bairro,"
            " cep, cidade, uf, email, data_nasc, telefone, celular, simples_nacional, func_cadastro,"
            " mala_direta, data_alt_reg, status, guia, data_cad)    VALUES (:NOME, :FANTASIA,"
            " :CNPJ_CPF, :INSC_RG, :ENDERECO, :NUMERO, :COMPL, :BAIRRO, :CEP, :CIDADE, :UF, :EMAIL,"
            " :DATA_NASC, :TELEFONE, :CELULAR, :SIMPLES_NACIONAL, :FUNC_CADASTRO, :MALA_DIRETA,"
            " :DATA_ALT_REG, :STATUS, :GUIA, :data_cad)")
        : QStringLiteral("UPDATE clientes SET nome = :nome, fantasia = :fantasia, cnpj_cpf = :cnpj_cpf,"
                         " insc_rg = :insc_rg, endereco = :endereco, numero = :numero, compl = :compl,"
                         " bairro = :bairro, cep = :cep, cidade = :cidade, uf = :uf, email = :email,"
                         " data_nasc = :data_nasc, telefone = :telefone, celular = :celular,"
                         " simples_nacional = :simples_nacional, func_cadastro = :func_cadastro,"
                         " mala_direta = :mala_direta, data_alt_reg = :data_alt_reg, status = :status,"
                         " guia = :guia WHERE cliente_id = :cliente_id");
    Query q(dm.db, sql);
    const QString cep = CepGravado(f.cep);
    // The insert names its parameters in capitals (but :data_cad), the update in small letters.
    auto p = [novo](const char* nome) {
        // Lets one chain of binds serve both statements: p("nome") names NOME for the insert and
        // nome for the update. A new column needs its parameter in that same spelling in each SQL
        // text.
        const QString n = QString::fromLatin1(nome);
        return novo ? n.toUpper() : n;
    };
    // Empty boxes mostly go in as null, with three exceptions: nome stays empty text, a blank
    // fantasia becomes "-" and numero becomes 0. guia is filled only for a representative, so a
    // save by another user sets it to null.
    q.bind(p("nome"), nome)
        .bind(p("fantasia"), fantasia.isEmpty() ? QStringLiteral("-") : fantasia)
        .bind(p("cnpj_cpf"), TextoOuNulo(f.documento))
        .bind(p("insc_rg"), TextoOuNulo(f.ieRg))
        .bind(p("endereco"), TextoComAspasOuNulo(f.endereco))
        .bind(p("numero"), NumeroEndereco(f.numero))
        .bind(p("compl"), TextoComAspasOuNulo(f.complemento))
        .bind(p("bairro"), TextoComAspasOuNulo(f.bairro))
        .bind(p("cep"), cep.isEmpty() ? QVariant() : QVariant(cep))
        .bind(p("cidade"), TextoComAspasOuNulo(f.cidade))
        .bind(p("uf"), TextoOuNulo(f.uf))
        .bind(p("email"), TextoComAspasOuNulo(f.email))
        .bind(p("data_nasc"), nasc)
        .bind(p("telefone"), TextoOuNulo(f.telefone))
        .bind(p("celular"), TextoOuNulo(f.celular))
        .bind(p("simples_nacional"), simples)
        .bind(p("func_cadastro"), funcCadastro)
        .bind(p("mala_direta"), f.malaDireta ? QStringLiteral("S") : QStringLiteral("N"))
        .bind(p("data_alt_reg"), Clock::today())
        .bind(p("status"), novo ? QStringLiteral("I") : QStringLiteral("U"))
        .bind(p("guia"), representante ? QVariant(e.AtendenteLogin) : QVariant());
    // Each of these parameters exists in just one of the two statements, and both are in small
    // letters, so they are bound without p().
    if (novo)
        q.bind(QStringLiteral("data_cad"), Clock::today());
    else
        q.bind(QStringLiteral("cliente_id"), codigoCliente);
    if (!q.exec()) {
        r.mensagem = QStringLiteral("Não foi possível gravar o cliente.\r\n") + q.error();
        return r;
    }
    r.ok = true;
    // The row id belongs to the connection's latest insert, so it has to be read before another
    // insert runs on dm.db.
    r.idCliente = novo ? int(dm.db.lastInsertRowid()) : -1;
    // This is the box untrimmed, whereas the column received the trimmed text.
    r.cpf = f.documento;
    r.nome = nome;
    return r;
}

// The document's digits, whatever mask it was typed with.
QString DigitosDocumento(const QString& documento)
{
    QString d;
    for (const QChar c : documento)
        if (c.isDigit())
            d += c;
    return d;
}

// True means that the search worked, not that a customer was found; the answer is in
// out->registrado. out is reset first, so no values from an earlier search remain.
bool ProcuraDocumento(TDMConta& dm, const QString& documento, const QString& documentoEditado,
    ClienteRegistrado* out, QString* erro)
{
    *out = ClienteRegistrado();
    // Documents are compared by their digits: the back office does, so a document typed with its
    // mask on one row and as bare digits on another is one customer.
    const QString digitos = DigitosDocumento(documento);
    // With no digits there is nothing to search for, and an unchanged document of the edited
    // customer must not be reported as a duplicate of itself.
    if (digitos.isEmpty() || digitos == DigitosDocumento(documentoEditado))
        return true;
    // The column is stripped of dots, hyphens, slashes and spaces, so 123.456.789-09 compares as
    // 12345678909. A null document becomes empty text, which cannot match because digitos is not
    // empty here. When several rows share the document, the lowest cliente_id is reported.
    Query q(dm.db,
        QStringLiteral("SELECT cliente_id, codigo, nome, cnpj_cpf, bloqueado, motivo FROM clientes"
                       " WHERE replace(replace(replace(replace(coalesce(cnpj_cpf, ''), '.', ''), '-', ''),"
                       " '/', ''), ' ', '') = :digitos ORDER BY cliente_id LIMIT 1"));
    q.bind(QStringLiteral("digitos"), digitos);
    if (!q.next()) {
        if (!q.error().isEmpty()) {
            defineErro(erro, q.error());
            return false;
        }
        return true;
    }
    // Values are read by position, so these indexes must follow the order of the SELECT list.
    out->registrado = true;
    out->clienteId = int(q.value(0).toLongLong());
    // Kept as a QVariant so that a null code stays distinct from a number.
    out->codigo = q.value(1);
    out->nome = q.value(2).toString();
    out->cnpjCpf = q.value(3).toString();
    out->bloqueado = q.value(4).toString() == QLatin1String("S");
    out->motivo = q.value(5).toString();
    return true;
}

QString MensagemJaCadastrado(const QVariant& codigo)
{
    // A null code is passed on as empty text; code 1234 is shown as 00001234.
    const QString c = codigo.isNull() ? QString() : codigo.toString();
    return QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nNo código ") + uUtil::ZerosEsquerda(c, 8)
        + QStringLiteral(".");
}

QString PerguntaJaCadastrado()
{
    return QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nDESEJA ABRIR PEDIDO PARA ESTE CLIENTE? ");
}

QString MensagemJaCadastradoBloqueado(const QString& nome, const QString& motivo)
{
    QString m
        = QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\n") + nome + QStringLiteral("\r\nCLIENTE BLOQUADO!");
    // A blank reason adds no line, so the message then ends with the blocked notice.
    if (!motivo.trimmed().isEmpty())
        m += QStringLiteral("\r\nMOTIVO: ") + motivo;
    return m;
}

} // namespace vendas
