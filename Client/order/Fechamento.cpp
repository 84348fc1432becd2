/*
 * Carries an order from the closing screen to a saved order. CarregaFechamento gives the opening
 * state, and the list functions and the small settings file supply the choices offered and
 * remembered. ConfirmaFechamento then validates the choices, writes them to conta, saves through
 * SetPedido and, when asked, prepares the receipt; a failure before the save ends the sequence.
 * The steps share the working order in conta and the session state in dm.estado. Reading and
 * writing the remembered choices is left to the caller.
 */
#include "order/Fechamento.h"

#include "app/uDMConta.h"
#include "common/uUtil.h"
#include "order/Pedido.h"
#include "store/Db.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace vendas {

namespace {

// The file holds three short lines; anything past this is not ours and is not read.
constexpr qint64 kMaxConfigPergunta = 64 * 1024;

void defineErro(QString* erro, const QString& texto)
{
    if (erro)
        *erro = texto;
}

// Each value takes one line of the settings file, so a line break inside one would push the
// following values to the wrong line.
QString semQuebras(QString t)
{
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

// The loop ends both at the last row and on an error, so the error is tested afterwards. The
// caller's list is replaced only when the whole query was read.
bool carregaLista(Db& db, const QString& sql, QVector<ItemLista>* out, QString* erro)
{
    QVector<ItemLista> l;
    Query q(db, sql);
    while (q.next())
        l.append({ q.value(0).toInt(), q.value(1).toString() });
    if (!q.error().isEmpty()) {
        defineErro(erro, q.error());
        return false;
    }
    *out = l;
    return true;
}

// Single-column counterpart of carregaLista, for a query the caller has already bound; *out is
// likewise untouched on failure.
bool carregaTextos(Query& q, QStringList* out, QString* erro)
{
    QStringList l;
    while (q.next())
        l << q.value(0).toString();
    if (!q.error().isEmpty()) {
        defineErro(erro, q.error());
        return false;
    }
    *out = l;
    return true;
}

// Code of the row whose description matches (upper case), or a null QVariant when none does.
bool codigoPorDescricao(Db& db, const QString& sql, const QString& descricao, QVariant* codigo, QString* erro)
{
    Query q(db, sql);
    q.bind(QStringLiteral(":desc"), descricao.toUpper());
    if (q.primeiroValor(codigo))
        return true;
    defineErro(erro, q.error());
    return false;
}

// The receipt of the order just saved, by its own id (a reopened order keeps its id, so "the
// newest order" would print the wrong one), and the port to send it to.
bool preparaImpressao(int pedidoId, const ConfigImpressao& impressora, ReciboPedido& recibo, QString* texto,
    int* porta, QString* erro)
{
    // The port is checked first, so no receipt is built for a port that cannot be used. Here erro
    // is written without a null test, so the caller must pass one.
    if (!PortaImpressao(impressora.porta, porta)) {
        *erro = QStringLiteral("Porta do servidor de impressão inválida: %1").arg(impressora.porta);
        return false;
    }
    return recibo.MontaImpressao(pedidoId, texto, erro);
}

// Gives null for a field that is not visible, is empty or is not an integer, so
// GravaEscolhasFechamento clears the column instead of keeping an old code. A visible "7" gives 7;
// the same text in a hidden field gives null.
QVariant codigoOculto(bool visivel, const QString& texto)
{
    if (!visivel || texto.isEmpty())
        return {};
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

// ---------------------------------------------------------------- remembered choices

QString ArquivoConfigPergunta()
{
    // The path follows the process's current directory, so changing that directory changes which
    // file is read and written.
    return QDir::current().filePath(QStringLiteral("f_pergunta.cfg"));
}

// Does not report failure: a file that cannot be opened, or one with fewer lines, leaves the
// defaults for whatever is absent, with "1" as the account. The line order (conta, classPed,
// tipoVenda) must match GravaConfigPergunta.
ConfigPergunta LeConfigPergunta(const QString& caminho)
{
    ConfigPergunta c;
    c.conta = QStringLiteral("1");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    QStringList linhas = QString::fromUtf8(f.read(kMaxConfigPergunta)).split(QLatin1Char('\n'));
    // Removes the carriage return left by the Windows line ending, so a file written with either
    // ending reads the same.
    for (QString& l : linhas) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    // The first line is only tested with SoNumeros and is kept as written; the other two are
    // stored in their SoNumeros form.
    if (linhas.size() > 0 && !uUtil::SoNumeros(linhas[0]).isEmpty())
        c.conta = linhas[0];
    if (linhas.size() > 1)
        c.classPed = uUtil::SoNumeros(linhas[1]);
    if (linhas.size() > 2)
        c.tipoVenda = uUtil::SoNumeros(linhas[2]);
    return c;
}

bool GravaConfigPergunta(const QString& caminho, const ConfigPergunta& config, QString* erro)
{
#ifdef Q_OS_WIN
    const QByteArray quebra("\r\n");
#else
    const QByteArray quebra("\n");
#endif
    QByteArray dados;
    // One line for each value, even an empty one, so that the position of the later values holds
    // when LeConfigPergunta reads them back.
    for (const QString& v : { config.conta, config.classPed, config.tipoVenda })
        dados += semQuebras(v).toUtf8() + quebra;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the previous choices on disk.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        defineErro(erro,
            QStringLiteral("Não foi possível gravar as opções de finalização: %1").arg(f.errorString()));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- lists

bool ListaClassifPed(Db& db, QVector<ItemLista>* out, QString* erro)
{
    return carregaLista(db, QStringLiteral("select codigo,descricao from classif_ped order by 2"), out, erro);
}

bool ListaTipoVenda(Db& db, QVector<ItemLista>* out, QString* erro)
{
    return carregaLista(db, QStringLiteral("select codigo,descricao from tipo_venda order by 2"), out, erro);
}

// Compares as numbers, so "07" finds code 7. Empty or non-numeric text gives -1, the same as a
// code that is not in the list; with repeated codes the first one wins.
int IndiceDoCodigo(const QVector<ItemLista>& lista, const QString& codigo)
{
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok)
        return -1;
    for (int i = 0; i < lista.size(); ++i)
        if (lista[i].codigo == n)
            return i;
    return -1;
}

// A remembered code may have left the lists since it was saved. It is taken over only when its
// index is found; otherwise the index is -1 and the code text stays at its default, so the two
// agree.
EscolhasLembradas AplicaConfigPergunta(const ConfigPergunta& config, const QVector<ItemLista>& classificacoes,
    const QVector<ItemLista>& tiposVenda)
{
    EscolhasLembradas e;
    e.conta = config.conta;
    e.indiceClassPed = IndiceDoCodigo(classificacoes, config.classPed);
    if (e.indiceClassPed >= 0)
        e.classPed = config.classPed;
    e.indiceTipoVenda = IndiceDoCodigo(tiposVenda, config.tipoVenda);
    if (e.indiceTipoVenda >= 0)
        e.tipoVenda = config.tipoVenda;
    return e;
}

QStringList FormasRecebimento()
{
    return { QStringLiteral("Dinheiro"), QStringLiteral("Cartão") };
}

bool ListaCartoes(Db& db, QStringList* out, QString* erro)
{
    Query q(db, QStringLiteral("select descricao from cartao where ativo = 'S' order by descricao"));
    return carregaTextos(q, out, erro);
}

// A card whose parc is "S" offers only the instalments linked to it in cartao_parcelas. Any other
// card, and also a description that matches no card, offers the whole parcelas table.
bool ListaParcelas(Db& db, const QString& descricaoCartao, QStringList* out, QString* erro)
{
    QVariant codigo;
    bool soListadas = false;
    {
        // The inner block ends this query before the next one is opened on the same database; only
        // codigo and soListadas outlive it.
        Query q(db, QStringLiteral("select codigo, parc from cartao where descricao = :desc limit 1"));
        q.bind(QStringLiteral(":desc"), descricaoCartao);
        if (q.next()) {
            codigo = q.value(0);
            soListadas = q.value(1).toString() == QLatin1String("S");
        } else if (!q.error().isEmpty()) {
            defineErro(erro, q.error());
            return false;
        }
    }
    if (soListadas) {
        Query q(db,
            QStringLiteral("select descricao from parcelas where numero in"
                           " (select parcela from cartao_parcelas where codigo = :codigo) order by numero"));
        q.bind(QStringLiteral(":codigo"), codigo);
        return carregaTextos(q, out, erro);
    }
    Query q(db, QStringLiteral("select descricao from parcelas order by numero"));
    return carregaTextos(q, out, erro);
}

// ---------------------------------------------------------------- print server settings

bool ConfigImpressao::completa() const
{
    // One empty field is enough to make the settings incomplete, and LegendaCompartilhar then
    // offers sharing instead of printing.
    return !ip.isEmpty() && !porta.isEmpty() && !usuario.isEmpty() && !senha.isEmpty();
}

// A missing settings record is not an error: the fields stay empty, so completa() is false. Only a
// failed query returns false.
bool LeConfigImpressao(Db& db, ConfigImpressao* out, QString* erro)
{
    ConfigImpressao c;
    Query q(db, QStringLiteral("select ip, porta, usuario, senha from configuracoes limit 1"));
    if (q.next()) {
        c.ip = q.value(0).toString();
        c.porta = q.value(1).toString();
        c.usuario = q.value(2).toString();
        c.senha = q.value(3).toString();
    } else if (!q.error().isEmpty()) {
        defineErro(erro, q.error());
        return false;
    }
    *out = c;
    return true;
}

// The leading "0" makes an empty text read as port 0 instead of failing, and does not alter a
// number: "9100" becomes "09100" and reads as 9100. It also spoils a sign, so "-5" becomes "0-5"
// and is refused; "70000" fails the range test.
bool PortaImpressao(const QString& texto, int* porta)
{
    bool ok = false;
    const int p = (QStringLiteral("0") + texto).toInt(&ok);
    if (!ok || p < 0 || p > 65535)
        return false;
    *porta = p;
    return true;
}

QString LegendaCompartilhar(const ConfigImpressao& config)
{
    return config.completa() ? QStringLiteral("Imprimir") : QStringLiteral("Compartilhar");
}

// ---------------------------------------------------------------- opening state

bool CarregaFechamento(TDMConta& dm, FechamentoInicial* out, QString* erro)
{
    // The state is built in a local and handed over at the end, so a failed query changes neither
    // *out nor the session.
    FechamentoInicial f;
    Db& db = dm.db;
    QString tipo, compartilhar, recebimento;
    {
        // Left joins keep the conta row when the order has no card or instalment, or when their
        // codes are no longer in the tables; the names then come back null and read as empty
        // texts.
        Query q(db,
            QStringLiteral(
                "select c.pedido_id, c.tipo, c.compartilhar, c.forma_pagto, c.recebimento, c.cartao,"
                " c.parcela, c.autorizacao_cc, ca.descricao as nome_cartao, pa.descricao as nome_parcela"
                " from conta c"
                " left join cartao ca on ca.codigo = c.cartao"
                " left join parcelas pa on pa.numero = c.parcela"));
        if (q.next()) {
            // A working order that carries a pedido_id was opened from a saved one; this decides
            // below where the process and sharing choices come from.
            f.reaberto = !q.value(QStringLiteral("pedido_id")).isNull();
            tipo = q.value(QStringLiteral("tipo")).toString();
            compartilhar = q.value(QStringLiteral("compartilhar")).toString();
            recebimento = q.value(QStringLiteral("recebimento")).toString();
            // The cash or card group is switched on only for a direct sale marked as paid now. The
            // form itself and the card details are loaded regardless.
            const bool recebeVenda = recebimento == QLatin1String("S") && tipo == QLatin1String("V");
            const QVariant forma = q.value(QStringLiteral("forma_pagto"));
            // Forms 1 (cash) and 3 (card) are the same codes GravaEscolhasFechamento writes. Any
            // other form, or null, leaves the defaults.
            if (!forma.isNull() && forma.toInt() == 1) {
                f.formaPagto = Dinheiro;
                f.grupoConta = recebeVenda;
            } else if (!forma.isNull() && forma.toInt() == 3) {
                f.formaPagto = Cartao;
                f.nomeCartao = q.value(QStringLiteral("nome_cartao")).toString();
                f.nomeParcela = q.value(QStringLiteral("nome_parcela")).toString();
                f.autorizacao = q.value(QStringLiteral("autorizacao_cc")).toString();
                f.grupoCartao = recebeVenda;
            }
        } else if (!q.error().isEmpty()) {
            defineErro(erro, q.error());
            return false;
        }
    }

    if (!f.reaberto) {
        // A new order starts with the choices of the last saved one.
        Query q(db, QStringLiteral("select tipo, compartilhar from pedidos order by pedido_id desc limit 1"));
        // With no saved order yet there is no row and no error: the defaults stay and
        // aplicaRegrasRadio is not set here.
        if (q.next()) {
            const QString t = q.value(0).toString();
            if (t == QLatin1String("V"))
                f.processo = Processo::Venda;
            else if (t == QLatin1String("P"))
                f.processo = Processo::Pedido;
            f.compartilhar = q.value(1).toString() == QLatin1String("S");
            f.aplicaRegrasRadio = true;
        } else if (!q.error().isEmpty()) {
            defineErro(erro, q.error());
            return false;
        }
    } else {
        // A reopened order shows its own choices from conta, not those of the last saved order.
        // The payment flag is taken only for a direct sale.
        if (tipo == QLatin1String("V")) {
            f.processo = Processo::Venda;
            f.recebimento = recebimento == QLatin1String("S");
        } else if (tipo == QLatin1String("P")) {
            f.processo = Processo::Pedido;
        }
        f.compartilhar = compartilhar == QLatin1String("S");
    }
    // The session flag is brought in line with the choice being shown, and only once every query
    // has succeeded.
    dm.estado.Compartilhar = f.compartilhar;
    *out = f;
    return true;
}

// ---------------------------------------------------------------- confirmation

QString ValidaFechamento(const EscolhasFechamento& e)
{
    // The tests run in a fixed order and the first that fails gives the message; an empty text
    // means the choices are accepted.
    if (!e.pedido && !e.venda)
        return QString::fromUtf8(kMsgSelecioneProcesso);
    if (e.recebimento && e.formaPagto == SemForma)
        return QString::fromUtf8(kMsgSelecioneForma);
    // Unlike the card tests below, this one does not depend on recebimento: with cash chosen the
    // account is checked either way.
    if (e.formaPagto == Dinheiro && uUtil::SoNumeros(e.conta).isEmpty())
        return QString::fromUtf8(kMsgContaInvalida);
    if (e.recebimento && e.formaPagto == Cartao && e.cartao.isEmpty())
        return QString::fromUtf8(kMsgSelecioneCartao);
    if (e.recebimento && e.formaPagto == Cartao && e.parcela.isEmpty())
        return QString::fromUtf8(kMsgSelecioneParcelas);
    return {};
}

bool GravaEscolhasFechamento(Db& db, const EscolhasFechamento& e, QString* erro)
{
    // Both descriptions are turned into codes before the update, so a failed lookup leaves conta
    // as it was. An empty description skips its lookup and is stored as null.
    QVariant cartao, parcela;
    if (!e.cartao.isEmpty()) {
        if (!codigoPorDescricao(db,
                QStringLiteral("SELECT codigo FROM cartao WHERE descricao = :desc limit 1"), e.cartao,
                &cartao, erro))
            return false;
        // Null means that the lookup ran and found no such card. Stopping here keeps a chosen card
        // from being stored as no card at all.
        if (cartao.isNull()) {
            defineErro(erro,
                QStringLiteral("O cartão \"%1\" não foi encontrado. Sincronize os dados e escolha o "
                               "cartão novamente.")
                    .arg(e.cartao));
            return false;
        }
    }
    if (!e.parcela.isEmpty()) {
        if (!codigoPorDescricao(db, QStringLiteral("SELECT numero FROM parcelas WHERE descricao = :desc"),
                e.parcela, &parcela, erro))
            return false;
        if (parcela.isNull()) {
            defineErro(erro,
                QStringLiteral("A parcela \"%1\" não foi encontrada. Sincronize os dados e escolha as "
                               "parcelas novamente.")
                    .arg(e.parcela));
            return false;
        }
    }

    // The payment form is written only when a direct sale is paid now; otherwise the one the
    // order header chose stays.
    const bool gravaForma = e.venda && !e.pedido && e.recebimento;
    // The two texts differ only in forma_pagto. A column added to one must be added to the other,
    // and its bind below must serve both.
    const QString sql = gravaForma
        ? QStringLiteral(
            "UPDATE conta SET tipo = :tipo, classif_ped=:classif_ped, tipo_venda=:tipo_venda,"
            " recebimento = :recebimento, forma_pagto = :forma_pagto, cartao = :cartao,"
            " parcela = :parcela, autorizacao_cc = :autorizacao_cc, compartilhar = :compartilhar;")
        : QStringLiteral("UPDATE conta SET tipo = :tipo, classif_ped=:classif_ped, tipo_venda=:tipo_venda,"
                         " recebimento = :recebimento, cartao = :cartao, parcela = :parcela,"
                         " autorizacao_cc = :autorizacao_cc, compartilhar = :compartilhar;");
    Query q(db, sql);
    // If both pedido and venda are set, the order wins and "P" is stored; gravaForma follows the
    // same precedence.
    q.bind(QStringLiteral(":tipo"), e.pedido ? QStringLiteral("P") : QStringLiteral("V"));
    q.bind(QStringLiteral(":classif_ped"), codigoOculto(e.classPedVisivel, e.classPed));
    q.bind(QStringLiteral(":tipo_venda"), codigoOculto(e.tipoVendaVisivel, e.tipoVenda));
    q.bind(QStringLiteral(":recebimento"), e.recebimento ? QStringLiteral("S") : QStringLiteral("N"));
    // This parameter exists only in the first SQL text, so it is bound under the same condition
    // that chose that text.
    if (gravaForma)
        q.bind(QStringLiteral(":forma_pagto"), e.formaPagto == Cartao ? 3 : 1);
    q.bind(QStringLiteral(":cartao"), cartao.isNull() ? QVariant() : QVariant(cartao.toInt()));
    q.bind(QStringLiteral(":parcela"), parcela.isNull() ? QVariant() : QVariant(parcela.toInt()));
    q.bind(QStringLiteral(":autorizacao_cc"), e.autorizacao.isEmpty() ? QVariant() : QVariant(e.autorizacao));
    q.bind(QStringLiteral(":compartilhar"), e.compartilhar ? QStringLiteral("S") : QStringLiteral("N"));
    if (!q.exec()) {
        defineErro(erro, QStringLiteral("Não foi possível gravar as opções do pedido.\n") + q.error());
        return false;
    }
    // The update has no where clause, so no changed row means that conta holds no working order.
    if (db.changes() == 0) {
        defineErro(erro, QStringLiteral("Não há pedido em edição para finalizar."));
        return false;
    }
    return true;
}

ResultadoFechamento ConfirmaFechamento(TDMConta& dm, const EscolhasFechamento& escolhas, bool legendaImprimir,
    const ConfigImpressao& impressora, ReciboPedido& recibo)
{
    // The caller must read salvo and mensagem together. A message with salvo false explains why
    // nothing was saved; with salvo true it is either the success text or a printing error.
    ResultadoFechamento r;
    Db& db = dm.db;
    r.mensagem = ValidaFechamento(escolhas);
    if (!r.mensagem.isEmpty())
        return r;

    QString erro;
    if (!GravaEscolhasFechamento(db, escolhas, &erro)) {
        r.mensagem = erro;
        return r;
    }

    // The save and the emptying of the working order go together, so a saved order can never
    // stay behind as a working order too (a second confirmation would save it twice). On an
    // error the working order keeps the choices just written.
    ResultadoPedido salvo;
    // SetPedido is not handed escolhas, so the choices must already be in conta at this point. It
    // returns the error text, empty on success.
    const QString erroSalvar = SetPedido(dm, &salvo, true);
    if (!erroSalvar.isEmpty()) {
        r.mensagem = QStringLiteral("ERRO!! Ao gravar pedido\r\n\r\n") + erroSalvar;
        return r;
    }
    // From here on the order is saved; later failures change only the message and the printing
    // fields, and do not undo the save.
    r.salvo = true;
    r.pedidoId = salvo.pedidoId;
    r.abrirHistorico = salvo.compartilhar;

    // Without sharing, the user gets a success text. With sharing and the print caption, the
    // receipt is prepared and a message appears only if that fails. With sharing alone, the
    // message stays empty and abrirHistorico carries the outcome.
    if (!escolhas.compartilhar) {
        r.mensagem = escolhas.pedido ? QStringLiteral("Pedido registrado com sucesso.\r\n")
                                     : QStringLiteral("Orçamento de venda registrado com sucesso.\r\n");
    } else if (legendaImprimir) {
        QString erroImpressao;
        r.imprimir = preparaImpressao(
            salvo.pedidoId, impressora, recibo, &r.recibo, &r.portaImpressao, &erroImpressao);
        if (!r.imprimir)
            r.mensagem = QStringLiteral("Erro ao Imprimir\r\n") + erroImpressao;
    }

    // The session still holds the codes of the order just saved; resetting them keeps the next
    // order from starting with this one's customer, representative, carrier and payment term.
    SessionState& e = dm.estado;
    e.CodigoCliente = -1;
    e.CodigoRepresentante = -1;
    e.CodigoTransportadora = -1;
    e.CodigoPrazo = -1;

    // The menu is requested only when the count succeeded and conta is empty; a failed count gives
    // false, without turning the finished save into an error.
    bool ok = false;
    const QVariant resta = db.scalar(QStringLiteral("select count(*) ct from conta"), &ok);
    r.irParaMenu = ok && resta.toLongLong() == 0;
    return r;
}

} // namespace vendas
