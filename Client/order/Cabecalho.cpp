/*
 * Keeps an order's header in step between the page, the session state in `dm.estado` and the
 * `conta` row. Choosing a customer reads its defaults and copies their codes into the session;
 * loading fills the session from `conta`; confirming combines those session codes with the page's
 * fields and writes the row. In the session a code of -1 means none chosen, and it is stored as
 * null for the optional codes. Database failures come back as false with a text in `erro`, except
 * in the confirmation, which returns a message to show.
 */
#include "order/Cabecalho.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/Documentos.h"
#include "common/Formatos.h"
#include "order/MemTable.h"
#include "store/Db.h"

namespace vendas {

namespace {

constexpr int kTipoRepresentante = 1;
// Applied to the note when an existing header is updated; the insert path does not cut it.
constexpr int kLimiteObservacao = 500;

bool ehRepresentante(const SessionState& e)
{
    return e.tipo_usuario == kTipoRepresentante;
}

// Integer column value; `vazio` for null or for something that is not a whole number.
int inteiroOu(const QVariant& v, int vazio)
{
    if (v.isNull())
        return vazio;
    // Text that does not parse, the empty string included, leaves `ok` false and gives `vazio`:
    // "12" gives 12, "x" gives `vazio`.
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return ok ? int(n) : vazio;
}

// Turns the session's "none" into a database null. Only -1 is converted; 0 is written as a real
// code.
QVariant codigoOuNulo(int codigo)
{
    return codigo == -1 ? QVariant() : QVariant(codigo);
}

// Callers may pass a null `erro`, so every error text in this code goes through this check or into
// a result's message.
void defineErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// First column of the first row for a code, or "" when there is no row.
bool textoPorCodigo(Db& db, const QString& sql, int codigo, QString* texto, QString* erro)
{
    Query q(db, sql);
    q.bind(QStringLiteral(":codigo"), codigo);
    QVariant v;
    const bool ok = q.primeiroValor(&v);
    *texto = v.toString();
    // `texto` has already been overwritten here, so after a false result its content means
    // nothing.
    if (!ok)
        defineErro(erro, q.error());
    return ok;
}

// Decides between UPDATE and INSERT in ConfirmaCabecalho. `tem` is written only when the count
// could be read.
bool contaTemLinha(Db& db, bool* tem, QString* erro)
{
    bool ok = false;
    QString e;
    const QVariant n = db.scalar(QStringLiteral("select count(*) from conta"), &ok, &e);
    if (!ok) {
        defineErro(erro, e);
        return false;
    }
    *tem = n.toLongLong() > 0;
    return true;
}

QString erroGravacao(const QString& e)
{
    return QStringLiteral("Não foi possível gravar o cabeçalho do pedido.\n") + e;
}

} // namespace

// ---------------------------------------------------------------- lists of the page

QStringList FormasPagamento(QChar edicao)
{
    // The order is part of the stored data: position + 1 is the code in `forma_pagto`, so Dinheiro
    // is 1 and Pix 10. New entries can only go at the end, and "Plano" (11) exists for edition F
    // alone.
    QStringList l { QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartão"),
        QStringLiteral("Composto"), QStringLiteral("Transfer."), QStringLiteral("Depósito"),
        QStringLiteral("Pendente"), QStringLiteral("Boleto"), QStringLiteral("Brinde/Bonif."),
        QStringLiteral("Pix") };
    if (edicao == QLatin1Char('F'))
        l << QStringLiteral("Plano");
    return l;
}

// No selection (-1) becomes 0, which CarregaCabecalho reads back as index -1. Index 2, "Cartão",
// becomes 3.
int CodigoFormaPagtoDoIndice(int indice)
{
    return indice < 0 ? 0 : indice + 1;
}

// Position and code agree for 0 to 4, but "9 - Sem frete" sits at index 5. kIndiceSemFrete has to
// match that position, or the two conversions below pick the wrong entry.
QStringList TiposFrete()
{
    return { QStringLiteral("0 - Emitente"), QStringLiteral("1 - Destinatário"),
        QStringLiteral("2 - Terceiros"), QStringLiteral("3 - Próprio Rem."),
        QStringLiteral("4 - Próprio Dest."), QStringLiteral("9 - Sem frete") };
}

int CodigoFreteDoIndice(int indice)
{
    // An index outside the list gives -1, which the confirmation stores as null.
    if (indice < 0 || indice > kIndiceSemFrete)
        return -1;
    return indice == kIndiceSemFrete ? 9 : indice;
}

// Inverse of CodigoFreteDoIndice. A code without an entry, such as 7, gives -1, so the page shows
// no selection.
int IndiceDoCodigoFrete(int codigo)
{
    if (codigo == 9)
        return kIndiceSemFrete;
    return codigo >= 0 && codigo < kIndiceSemFrete ? codigo : -1;
}

// ---------------------------------------------------------------- customer defaults

bool NomeRepresentante(Db& db, int codigo, QString* nome, QString* erro)
{
    return textoPorCodigo(
        db, QStringLiteral("select nome from guias where codigo = :codigo"), codigo, nome, erro);
}

bool NomeTransportadora(Db& db, int codigo, QString* nome, QString* erro)
{
    return textoPorCodigo(
        db, QStringLiteral("select nome from transportadora where codigo = :codigo"), codigo, nome, erro);
}

bool DescricaoPrazo(Db& db, int codigo, QString* descricao, QString* erro)
{
    return textoPorCodigo(
        db, QStringLiteral("select descricao from prazo where codigo = :codigo"), codigo, descricao, erro);
}

// A term that has no row, or whose rate is null or not a number, counts as 0 and still returns
// true; false means that the query itself failed.
bool LeJuros(Db& db, int codigoPrazo, double* juros, QString* erro)
{
    *juros = 0.0;
    Query q(db, QStringLiteral("select juros from prazo where codigo = :codigo"));
    q.bind(QStringLiteral(":codigo"), codigoPrazo);
    if (q.next()) {
        bool ok = false;
        const double j = q.value(0).toDouble(&ok);
        if (!q.value(0).isNull() && ok)
            *juros = j;
        return true;
    }
    if (!q.error().isEmpty()) {
        defineErro(erro, q.error());
        return false;
    }
    return true;
}

// Reads one customer row into a local value and copies it to `out` only at the end, so a failed
// lookup leaves `out` as it was. The session is not touched: AplicaPadroes does that.
bool PadroesDoCliente(
    Db& db, const MemTable& clientes, int linha, bool aplicaRepresentante, PadroesCliente* out, QString* erro)
{
    PadroesCliente p;
    p.codigoCliente = inteiroOu(clientes.valor(linha, QStringLiteral("cliente_id")), -1);
    p.nome = clientes.texto(linha, QStringLiteral("nome"));
    p.documento = clientes.texto(linha, QStringLiteral("cnpj_cpf"));
    p.aplicaRepresentante = aplicaRepresentante;
    // A representative keeps their own code on the order, so the customer's `guia` is not even
    // looked up for them.
    if (aplicaRepresentante) {
        p.codigoRepresentante = inteiroOu(clientes.valor(linha, QStringLiteral("guia")), -1);
        if (p.codigoRepresentante != -1
            && !NomeRepresentante(db, p.codigoRepresentante, &p.nomeRepresentante, erro))
            return false;
    }
    p.codigoTransportadora = inteiroOu(clientes.valor(linha, QStringLiteral("cod_transp")), -1);
    if (p.codigoTransportadora != -1
        && !NomeTransportadora(db, p.codigoTransportadora, &p.nomeTransportadora, erro))
        return false;
    p.codigoPrazo = inteiroOu(clientes.valor(linha, QStringLiteral("cod_prazo")), -1);
    if (p.codigoPrazo != -1 && !DescricaoPrazo(db, p.codigoPrazo, &p.descricaoPrazo, erro))
        return false;
    const int forma = inteiroOu(clientes.valor(linha, QStringLiteral("forma")), -1);
    // The column counts from 1 and the page's list from 0: 3 selects index 2, "Cartão". Null, 0 or
    // a negative value gives -1, no preference.
    p.indiceFormaPagto = forma >= 1 ? forma - 1 : -1;
    // A null price option leaves the field as the struct initialises it; any stored value other
    // than "A" is taken as "V".
    if (!clientes.nulo(linha, QStringLiteral("opcao_preco")))
        p.opcaoPreco = clientes.texto(linha, QStringLiteral("opcao_preco")) == QLatin1String("A")
            ? QStringLiteral("A")
            : QStringLiteral("V");
    *out = p;
    return true;
}

// Carrier and term are overwritten even with -1, so that nothing of the previous customer stays on
// the order. The payment form differs: without a preference the current one is kept.
void AplicaPadroes(SessionState& estado, const PadroesCliente& p)
{
    estado.CodigoCliente = p.codigoCliente;
    if (p.aplicaRepresentante)
        estado.CodigoRepresentante = p.codigoRepresentante;
    estado.CodigoTransportadora = p.codigoTransportadora;
    estado.CodigoPrazo = p.codigoPrazo;
    if (p.indiceFormaPagto >= 0)
        estado.CodigoFormaPagto = CodigoFormaPagtoDoIndice(p.indiceFormaPagto);
}

// The session changes only after the customer and all its defaults have been read, so a failure
// leaves the previous choice in place.
bool TomaClienteRegistrado(TDMConta& dm, int idCliente, PadroesCliente* out, QString* erro)
{
    MemTable t = TabelaClientes();
    // The block state is filled with constants here; the stored one is read by
    // VerificaClienteBloqueado when the header is confirmed.
    Query q(dm.db,
        QStringLiteral("select cliente_id, codigo, nome, cnpj_cpf, guia, cod_transp, cod_prazo, forma,"
                       " opcao_preco, 'N' as bloqueado, '' as motivo, fantasia"
                       " from clientes where cliente_id = :id"));
    q.bind(QStringLiteral(":id"), idCliente);
    if (!t.carrega(q, erro))
        return false;
    // The caller gives an id it expects to exist, so a missing row is an error here, unlike in
    // SaiDocumentoCliente.
    if (t.vazia()) {
        defineErro(erro, QStringLiteral("Cliente cadastrado não encontrado."));
        return false;
    }
    PadroesCliente p;
    if (!PadroesDoCliente(dm.db, t, 0, !ehRepresentante(dm.estado), &p, erro))
        return false;
    AplicaPadroes(dm.estado, p);
    *out = p;
    return true;
}

// An empty, invalid or unknown document is a normal outcome, told by `saida` with a true result.
// False is returned only when a database read failed, and then `out` is not written.
bool SaiDocumentoCliente(
    TDMConta& dm, const QString& documento, bool perguntaPendente, ResultadoDocumento* out, QString* erro)
{
    ResultadoDocumento r;
    SessionState& e = dm.estado;
    // Only the customer is dropped in this case; representative, carrier and term stay in the
    // session.
    if (documento.isEmpty() || perguntaPendente) {
        e.CodigoCliente = -1;
        r.saida = SaidaDocumento::Limpo;
        r.documento = documento;
        *out = r;
        return true;
    }
    // The check gets a copy, so an invalid document goes back exactly as typed, while a valid one
    // continues in whatever form the check leaves it.
    QString doc = documento;
    if (!ValidaCNPJ_CPF(doc)) {
        // The box no longer names the chosen customer, and the screen empties the name: no
        // customer stays chosen behind them, whatever the answer to the question, so that the
        // header is never confirmed for a customer the page does not show.
        e.CodigoCliente = -1;
        r.saida = SaidaDocumento::Invalido;
        r.documento = documento;
        *out = r;
        return true;
    }
    r.documento = doc;
    MemTable clientes;
    if (!GetCliente(dm, doc, QString(), QString(), &clientes, erro))
        return false;
    if (clientes.vazia()) {
        // No registered customer has this document: nothing is chosen, so that an existing
        // header is never silently moved to another customer. The defaults of the previous
        // customer go with it.
        r.saida = SaidaDocumento::NaoEncontrado;
        r.aviso = QStringLiteral("Nenhum cliente cadastrado com este CPF/CNPJ.");
        // Must be set before AplicaPadroes, so that a representative's own code survives the reset
        // while other users lose the previous customer's.
        r.padroes.aplicaRepresentante = !ehRepresentante(e);
        r.padroes.documento = doc;
        AplicaPadroes(e, r.padroes);
        *out = r;
        return true;
    }
    // When several customers share the document, the first row returned is the one taken.
    if (!PadroesDoCliente(dm.db, clientes, 0, !ehRepresentante(e), &r.padroes, erro))
        return false;
    AplicaPadroes(e, r.padroes);
    r.saida = SaidaDocumento::Encontrado;
    *out = r;
    return true;
}

// ---------------------------------------------------------------- clear and load

CabecalhoLimpo LimpaCabecalho(TDMConta& dm)
{
    // Resets the session and returns what the page should show; the `conta` row is not touched.
    // Payment form, freight, price option and interest keep their session values here.
    SessionState& e = dm.estado;
    CabecalhoLimpo c;
    e.CodigoCliente = -1;
    if (ehRepresentante(e)) {
        // A representative's login code doubles as their representative code, and
        // `representanteFixo` tells the page that it is not theirs to change.
        e.CodigoRepresentante = e.UsuarioLogin;
        c.nomeRepresentante = e.AtendenteNome;
        c.representanteFixo = true;
    } else {
        e.CodigoRepresentante = -1;
    }
    e.CodigoTransportadora = -1;
    e.CodigoPrazo = -1;
    c.entrega = Clock::today();
    // These editions do not offer the price type, so it is preset; otherwise the confirmation of a
    // new header would stop and ask for a choice.
    if (dm.BASE_DADOS == QLatin1Char('S') || dm.BASE_DADOS == QLatin1Char('F')) {
        c.tipoPrecoVisivel = false;
        c.atacado = true;
    }
    return c;
}

// Without a header row it succeeds, returns the struct's defaults and leaves the session alone, so
// callers have to look at `existe`.
bool CarregaCabecalho(TDMConta& dm, CabecalhoCarregado* out, QString* erro)
{
    CabecalhoCarregado c;
    Db& db = dm.db;
    {
        // The inner block ends this query before the lookups below use the same connection.
        Query q(db, QStringLiteral("SELECT * FROM conta ORDER BY ROWID ASC LIMIT 1"));
        if (!q.next()) {
            if (!q.error().isEmpty()) {
                defineErro(erro, q.error());
                return false;
            }
            *out = c;
            return true;
        }
        c.existe = true;
        c.codigoCliente = inteiroOu(q.value(QStringLiteral("cod_cli")), -1);
        c.codigoRepresentante = inteiroOu(q.value(QStringLiteral("guia")), -1);
        c.codigoTransportadora = inteiroOu(q.value(QStringLiteral("cod_transp")), -1);
        c.codigoPrazo = inteiroOu(q.value(QStringLiteral("cod_prazo")), -1);
        // Only the date part is parsed, so "2024-03-05 10:20:00" gives 5 March 2024. A null or
        // malformed value gives an invalid date.
        c.entrega = QDate::fromString(
            q.value(QStringLiteral("data_entr")).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        c.observacao = q.value(QStringLiteral("obs_ped")).toString();
        c.codigoFormaPagto = inteiroOu(q.value(QStringLiteral("forma_pagto")), 0);
        // The reverse of CodigoFormaPagtoDoIndice: 4 gives index 3, and 0 (none) gives -1.
        c.indiceFormaPagto = c.codigoFormaPagto >= 1 ? c.codigoFormaPagto - 1 : -1;
        c.codigoFrete = inteiroOu(q.value(QStringLiteral("frete")), -1);
        c.indiceFrete = IndiceDoCodigoFrete(c.codigoFrete);
        c.atacado = q.value(QStringLiteral("opcao_preco")).toString() == QLatin1String("A");
    }
    if (c.codigoCliente != -1) {
        Query q(db, QStringLiteral("select cnpj_cpf, nome from clientes where cliente_id = :id"));
        q.bind(QStringLiteral(":id"), c.codigoCliente);
        // A customer that is no longer in the table is not an error: the code stays, with document
        // and name left unset.
        if (q.next()) {
            c.documento = q.value(0).toString();
            c.nome = q.value(1).toString();
        } else if (!q.error().isEmpty()) {
            defineErro(erro, q.error());
            return false;
        }
    }
    if (c.codigoRepresentante != -1
        && !NomeRepresentante(db, c.codigoRepresentante, &c.nomeRepresentante, erro))
        return false;
    if (c.codigoTransportadora != -1
        && !NomeTransportadora(db, c.codigoTransportadora, &c.nomeTransportadora, erro))
        return false;
    if (c.codigoPrazo != -1 && !DescricaoPrazo(db, c.codigoPrazo, &c.descricaoPrazo, erro))
        return false;
    if (dm.BASE_DADOS == QLatin1Char('N') && !LeJuros(db, c.codigoPrazo, &c.juros, erro))
        return false;

    // The session is filled only now, after every read that can fail, so a failed load never
    // leaves it half changed.
    SessionState& e = dm.estado;
    e.CodigoCliente = c.codigoCliente;
    e.CodigoRepresentante = c.codigoRepresentante;
    e.CodigoTransportadora = c.codigoTransportadora;
    e.CodigoPrazo = c.codigoPrazo;
    e.CodigoFormaPagto = c.codigoFormaPagto;
    e.CodigoFrete = c.codigoFrete;
    // Interest is read for edition N alone; in the others the session's value must not be replaced
    // by the unread one.
    if (dm.BASE_DADOS == QLatin1Char('N'))
        e.Juros = c.juros;
    e.OpcaoPreco = c.atacado ? QStringLiteral("A") : QStringLiteral("V");
    *out = c;
    return true;
}

// ---------------------------------------------------------------- blocked customer

QString MensagemClienteBloqueado(const QString& motivo)
{
    // With a reason: "Cliente bloqueado!", "Motivo: ..." and, after a blank line, the advice.
    // Without one the blank line stays between the heading and the advice.
    QString m = QStringLiteral("Cliente bloqueado!\n");
    // A reason made only of spaces counts as none; any other is shown untrimmed.
    if (!motivo.trimmed().isEmpty())
        m += QStringLiteral("Motivo: ") + motivo + QStringLiteral("\n");
    m += QStringLiteral("\nVerifique com a central e sincronize novamente.");
    return m;
}

// The result tells whether the read worked, not whether the customer is blocked: that is a
// non-empty `mensagem`. A customer without a row counts as not blocked. `mensagem` must not be
// null.
bool VerificaClienteBloqueado(Db& db, int codigoCliente, QString* mensagem, QString* erro)
{
    mensagem->clear();
    Query q(db, QStringLiteral("select bloqueado,motivo from clientes where cliente_id=:cd"));
    q.bind(QStringLiteral(":cd"), codigoCliente);
    if (q.next()) {
        if (q.value(0).toString() == QLatin1String("S"))
            *mensagem = MensagemClienteBloqueado(q.value(1).toString());
        return true;
    }
    if (!q.error().isEmpty()) {
        defineErro(erro, q.error());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- confirmation

QString PreparaObsLimitada(const QString& obs, int limite)
{
    // The cut comes after the replacements, since " perc." is longer than "%" and the limit
    // applies to the final text. Trimming comes last because the cut may end on a space. For
    // example, "desconto 5% d'água" becomes "DESCONTO 5 PERC. D"ÁGUA".
    QString t = obs;
    t.replace(QLatin1Char('%'), QStringLiteral(" perc."));
    t = t.toUpper();
    t.replace(QLatin1Char('\''), QLatin1Char('"'));
    return t.left(limite).trimmed();
}

QString PreparaObsAtualizacao(const QString& obs)
{
    return PreparaObsLimitada(obs, kLimiteObservacao);
}

// Used for a new header: "%" stays, and the text is neither cut nor trimmed, unlike in an update.
QString PreparaObsInclusao(const QString& obs)
{
    QString t = obs.toUpper();
    t.replace(QLatin1Char('\''), QLatin1Char('"'));
    return t;
}

// An empty result means that there is nothing to tell the user about this code.
QString MensagemAlterarCliente(int codigoCliente)
{
    if (codigoCliente == -1)
        return QString::fromUtf8(kMsgAlterarSemCliente);
    if (codigoCliente == 0)
        return QString::fromUtf8(kMsgAlterarConsumidor);
    return {};
}

// Runs in a fixed order: checks, preparation of the values, the write, then the session. Each
// early return leaves a message in `mensagem` and nothing written; `gravado` is set only after the
// statement succeeded.
ResultadoCabecalho ConfirmaCabecalho(TDMConta& dm, const PaginaCabecalho& pagina)
{
    ResultadoCabecalho r;
    r.documento = pagina.documento;
    SessionState& e = dm.estado;
    Db& db = dm.db;
    const QChar edicao = dm.BASE_DADOS;

    if (e.CodigoCliente == -1) {
        r.mensagem = QString::fromUtf8(kMsgClienteIndefinido);
        return r;
    }
    // Only edition F demands a payment form; the others store 0 when none is selected.
    if (edicao == QLatin1Char('F') && pagina.indiceFormaPagto < 0) {
        r.mensagem = QString::fromUtf8(kMsgFormaPagtoInvalida);
        return r;
    }
    QString erro;
    QString bloqueio;
    if (!VerificaClienteBloqueado(db, e.CodigoCliente, &bloqueio, &erro)) {
        r.mensagem = erroGravacao(erro);
        return r;
    }
    if (!bloqueio.isEmpty()) {
        r.mensagem = bloqueio;
        return r;
    }
    bool existe = false;
    if (!contaTemLinha(db, &existe, &erro)) {
        r.mensagem = erroGravacao(erro);
        return r;
    }

    QString documento = pagina.documento;
    QDate entrega = pagina.entrega;
    QString observacao;
    // Name, term, date, price type and document are checked or given defaults only for a new
    // header; an update takes them as they are.
    if (existe) {
        observacao = PreparaObsAtualizacao(pagina.observacao);
    } else {
        if (pagina.nome.isEmpty()) {
            r.mensagem = QString::fromUtf8(kMsgSelecioneCliente);
            return r;
        }
        if (pagina.prazo.isEmpty()) {
            Query q(db, QStringLiteral("select codigo,descricao from prazo where codigo=1"));
            if (q.next()) {
                // Stored in the session before the write because the `:cod_prazo` bind below reads
                // it from there. If term 1 does not exist, the session's code stays as it was.
                e.CodigoPrazo = inteiroOu(q.value(0), -1);
                r.prazoPadrao = true;
                r.descricaoPrazo = q.value(1).toString();
            } else if (!q.error().isEmpty()) {
                r.mensagem = erroGravacao(q.error());
                return r;
            }
        }
        // The date used is also returned in `r`, so that the page can show what was saved.
        if (!entrega.isValid()) {
            entrega = Clock::today();
            r.entregaPadrao = true;
            r.entrega = entrega;
        }
        if (!pagina.atacado && !pagina.varejo) {
            r.mensagem = QString::fromUtf8(kMsgSelecioneTipoPreco);
            return r;
        }
        // An empty document is accepted, as the customer is identified by the session's code.
        if (!documento.isEmpty()) {
            if (!ValidaCNPJ_CPF(documento)) {
                r.documento = documento;
                r.focoDocumento = true;
                r.mensagem = QString::fromUtf8(kMsgDocumentoInvalido);
                return r;
            }
            r.documento = documento;
        }
        observacao = PreparaObsInclusao(pagina.observacao);
    }

    // Values common to both writes.
    const bool representante = ehRepresentante(e);
    const int codigoFrete = CodigoFreteDoIndice(pagina.indiceFrete);
    const int codigoForma = CodigoFormaPagtoDoIndice(pagina.indiceFormaPagto);
    const QString opcaoPreco = pagina.atacado ? QStringLiteral("A") : QStringLiteral("V");
    // A QVariant left unassigned is written as null. That is the case for a representative outside
    // edition F; in F both columns get the representative's code, and for other users they get the
    // user's and the attendant's logins.
    QVariant codDig, codVend;
    if (representante) {
        if (edicao == QLatin1Char('F'))
            codDig = codVend = codigoOuNulo(e.CodigoRepresentante);
    } else {
        codDig = codigoOuNulo(e.UsuarioLogin);
        codVend = codigoOuNulo(e.AtendenteLogin);
    }

    // The UPDATE has no WHERE because `conta` is treated as holding a single header. It leaves
    // `imei`, `tipo`, `desconto` and `valor_frete` alone; only the INSERT sets them.
    const QString sql = existe
        ? QStringLiteral(
            "UPDATE conta SET data = :data, data_entr = :data_entr, cod_cli = :cod_cli,"
            " obs_ped = :obs_ped, cod_prazo = :cod_prazo, opcao_preco = :opcao_preco, guia = :guia,"
            " frete = :frete, cod_dig = :cod_dig, cod_vend = :cod_vend, cod_transp = :cod_transp,"
            " forma_pagto = :forma_pagto")
        : QStringLiteral(
            "INSERT INTO conta (data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia, frete,"
            " cod_dig, cod_vend, cod_transp, forma_pagto, imei, tipo, desconto, valor_frete)"
            " VALUES (:data, :data_entr, :cod_cli, :obs_ped, :cod_prazo, :opcao_preco, :guia, :frete,"
            " :cod_dig, :cod_vend, :cod_transp, :forma_pagto, :imei, :tipo, 0, 0)");
    Query q(db, sql);
    q.bind(QStringLiteral(":data"), DataSQL(Clock::today()));
    // An invalid date gets this far only in an update, and it clears the column.
    q.bind(QStringLiteral(":data_entr"), entrega.isValid() ? QVariant(DataSQL(entrega)) : QVariant());
    q.bind(QStringLiteral(":cod_cli"), e.CodigoCliente);
    q.bind(QStringLiteral(":obs_ped"), observacao.isEmpty() ? QVariant() : QVariant(observacao));
    q.bind(QStringLiteral(":cod_prazo"), codigoOuNulo(e.CodigoPrazo));
    q.bind(QStringLiteral(":opcao_preco"), opcaoPreco);
    q.bind(QStringLiteral(":guia"), codigoOuNulo(e.CodigoRepresentante));
    q.bind(QStringLiteral(":frete"), codigoOuNulo(codigoFrete));
    q.bind(QStringLiteral(":cod_dig"), codDig);
    q.bind(QStringLiteral(":cod_vend"), codVend);
    q.bind(QStringLiteral(":cod_transp"), codigoOuNulo(e.CodigoTransportadora));
    q.bind(QStringLiteral(":forma_pagto"), codigoForma);
    // These two parameters exist only in the INSERT text, so they are bound only for it.
    if (!existe) {
        q.bind(QStringLiteral(":imei"), e.IdDispositivo.isEmpty() ? QVariant() : QVariant(e.IdDispositivo));
        const bool tipoPedido = edicao == QLatin1Char('S') || edicao == QLatin1Char('F');
        q.bind(QStringLiteral(":tipo"), tipoPedido ? QVariant(QStringLiteral("P")) : QVariant());
    }
    if (!q.exec()) {
        r.mensagem = erroGravacao(q.error());
        return r;
    }

    // These follow the page only once the row is written, so after a failed write the session
    // still holds their earlier values.
    e.CodigoFrete = codigoFrete;
    e.CodigoFormaPagto = codigoForma;
    e.OpcaoPreco = opcaoPreco;
    r.gravado = true;
    r.inserido = !existe;
    r.limpaBusca = !existe;
    r.cabecalhoDocumento = r.documento;
    r.cabecalhoNome = pagina.nome.toUpper();
    if (edicao == QLatin1Char('N')) {
        double juros = 0.0;
        // The header is written; a term whose interest cannot be read counts as 0 %.
        if (LeJuros(db, e.CodigoPrazo, &juros, &erro))
            e.Juros = juros;
        else
            e.Juros = 0.0;
    }
    return r;
}

} // namespace vendas
