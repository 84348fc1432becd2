/*
 * Builds Firebird queries for the back office's orders, runs them through TDMConta and turns the
 * reply tables into plain structs for display. The query builders pick their SQL by edition ('S',
 * 'F', 'N' or other) but give every edition the same column aliases, so one reader per query
 * serves them all. Failures pass through one classifier that separates a lost connection from a
 * refused query. For web editing, the token must be obtained and stored on the order first,
 * because the editor's address carries that same token. No state is kept here: the edition and the
 * login codes come from the TDMConta passed in.
 */
#include "lookups/PedidosOnline.h"

#include "app/uDMConta.h"
#include "common/Formatos.h"
#include "common/SqlFB.h"
#include "common/uUtil.h"
#include "order/FilaFotos.h"
#include "remote/TabelaResultado.h"
#include "remote/UConsome_modulo_apache.h"

#include <QUrl>
#include <QUrlQuery>

namespace vendas {

namespace {

// Ends in a blank line because Falha appends the gateway's own text directly after it.
QString MsgConsulta()
{
    return QStringLiteral("Não foi possível consultar os pedidos\r\n\r\n");
}

QString MsgConexao()
{
    return QStringLiteral(
        "OPS!!\r\nTENTE NOVAMENTE!!\r\nA conexão falhou, ou a loja pode estar indisponível no momento.");
}

// A date literal 'mm/dd/yyyy', as the back office reads it.
QString DataLiteral(const QDate& d)
{
    return SqlTexto(DataMesDiaAno(d));
}

// Takes the first ten characters, so a time part is dropped: "2024-03-05T10:00:00" gives 5 March
// 2024. The ISO form is tried first, then the dotted day-first form; text in neither form, or a
// null, gives an invalid QDate.
QDate LeData(const QVariant& v)
{
    const QString t = v.toString();
    QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t.left(10), QStringLiteral("dd.MM.yyyy"));
    return d;
}

// Gateway texts of a connection that failed (as opposed to a query the back office refused).
bool FalhaDeConexao(const QString& msg)
{
    // These are whole-text comparisons: a gateway message with anything added to it counts as a
    // refused query and is shown to the user.
    return msg == msg_gateway::Timeout || msg == msg_gateway::Indisponivel || msg == msg_gateway::NaoExecutou;
}

// A connection failure replaces the gateway's text with the fixed retry message, while any other
// failure keeps that text after the heading. The conexao flag must be set first, since it chooses
// the message.
FalhaOnline Falha(const QString& msg)
{
    FalhaOnline f;
    f.conexao = FalhaDeConexao(msg);
    f.mensagem = f.conexao ? MsgConexao() : MsgConsulta() + msg;
    return f;
}

QString Texto(const TabelaResultado& t, int linha, const char* coluna)
{
    return t.valor(linha, QString::fromLatin1(coluna)).toString();
}

// A null or non-numeric value reads as 0, so callers cannot tell a missing amount from a zero one.
double Numero(const TabelaResultado& t, int linha, const char* coluna)
{
    return t.valor(linha, QString::fromLatin1(coluna)).toDouble();
}

} // namespace

QString PedidoOnline::TextoStatus() const
{
    // The description comes from a left join on the status table, so an order whose status has no
    // entry there arrives blank and falls back to the open or closed wording.
    if (!status_pedido.trimmed().isEmpty())
        return status_pedido;
    return Aberto() ? QStringLiteral("Pedido Registrado") : QStringLiteral("Pedido Faturado");
}

QString PedidoOnline::TextoItens() const
{
    // Counts item rows, not units: one row with a quantity of 5 shows "1 item". Zero takes the
    // plural.
    return FormataNumero(qtd_itens, "#,##0.###")
        + (qtd_itens == 1 ? QStringLiteral(" item") : QStringLiteral(" itens"));
}

QString ItemPedidoOnline::CorExibida(const QString& corAntigos) const
{
    // An empty corAntigos turns the substitution off. The comparison ignores surrounding spaces,
    // and a colour that doesn't match is returned unchanged.
    return !corAntigos.isEmpty() && cor.trimmed() == corAntigos.trimmed() ? QStringLiteral(" ") : cor;
}

QString ItemPedidoOnline::TamanhoExibido(const QString& tamAntigos) const
{
    return !tamAntigos.isEmpty() && tamanho.trimmed() == tamAntigos.trimmed() ? QStringLiteral(" ") : tamanho;
}

QString ItemPedidoOnline::TextoQuantidade() const
{
    return FormataNumero(quant_ped, Padrao::Quantidade) + QLatin1Char(' ') + unidade
        + QStringLiteral(" x R$ ") + FormataNumero(preco, Padrao::PrecoItem);
}

QString SqlPedidosOnline(
    QChar edicao, int tipoUsuario, int atendenteLogin, int usuarioLogin, const QDate& ini, const QDate& fim)
{
    QString totalProd, valor, frete, desconto, faturado;
    // Firebird requires each selected column outside an aggregate to appear in the GROUP BY, so a
    // new plain column in the select must be added here as well.
    QString grupo = QStringLiteral("a.numero, a.data, a.valor, a.desconto, a.valor_frete, c.codigo, c.nome,"
                                   " a.status, s.descricao");
    // Edition 'S' builds the order value from its items: net price times quantity plus IPI and
    // ICMS substitution tax, then freight. Two units at 10.00 with 1.00 of IPI and 5.00 of freight
    // give 26.00. total_prod uses the gross price instead.
    if (edicao == u'S') {
        totalProd = QStringLiteral("round(coalesce(sum(b.quant_ped * b.preco_bruto), 0), 2)");
        valor = QStringLiteral("round(coalesce(sum(b.quant_ped * b.preco + coalesce(b.valor_ipi, 0)"
                               " + coalesce(b.valor_icms_subst, 0)), 0) + coalesce(a.valor_frete, 0), 2)");
        frete = QStringLiteral("coalesce(a.valor_frete, 0)");
        desconto
            = QStringLiteral("coalesce((select first 1 p.tot_desc from calcular_peso_ped(a.numero) p), 0)");
        // An order counts as closed when an invoice that is not cancelled points at it, either
        // directly through nfe.orc or through the table that lists further orders of an invoice.
        // Cancelling its only invoice therefore makes it open again.
        faturado = QStringLiteral(
            "case when exists (select 1 from nfe n where n.canc = 'N' and n.orc = a.numero)"
            " or exists (select 1 from nfe_num_ped_demais d inner join nfe n on n.filial = d.filial"
            " and n.nf = d.nf and n.serie = d.serie where d.numero = a.numero and n.canc = 'N')"
            " then 'S' else 'N' end");
    } else if (edicao == u'F') {
        // Edition 'F' reports no freight or discount, so the order value equals the products
        // total.
        totalProd = QStringLiteral("round(coalesce(sum(b.quant_ped * b.preco), 0), 2)");
        valor = totalProd;
        frete = QStringLiteral("0");
        desconto = QStringLiteral("0");
        faturado = QStringLiteral("case when a.entregue = 'S' then 'S' else 'N' end");
        // Needed because this edition's faturado expression reads a.entregue outside an aggregate.
        grupo += QStringLiteral(", a.entregue");
    } else {
        // The remaining editions start from the amount stored on the order: 200.00 with a 10
        // percent discount and 15.00 of freight gives 200 - 20 + 15 = 195.00.
        totalProd = QStringLiteral("coalesce(sum(b.quant_ped * b.preco), 0)");
        // In floating point: the exact product of two scaled numbers with the discount's 9 decimals
        // overflows the back office's 64-bit decimals.
        valor = QStringLiteral(
            "cast(coalesce(a.valor, 0) as double precision)"
            " - cast(coalesce(a.valor, 0) as double precision) * coalesce(a.desconto, 0) / 100"
            " + coalesce(a.valor_frete, 0)");
        frete = QStringLiteral("coalesce(a.valor_frete, 0)");
        desconto = QStringLiteral("cast(") + totalProd
            + QStringLiteral(" as double precision) * coalesce(a.desconto, 0) / 100");
        // The minimum over the colour rows must be 'B', so a single row with a value sorting
        // before it keeps the order open. With no colour rows the minimum is null, the comparison
        // fails and the result is 'N'.
        faturado = QStringLiteral(
            "case when (select min(cp.baixado) from cores_pedido cp where cp.numero = a.numero)"
            " = 'B' then 'S' else 'N' end");
    }
    // User types other than 1 take the COD_VEND branch too. The chosen condition is placed in the
    // customer join below; as that is an inner join, it restricts the orders just as a WHERE
    // condition would.
    QString filtro;
    if (tipoUsuario == 1 && edicao != u'F')
        filtro = QStringLiteral("a.guia = ") + SqlInteiro(usuarioLogin);
    else
        filtro = QStringLiteral("a.cod_vend = ") + SqlInteiro(atendenteLogin);

    // The final "order by 4" refers to numero_desc by position: orders 120 and 121 sort as -121,
    // -120, putting the newest first. Inserting a column before it would change the sort. The left
    // join on items keeps orders without items, with quantity and count 0.
    return QStringLiteral("select a.numero as id_pedido, a.numero, a.data, -a.numero as numero_desc,"
                          " coalesce(sum(b.quant_ped), 0) as quant, count(b.cod_prod) as qtd_itens,")
        + totalProd + QStringLiteral(" as total_prod, ") + valor + QStringLiteral(" as valor, ") + frete
        + QStringLiteral(" as valor_frete, ") + desconto + QStringLiteral(" as vlr_desconto, ") + faturado
        + QStringLiteral(
            " as faturado, c.codigo as cod_cliente, c.nome, a.status, s.descricao as status_pedido"
            " from pedido a"
            " left join itens_pedido b on b.numero = a.numero"
            " inner join clientes c on c.codigo = a.cod_cli and ")
        + filtro
        + QStringLiteral(" left join pedido_status s on s.codigo = a.status"
                         " where a.data between ")
        + DataLiteral(ini) + QStringLiteral(" and ") + DataLiteral(fim) + QStringLiteral(" group by ") + grupo
        + QStringLiteral(" order by 4");
}

QString SqlItensPedidoOnline(QChar edicao, int numero)
{
    // In edition 'N' an item sold in two colours, 2 and 3 units at 10.00, gives two rows with
    // totals 20.00 and 30.00. The colour joins are inner, so an item without colour rows yields
    // none.
    const QString n = SqlInteiro(numero);
    // Products without a classification keep their rows (the classification only names the photo
    // folder). In edition 'N' each colour row carries its own quantity and total.
    if (edicao == u'N')
        return QStringLiteral(
                   "select ip.cod_prod, pr.nome, co.nome as cor, ip.tamanho, pr.unidade,"
                   " cast(cp.quant as double precision) as quant_ped, cast(ip.preco as double precision) as "
                   "preco,"
                   " cast(cp.quant * ip.preco as double precision) as total, cl.descricao as "
                   "nm_classificacao,"
                   " pr.md5_foto,"
                   " (select first 1 f.url_foto_cor from app_pega_caminho_foto_cor_tam(ip.cod_prod, co.nome,"
                   " ip.tamanho) f) as url_foto_cor,"
                   " (select first 1 f.cor_html from app_pega_caminho_foto_cor_tam(ip.cod_prod, co.nome,"
                   " ip.tamanho) f) as cor_html"
                   " from itens_pedido ip"
                   " inner join pedido p on p.numero = ip.numero"
                   " inner join produtos pr on pr.codigo = ip.cod_prod"
                   " left join class_prod cl on cl.codigo = pr.classificacao"
                   " inner join cores_pedido cp on cp.numero = ip.numero and cp.cod_prod = ip.cod_prod"
                   " and cp.tamanho = ip.tamanho"
                   " inner join cores co on co.numero = cp.cod_cor"
                   " where ip.numero = ")
            + n + QStringLiteral(" order by ip.cod_prod, ip.autoinc_tam, co.nome");
    // Editions without colours return one row per item and fill the colour and size columns with a
    // space, so LeItensPedidoOnline finds the same aliases in both forms.
    return QStringLiteral(
               "select ip.cod_prod, pr.nome, ' ' as cor, ' ' as tamanho, pr.unidade,"
               " cast(ip.quant_ped as double precision) as quant_ped,"
               " cast(ip.preco as double precision) as preco,"
               " cast(ip.quant_ped * ip.preco as double precision) as total,"
               " cl.descricao as nm_classificacao, pr.md5_foto, ' ' as url_foto_cor, ' ' as cor_html"
               " from itens_pedido ip"
               " inner join pedido p on p.numero = ip.numero"
               " inner join produtos pr on pr.codigo = ip.cod_prod"
               " left join class_prod cl on cl.codigo = pr.classificacao"
               " where ip.numero = ")
        + n + QStringLiteral(" order by ip.cod_prod, ip.autoinc_tam");
}

// The column names read here must match the aliases in SqlPedidosOnline; renaming one means
// changing both.
QVector<PedidoOnline> LePedidosOnline(const TabelaResultado& t)
{
    QVector<PedidoOnline> r;
    for (int i = 0; i < t.linhas.size(); ++i) {
        PedidoOnline p;
        p.numero = t.valor(i, QStringLiteral("numero")).toInt();
        p.data = LeData(t.valor(i, QStringLiteral("data")));
        p.quant = Numero(t, i, "quant");
        p.qtd_itens = t.valor(i, QStringLiteral("qtd_itens")).toInt();
        // Rounded here because some editions compute the value and the discount in floating point.
        p.valor = uUtil::RoundTo(Numero(t, i, "valor"), 2);
        p.valor_frete = Numero(t, i, "valor_frete");
        p.vlr_desconto = uUtil::RoundTo(Numero(t, i, "vlr_desconto"), 2);
        p.nome = Texto(t, i, "nome").trimmed();
        const QVariant cod = t.valor(i, QStringLiteral("cod_cliente"));
        QString codigo = QString::number(cod.toLongLong());
        // Code 123 becomes "00000123", while codes of nine or more digits skip the padding and
        // stay whole.
        if (codigo.size() < 9)
            codigo = uUtil::ZerosEsquerda(codigo, 8);
        // The cut applies to the joined text: an eight-digit code and the separator take 11
        // characters, leaving 49 for the name. The uncut name stays in p.nome.
        p.cliente = (p.numero > 0 ? codigo + QStringLiteral(" - ") + p.nome : p.nome).left(60);
        const QString f = Texto(t, i, "faturado").trimmed();
        // Anything but exactly 'S', including a null, leaves the order open.
        p.faturado = f == QLatin1String("S") ? u'S' : u'N';
        p.status_pedido = Texto(t, i, "status_pedido").trimmed();
        // A null status becomes 0, which Editavel treats as not editable.
        p.status = t.valor(i, QStringLiteral("status")).toInt();
        r.append(p);
    }
    return r;
}

QVector<ItemPedidoOnline> LeItensPedidoOnline(const TabelaResultado& t)
{
    QVector<ItemPedidoOnline> r;
    for (int i = 0; i < t.linhas.size(); ++i) {
        ItemPedidoOnline it;
        it.cod_prod = Texto(t, i, "cod_prod").trimmed();
        it.nome = Texto(t, i, "nome").trimmed();
        it.cor = Texto(t, i, "cor");
        it.tamanho = Texto(t, i, "tamanho");
        // Blank, null or padded values all become one space, the form the struct uses for "none".
        // The later trim skips that value, since trimming it would leave an empty string.
        if (it.cor.trimmed().isEmpty())
            it.cor = QStringLiteral(" ");
        if (it.tamanho.trimmed().isEmpty())
            it.tamanho = QStringLiteral(" ");
        it.cor = it.cor == QLatin1String(" ") ? it.cor : it.cor.trimmed();
        it.tamanho = it.tamanho == QLatin1String(" ") ? it.tamanho : it.tamanho.trimmed();
        it.unidade = Texto(t, i, "unidade").trimmed();
        it.quant_ped = Numero(t, i, "quant_ped");
        it.preco = Numero(t, i, "preco");
        it.total = Numero(t, i, "total");
        it.nm_classificacao = Texto(t, i, "nm_classificacao").trimmed();
        it.md5_foto = Texto(t, i, "md5_foto").trimmed();
        it.url_foto_cor = Texto(t, i, "url_foto_cor").trimmed();
        it.cor_html = Texto(t, i, "cor_html").trimmed();
        r.append(it);
    }
    return r;
}

// Success is judged by the message alone, so an empty reply without a message returns true with an
// empty list. On failure *pedidos keeps its earlier contents, and on success *falha is left
// untouched.
bool GetPedidos_online(
    TDMConta& dm, const QDate& ini, const QDate& fim, QVector<PedidoOnline>* pedidos, FalhaOnline* falha)
{
    const SessionState& e = dm.estado;
    TabelaResultado t;
    QString msg;
    dm.OpenFB(&t, &msg,
        SqlPedidosOnline(dm.BASE_DADOS, e.tipo_usuario, e.AtendenteLogin, e.UsuarioLogin, ini, fim),
        kTimeoutConsultaOnlineMs);
    if (!msg.isEmpty()) {
        *falha = Falha(msg);
        return false;
    }
    *pedidos = LePedidosOnline(t);
    return true;
}

// Follows the same contract as GetPedidos_online: *itens is replaced only when the query succeeds.
bool GetItensPedido_online(TDMConta& dm, int numero, QVector<ItemPedidoOnline>* itens, FalhaOnline* falha)
{
    TabelaResultado t;
    QString msg;
    dm.OpenFB(&t, &msg, SqlItensPedidoOnline(dm.BASE_DADOS, numero), kTimeoutConsultaOnlineMs);
    if (!msg.isEmpty()) {
        *falha = Falha(msg);
        return false;
    }
    *itens = LeItensPedidoOnline(t);
    return true;
}

// Works in two steps, fetching a token and then writing it to the order. *token is set only after
// the write succeeds, so a caller never receives a token the order was not updated with. The
// gateway's own text is dropped in favour of the fixed message.
bool GeraTokenPedido(TDMConta& dm, int numero, QString* token, QString* erro)
{
    const QString desatualizado = QStringLiteral("Sistema da central desatualizado.");
    TabelaResultado t;
    QString msg;
    const bool leu = dm.OpenFB(&t, &msg,
        QStringLiteral(
            "select b.cnpj,a.token from gera_token(50) a inner join agente b on (b.num_empr<>-999)"),
        kTimeoutConsultaOnlineMs);
    // A failed read leaves the token empty, so the check below covers a failure, a message and a
    // blank token together.
    const QString tk = leu ? t.valor(0, QStringLiteral("token")).toString().trimmed() : QString();
    if (!msg.isEmpty() || tk.isEmpty()) {
        *erro = desatualizado;
        return false;
    }
    msg.clear();
    // Both the return value and the message must report success. 'TODAY' is resolved by the
    // Firebird server, so the stored date follows the server's clock, not the device's.
    if (!dm.ExecFB(&msg,
            QStringLiteral("update pedido set token = ") + SqlTexto(tk)
                + QStringLiteral(", DATA_TOKEN = 'TODAY' where numero = ") + SqlInteiro(numero),
            kTimeoutTokenMs)
        || !msg.isEmpty()) {
        *erro = desatualizado;
        return false;
    }
    *token = tk;
    return true;
}

QString EnderecoFotoItem(const QString& urlFotos, const ItemPedidoOnline& it)
{
    // These conditions also apply to items with their own colour photo: without a checksum or a
    // classification, even a given colour path is ignored.
    if (urlFotos.trimmed().isEmpty() || it.md5_foto.trimmed().isEmpty()
        || it.nm_classificacao.trimmed().isEmpty())
        return {};
    const QString cor = it.url_foto_cor.trimmed();
    if (!cor.isEmpty())
        return urlFotos + cor;
    return EnderecoFoto::principal(urlFotos, it.nm_classificacao, it.cod_prod);
}

QString UrlEditorPedido(
    const QString& hostWeb, int numero, const QString& token, const QString& empresa, const QString& filial)
{
    QUrlQuery q;
    // Values are encoded before QUrlQuery receives them because it leaves a literal '+' as it is,
    // and the web server would read that as a space. Encoded first, it travels as %2B.
    auto valor = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    // Order 45 is sent as "000045"; being digits only, it needs no encoding.
    q.addQueryItem(QStringLiteral("id"), uUtil::ZerosEsquerda(QString::number(numero), 6));
    q.addQueryItem(QStringLiteral("token"), valor(token));
    q.addQueryItem(QStringLiteral("e"), valor(empresa.trimmed()));
    q.addQueryItem(QStringLiteral("f"), valor(filial.trimmed()));
    return QStringLiteral("https://") + hostWeb.trimmed()
        + QStringLiteral("/gerencial/pedido_venda/edit.php?") + q.toString(QUrl::FullyEncoded);
}

} // namespace vendas
