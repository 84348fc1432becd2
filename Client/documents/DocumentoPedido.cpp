/*
 * Builds the order document from the local database, posts it to the PDF service and handles the
 * PDF files. MontaDocumentoPedido reads the order with its customer, then the descriptions, the
 * items and the group sums, and only then fills the JSON object, so a failed read yields no
 * document. PedePdf sends those bytes to the address made by UrlServicoPdf and accepts the answer
 * only after checking connection, status and content in that order. GravaPdfPedidos stores a PDF
 * under the path given by ArquivoPdfPedidos, and CopiaArquivo copies one file over another.
 * Failures come back as a result plus a message to show, in Portuguese.
 */
#include "documents/DocumentoPedido.h"

#include "app/uDMConta.h"
#include "common/Decimal.h"
#include "common/FalhaHttp.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QVariantMap>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vendas {

namespace {

using Json = nlohmann::ordered_json;

// A NULL column and an empty text both come out empty, so callers need only isEmpty() to detect a
// missing value.
QString Texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

std::string U8(const QString& s)
{
    return s.toStdString();
}

// A DATE column as "dd/mm/yyyy"; what is not a date goes as stored.
QString Data(const QVariant& v)
{
    const QString t = Texto(v);
    // Only the first ten characters are parsed, which drops a stored time: "2024-03-05 14:20:00"
    // is read as 5 March 2024.
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? FormataData(d) : t;
}

// Reads a column as a decimal with `casas` places. NULL, or a number Decimal::de cannot represent,
// counts as zero, so one odd value does not stop the whole document.
Decimal Exato(const QVariant& v, int casas)
{
    if (v.isNull())
        return Decimal::unidades(0, casas);
    return Decimal::de(v.toDouble(), casas).value_or(Decimal::unidades(0, casas));
}

// A bare JSON number with the document's text form.
Json Numero(double v)
{
    // Parsing the text, instead of storing the double, makes 10 come out as 10 and not 10.0. It
    // relies on NumeroDocumento never returning "nan" or "inf", which parse() would reject with an
    // exception.
    return Json::parse(NumeroDocumento(v).toStdString());
}

QString Frete(const QVariant& codigo)
{
    switch (codigo.toInt()) {
    case 0:
        return QStringLiteral("0-Emitente");
    case 1:
        return QStringLiteral("1-Destinatario");
    case 2:
        return QStringLiteral("2-Terceiro");
    case 9:
        return QStringLiteral("9-Sem Frete");
    // An unlisted code gives an empty text, and the "frete" key is still sent.
    default:
        return {};
    }
}

// The comparison is exact and case-sensitive; another value, or none, gives an empty text. The
// asterisks are part of what is sent.
QString OpcaoPreco(const QString& opcao)
{
    if (opcao == QLatin1String("V"))
        return QStringLiteral("Opção de preço: *VAREJO*");
    if (opcao == QLatin1String("A"))
        return QStringLiteral("Opção de preço: *ATACADO*");
    if (opcao == QLatin1String("T"))
        return QStringLiteral("Opção de preço: *TABELA DE PRECO*");
    return {};
}

// Copies the current row into a map so that it outlives the query. Keys are lower-cased, so
// lookups must use lower case, and two columns with the same name would overwrite each other; the
// order query therefore renames the customer's numero to numero_cli.
QVariantMap Linha(const Query& q)
{
    QVariantMap m;
    for (int i = 0; i < q.columnCount(); ++i)
        m.insert(q.columnName(i).toLower(), q.value(i));
    return m;
}

} // namespace

QString TrocaAspas(const QString& texto)
{
    QString s = texto;
    return s.replace(u'"', u' ');
}

QString NumeroDocumento(double valor)
{
    // Infinity and NaN have no JSON form, so they become "0".
    if (!std::isfinite(valor))
        return QStringLiteral("0");
    // Fifteen digits hide the binary noise of a double: 0.1 + 0.2 is written as 0.3, where 17
    // digits would show 0.30000000000000004.
    return QString::number(valor, 'g', 15);
}

QString NomeSistema(QChar edicao)
{
    switch (edicao.unicode()) {
    case 'S':
        return QStringLiteral("Talvora Store");
    case 'F':
        return QStringLiteral("Talvora Fábrica");
    // Any edition letter other than 'S' and 'F' takes this name.
    default:
        return QStringLiteral("Talvora Gestão");
    }
}

// `json` must not be null, while `erro` may be. `*json` is assigned only at the end, so a failed
// read leaves the caller's bytes as they were.
bool MontaDocumentoPedido(TDMConta& dm, int pedidoId, QByteArray* json, QString* erro)
{
    Db& db = dm.db;
    // Always returns false, so that a failing step can store its message and leave in one
    // statement.
    auto falha = [erro](const QString& e) {
        if (erro)
            *erro = e;
        return false;
    };

    // The order with its customer (by local id while it may still be a customer registered here)
    // and, when the order's seller is this device's seller, the device's settings row.
    QVariantMap p;
    {
        // The customer join is an inner one: an order whose customer is missing gives no row. The
        // settings join is a left one, so another seller's order is still found, with the cfg
        // columns NULL.
        Query q(db,
            QStringLiteral(
                "select c.nome, p.cod_cli, c.cnpj_cpf, c.insc_rg, c.endereco, c.numero as numero_cli, "
                "c.compl,"
                " c.bairro, c.cidade, c.uf, c.cep, c.email, c.telefone, c.celular, p.cod_prazo, "
                "p.forma_pagto,"
                " p.frete, p.guia, p.opcao_preco, p.data_entr, cfg.vendedor_id, cfg.vendedor_nome,"
                " cfg.imprime_obs_ped, p.data_alt_reg, p.numero, p.pedido_id, p.obs_ped, p.valor, p.desconto,"
                " p.valor_frete"
                " from pedidos p join clientes c on (case when p.numero is null and p.status = 'I'"
                " then c.cliente_id else c.codigo end) = p.cod_cli"
                " left join configuracoes cfg on cfg.vendedor_id = p.cod_vend"
                " where p.pedido_id = :id"));
        q.bind(QStringLiteral(":id"), pedidoId);
        // next() is false both for no row and for a failed query; only the error text tells them
        // apart.
        if (!q.next())
            return falha(q.error().isEmpty()
                    ? QStringLiteral("Pedido %1 não encontrado, ou sem cliente.").arg(pedidoId)
                    : q.error());
        p = Linha(q);
    }
    // Looks up one description by its code, bound as :c. A NULL value becomes an empty text and is
    // no failure; when primeiroValor returns false, the query's error goes to `e`.
    auto umTexto = [&db](const QString& sql, const QVariant& chave, QString* out, QString* e) {
        Query q(db, sql);
        q.bind(QStringLiteral(":c"), chave);
        QVariant v;
        if (!q.primeiroValor(&v)) {
            *e = q.error();
            return false;
        }
        *out = Texto(v);
        return true;
    };
    QString prazo, forma, representante, obsPadrao, e;
    // The lookups stop at the first failure, so `e` still holds that one's message when it is
    // reported.
    if (!umTexto(QStringLiteral("select descricao from prazo where codigo = :c"),
            p.value(QStringLiteral("cod_prazo")), &prazo, &e)
        || !umTexto(QStringLiteral("select descricao from forma_pagto where codigo = :c"),
            p.value(QStringLiteral("forma_pagto")), &forma, &e)
        || !umTexto(QStringLiteral("select nome from guias where codigo = :c"),
            p.value(QStringLiteral("guia")), &representante, &e))
        return falha(e);
    // `lido` separates a failed read from an empty observation, which is a valid setting.
    bool lido = false;
    obsPadrao = Texto(db.scalar(QStringLiteral("select OBS_PED_VEND from configuracoes limit 1"), &lido, &e));
    if (!lido)
        return falha(e);

    const QString guia = Texto(p.value(QStringLiteral("guia")));
    // A non-NULL vendedor_nome stands for "the settings row matched the order's seller". It
    // decides whether "vendedor" is filled and, together with imprime_obs_ped, whether item
    // observations are sent.
    const bool vendedorDoAparelho = !p.value(QStringLiteral("vendedor_nome")).isNull();
    const bool obsItens
        = vendedorDoAparelho && Texto(p.value(QStringLiteral("imprime_obs_ped"))) == QLatin1String("S");

    // Items: one per colour row, or one for an item without colours.
    Json itens = Json::array();
    Decimal totalPedido = Decimal::unidades(0, kCasasPreco);
    {
        // The colour join repeats an item for each of its colours, and coalesce takes the colour's
        // quantity, or the item's own when it has no colours. The size detail is a subselect with
        // limit 1 because a join could multiply the item, and with it the total, if several
        // tamanho_prod rows matched.
        Query q(db,
            QStringLiteral(
                "select pi.cod_prod, pr.nome, pr.unidade, pi.tamanho,"
                " (select tp.detalhe from tamanho_prod tp where tp.cod_prod = pi.cod_prod and tp.tamanho = "
                "pi.tamanho"
                " limit 1) as detalhe, pc.cod_cor, co.nome as nome_cor, coalesce(pc.quant, pi.quant_ped) as "
                "quant,"
                " pi.preco, pi.obs"
                " from pedidos_itens pi"
                " left join pedidos_cores pc on pc.pedido_id = pi.pedido_id and pc.cod_prod = pi.cod_prod"
                " and pc.tamanho = pi.tamanho"
                " left join cores co on co.numero = pc.cod_cor"
                " left join produtos pr on pr.codigo = pi.cod_prod"
                " where pi.pedido_id = :id order by pi.cod_prod, pi.autoinc_tam, co.nome"));
        q.bind(QStringLiteral(":id"), pedidoId);
        struct LinhaItem {
            QVariantMap m;
            Decimal total;
        };
        // Rows are collected before any JSON is made because each item carries the total of all
        // items, known only after the last row. Two lines of 10 and 7.5 both get total_prod_tot
        // 17.5.
        QVector<LinhaItem> linhas;
        while (q.next()) {
            QVariantMap m = Linha(q);
            // Price times quantity in decimal arithmetic, kept to the price's places: 2.5 x 4
            // gives 10. A product without a value counts as zero, and a sum without a value leaves
            // the running total unchanged.
            const Decimal total = Decimal::produto(Exato(m.value(QStringLiteral("preco")), kCasasPreco),
                Exato(m.value(QStringLiteral("quant")), kCasasQuantidade), kCasasPreco)
                                      .value_or(Decimal::unidades(0, kCasasPreco));
            totalPedido = Decimal::soma(totalPedido, total).value_or(totalPedido);
            linhas.append({ m, total });
        }
        // A query error also ends the loop above; without this check a partly read item list would
        // be sent as complete.
        if (!q.error().isEmpty())
            return falha(q.error());
        for (const auto& [m, total] : linhas) {
            const QString detalhe = uUtil::Trim(Texto(m.value(QStringLiteral("detalhe"))));
            Json i;
            i["cod_prod"] = U8(Texto(m.value(QStringLiteral("cod_prod"))));
            i["nome_produto"] = U8(TrocaAspas(Texto(m.value(QStringLiteral("nome")))));
            i["prod_unidade"] = U8(Texto(m.value(QStringLiteral("unidade"))));
            // Trimming serves only the test: a detail made of blanks falls back to the size code,
            // while a real detail is sent as stored.
            i["tamanho"] = U8(detalhe.isEmpty() ? Texto(m.value(QStringLiteral("tamanho")))
                                                : Texto(m.value(QStringLiteral("detalhe"))));
            i["cod_cor"] = U8(Texto(m.value(QStringLiteral("cod_cor"))));
            i["nome_cor"] = U8(TrocaAspas(Texto(m.value(QStringLiteral("nome_cor")))));
            i["quant_ped"] = Numero(Exato(m.value(QStringLiteral("quant")), kCasasQuantidade).real());
            i["preco"] = Numero(Exato(m.value(QStringLiteral("preco")), kCasasPreco).real());
            i["total_prod"] = Numero(total.real());
            i["total_prod_tot"] = Numero(totalPedido.real());
            i["obs"] = U8(obsItens ? TrocaAspas(Texto(m.value(QStringLiteral("obs")))) : QString());
            itens.push_back(std::move(i));
        }
    }

    // Quantities summed by product group and unit; items without a group are left out.
    Json grupos = Json::array();
    {
        // The edition decides how a product points to its group: 'F' compares vgrupo with the code
        // directly, the others compare grupo with the code cast to an integer.
        const QString ligacao = dm.BASE_DADOS == u'F'
            ? QStringLiteral("pr.vgrupo = g.codigo")
            : QStringLiteral("pr.grupo = cast(g.codigo as integer)");
        // The sum uses pedidos_itens alone, without the colour join, so an item with three colours
        // is counted once. Grouping by unit as well keeps, say, 5 KG and 3 UN of one group in
        // separate entries.
        Query q(db,
            QStringLiteral("select g.codigo, g.descricao, pr.unidade, sum(pi.quant_ped) as quant"
                           " from pedidos_itens pi left join produtos pr on pr.codigo = pi.cod_prod"
                           " left join grupo_prod g on ")
                + ligacao
                + QStringLiteral(
                    " where pi.pedido_id = :id and g.descricao is not null"
                    " group by g.codigo, g.descricao, pr.unidade order by g.codigo, pr.unidade"));
        q.bind(QStringLiteral(":id"), pedidoId);
        while (q.next()) {
            Json g;
            g["cod_grupo"] = U8(Texto(q.value(0)));
            g["nome_grupo"] = U8(TrocaAspas(Texto(q.value(1))));
            g["unidade_grupo"] = U8(Texto(q.value(2)));
            g["quant_ped"] = Numero(Exato(q.value(3), kCasasQuantidade).real());
            grupos.push_back(std::move(g));
        }
        if (!q.error().isEmpty())
            return falha(q.error());
    }

    const double valor = Exato(p.value(QStringLiteral("valor")), kCasasPreco).real();
    // The stored discount is a percentage: 10 on an order of 250 gives a valorDesconto of 25. Both
    // figures are sent.
    const double desconto = p.value(QStringLiteral("desconto")).toDouble();
    // The same discount value as the order page and the receipt show.
    const double valorDesconto = uUtil::RoundHalfEven(valor * desconto / 100.0, 2);
    const QString numero = Texto(p.value(QStringLiteral("numero")));

    // The object keeps insertion order, so the order of these assignments is the order of keys in
    // the document.
    Json d;
    d["nome_cliente"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("nome")))));
    d["cod_cli"] = U8(Texto(p.value(QStringLiteral("cod_cli"))));
    d["sistema"] = U8(NomeSistema(dm.BASE_DADOS));
    d["cpf"] = U8(Texto(p.value(QStringLiteral("cnpj_cpf"))));
    d["rg"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("insc_rg")))));
    d["endereco"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("endereco")))));
    d["numero"] = U8(Texto(p.value(QStringLiteral("numero_cli"))));
    d["complemento"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("compl")))));
    d["bairro"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("bairro")))));
    d["cidade"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("cidade")))));
    d["uf"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("uf")))));
    d["cep"] = U8(Texto(p.value(QStringLiteral("cep"))));
    d["email"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("email")))));
    d["telefone"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("telefone")))));
    d["celular"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("celular")))));
    d["prazo"] = U8(TrocaAspas(prazo));
    d["forma_pagto"] = U8(TrocaAspas(forma));
    d["frete"] = U8(Frete(p.value(QStringLiteral("frete"))));
    // Without a guide code the field stays empty; otherwise a lone "-" would be sent.
    d["representante"]
        = U8(guia.isEmpty() ? QString() : TrocaAspas(uUtil::ZerosEsquerda(guia, 6) + u'-' + representante));
    d["opcao_preco"] = U8(OpcaoPreco(Texto(p.value(QStringLiteral("opcao_preco")))));
    d["data_entr"] = U8(Data(p.value(QStringLiteral("data_entr"))));
    d["vendedor"]
        = U8(vendedorDoAparelho ? uUtil::ZerosEsquerda(Texto(p.value(QStringLiteral("vendedor_id"))), 6)
                    + u'-' + Texto(p.value(QStringLiteral("vendedor_nome")))
                                : QString());
    d["data"] = U8(Data(p.value(QStringLiteral("data_alt_reg"))));
    // An order without a number is shown as "A enviar"; numero_ped carries the local id in either
    // case.
    d["pedido"] = U8(numero.isEmpty() ? QStringLiteral("A enviar") : uUtil::ZerosEsquerda(numero, 6));
    d["numero_ped"] = U8(Texto(p.value(QStringLiteral("pedido_id"))));
    d["obs_pedido"] = U8(TrocaAspas(Texto(p.value(QStringLiteral("obs_ped")))));
    d["obs_padrao"] = U8(TrocaAspas(obsPadrao));
    // The amounts at this level are sent as JSON strings, unlike those inside the items and
    // groups, which are bare numbers.
    d["valor_frete"] = U8(NumeroDocumento(Exato(p.value(QStringLiteral("valor_frete")), 2).real()));
    d["valor_desconto"] = U8(NumeroDocumento(valorDesconto));
    d["desconto"] = U8(NumeroDocumento(desconto));
    // The arrays are moved, not copied, so itens and grupos must not be read after this.
    d["pedido_itens"] = std::move(itens);
    d["grupos_itens"] = std::move(grupos);
    try {
        // Invalid UTF-8 cannot come from a QString; the handler only keeps dump() from throwing.
        *json = QByteArray::fromStdString(d.dump(-1, ' ', false, Json::error_handler_t::replace));
    } catch (const std::exception& ex) {
        return falha(QString::fromUtf8(ex.what()));
    }
    return true;
}

// `host` is only trimmed, so it must come without a scheme. Encoding the values keeps a '&' in a
// password from ending the parameter: "a&b" becomes "a%26b".
QString UrlServicoPdf(const QString& host, const QString& usuario, const QString& senha)
{
    return QStringLiteral("https://") + host.trimmed()
        + QStringLiteral("/gerencial/gera_pdf_pedido/recebe_json.php/login/?usuario=")
        + QString::fromLatin1(QUrl::toPercentEncoding(usuario)) + QStringLiteral("&pass=")
        + QString::fromLatin1(QUrl::toPercentEncoding(senha));
}

RespostaPdf PedePdf(const QString& url, const QByteArray& json, const QString& arquivoCA)
{
    RespostaPdf r;
    HttpOpcoes o;
    o.cabecalhos = { { "Accept", "application/pdf, *.*" } };
    o.timeoutConexaoMs = kTimeoutConexaoPdfMs;
    o.timeoutRespostaMs = kTimeoutRespostaPdfMs;
    o.arquivoCA = arquivoCA;
    QString endereco = url;
    // Only blanks are replaced. Encoding the whole address again would turn the "%26" of an
    // already encoded value into "%2526".
    endereco.replace(u' ', QStringLiteral("%20"));
    const HttpResposta h = HttpCliente::post(endereco, json, "application/json", o);
    // The service's user and password are settings of the installation, not the user's.
    const ServicoHttp servico { QStringLiteral("o serviço de PDF"),
        QStringLiteral("Verifique as configurações do serviço de PDF com o suporte."), {} };
    // Without an answer there is no status to judge, so this test comes first. Each early return
    // leaves `ok` false and `pdf` empty.
    if (!h.respondeu()) {
        r.mensagem = QStringLiteral("Verifique Internet!\r\n") + DescreveFalhaHttp(h, servico);
        return r;
    }
    if (h.status != 200 && h.status != 201) {
        r.mensagem = QString::number(h.status) + QStringLiteral(" - ") + DescreveFalhaHttp(h, servico);
        return r;
    }
    // A service can answer 200 with an error text, so the body must begin with the PDF signature
    // at its very first byte. Otherwise up to 200 bytes of it go into the message, after passing
    // through oculta_url.
    if (!h.corpo.startsWith("%PDF-")) {
        r.mensagem = QStringLiteral("O serviço de PDF não devolveu um documento PDF.\r\n")
            + uUtil::oculta_url(QString::fromUtf8(h.corpo.left(200)).trimmed());
        return r;
    }
    r.ok = true;
    r.pdf = h.corpo;
    return r;
}

QString ArquivoPdfPedidos()
{
    // The working folder is looked up at each call, so changing it between writing and reading
    // would point to another file.
    return QDir::current().filePath(QStringLiteral("pedidos.pdf"));
}

bool GravaPdfPedidos(const QByteArray& pdf, QString* erro)
{
    QSaveFile f(ArquivoPdfPedidos());
    // The tests run in order, so commit() is reached only after every byte was accepted. Until
    // then the data sits in a temporary file, and an earlier pedidos.pdf stays in place if a step
    // fails.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.commit()) {
        if (erro)
            *erro
                = QStringLiteral("Não foi possível gravar %1: %2").arg(ArquivoPdfPedidos(), f.errorString());
        return false;
    }
    return true;
}

QString NomeSugeridoPdf(int pedidoId)
{
    // Pads to at least six digits and never cuts: 123 gives "Pedido_000123", 1234567 gives
    // "Pedido_1234567". No extension is added.
    return QStringLiteral("Pedido_") + QStringLiteral("%1").arg(pedidoId, 6, 10, QLatin1Char('0'));
}

bool CopiaArquivo(const QString& origem, const QString& destino, QString* erro)
{
    QFile in(origem);
    QSaveFile out(destino);
    // The source is opened first, so a missing source leaves the destination alone. in.isOpen()
    // later tells which of the two files failed and whose error to show.
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível copiar o PDF para %1: %2")
                        .arg(destino, in.isOpen() ? out.errorString() : in.errorString());
        return false;
    }
    // The whole file is held in memory, and `destino` is replaced only when commit() succeeds.
    const QByteArray dados = in.readAll();
    if (out.write(dados) != dados.size() || !out.commit()) {
        if (erro)
            *erro
                = QStringLiteral("Não foi possível copiar o PDF para %1: %2").arg(destino, out.errorString());
        return false;
    }
    return true;
}

} // namespace vendas
