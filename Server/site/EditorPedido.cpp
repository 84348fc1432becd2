// The web order editor's page, as far as the demo needs it: the app opens
// /gerencial/pedido_venda/edit.php?id=NNNNNN&token=…&e=<company>&f=<branch> after writing a
// one-time token on the back-office order. This page reads the order from that company's sample
// back office (opened embedded, as the middleware opens it), checks the token against
// pedido.token and its day against DATA_TOKEN, and shows the order read-only; a wrong or old token
// gets a refusal page. Nothing from the address reaches the SQL text except the order number,
// read as a whole number; the token is compared here, not in SQL.

#include "FbConexao.h"
#include "Servicos.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <mutex>
#include <openssl/crypto.h>

namespace vendas::site {

namespace {

// Turns the characters with a meaning in HTML into entities, so a name such as "A & B <X>" shows
// as text. Whatever goes into a page as data passes through here.
QString Html(const QString& t)
{
    return t.toHtmlEscaped();
}

// The title is plain text and is escaped here, in both places it appears. corpo goes in untouched
// as markup, so the caller must already have passed each value inside it through Html.
void Pagina(httplib::Response& res, int status, const QString& titulo, const QString& corpo)
{
    res.status = status;
    const QString html = QStringLiteral("<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
                                        "<meta name=\"viewport\" content=\"width=device-width\"><title>")
        + Html(titulo) + QStringLiteral("</title></head><body><h1>") + Html(titulo) + QStringLiteral("</h1>")
        + corpo + QStringLiteral("</body></html>\n");
    res.set_content(html.toStdString(), "text/html; charset=utf-8");
}

// Takes plain text, unlike the corpo of Pagina, and escapes it. It only fills the response, so the
// handler has to return right after calling it.
void Recusa(httplib::Response& res, int status, const QString& motivo)
{
    Pagina(res, status, QStringLiteral("Acesso recusado"),
        QStringLiteral("<p>") + Html(motivo) + QStringLiteral("</p>"));
}

// Same length and same bytes, compared in constant time.
bool MesmoToken(const QByteArray& a, const QByteArray& b)
{
    // Two empty tokens would count as equal, so the empty test keeps an order without a token from
    // matching. The sizes must agree before CRYPTO_memcmp runs, because it reads a.size() bytes
    // from both sides.
    return !a.isEmpty() && a.size() == b.size()
        && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// The trim drops blank padding around a column's text, which would otherwise make the token
// comparison fail on length.
QString Celula(const TabelaResultado& t, int linha, const char* coluna)
{
    return t.valor(linha, QString::fromLatin1(coluna)).toString().trimmed();
}

} // namespace

// Reads the company list once and then installs the route. On false, erro is filled and no route
// exists; a later change to the file has no effect on a handler already registered.
bool RegistraEditorPedido(httplib::Server& srv, const QString& empresasJson, QString* erro)
{
    QFile f(empresasJson);
    if (!f.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("não foi possível ler %1").arg(empresasJson);
        return false;
    }
    // Malformed JSON, or a document that is not an object, gives an empty object here, and so ends
    // in the "não lista empresas" error below.
    const QJsonObject raiz = QJsonDocument::fromJson(f.readAll()).object();
    // The handler keeps a share of this map, which therefore outlives this function. Requests may
    // run on several threads at once; they need no lock because the map is only read once the loop
    // below has filled it.
    auto bases = std::make_shared<QMap<int, QString>>();
    // Walks the members' values and ignores their names. An entry lacking "empresa" or "arquivo"
    // is skipped, and a repeated company number replaces the earlier file.
    for (const QJsonValue& v : raiz) {
        const QJsonObject e = v.toObject();
        if (e.contains(QStringLiteral("empresa")) && e.contains(QStringLiteral("arquivo")))
            bases->insert(
                e.value(QStringLiteral("empresa")).toInt(), e.value(QStringLiteral("arquivo")).toString());
    }
    if (bases->isEmpty()) {
        *erro = QStringLiteral("%1 não lista empresas").arg(empresasJson);
        return false;
    }

    // The checks run from cheap to costly: parameters, company, connection, token, and last the
    // items. Each refusal returns, so no item is read before the token is accepted.
    srv.Get("/gerencial/pedido_venda/edit.php", [bases](const httplib::Request& req, httplib::Response& res) {
        bool okId = false, okEmpresa = false;
        // A missing parameter comes as empty text, which fails to convert and leaves okId false.
        // Leading zeros are fine: "000123" gives 123.
        const qint64 numero = QString::fromStdString(req.get_param_value("id")).toLongLong(&okId);
        const int empresa = QString::fromStdString(req.get_param_value("e")).toInt(&okEmpresa);
        const QByteArray token = QByteArray::fromStdString(req.get_param_value("token"));
        // 2147483647 is the largest signed 32-bit integer. Parsing into 64 bits lets 2147483648 be
        // read properly and then refused here, before it reaches the query.
        if (!okId || numero <= 0 || numero > 2147483647 || !okEmpresa || token.isEmpty()) {
            Recusa(res, 400, QStringLiteral("Endereço de edição incompleto."));
            return;
        }
        // The number in the address only picks an entry of the map; the database path itself
        // always comes from the company file.
        if (!bases->contains(empresa)) {
            Recusa(res, 404, QStringLiteral("Empresa não encontrada."));
            return;
        }
        fb::Destino d;
        d.embutido = true;
        d.arquivo = bases->value(empresa);
        d.usuario = QStringLiteral("SYSDBA");
        QString e;
        auto con = fb::Conexao::Abre(d, &e);
        if (!con) {
            Recusa(res, 503, QStringLiteral("Retaguarda indisponível."));
            return;
        }
        // Rebuilt from the checked integer, so it holds digits only; both queries below append it
        // to their text.
        const QString n = QString::number(numero);
        fb::Resultado cab;
        // The database compares the day by its own clock, and a null data_token gives do_dia 0.
        // The inner join leaves out an order whose customer is missing, while the left join keeps
        // one whose status has no description.
        if (!con->Executa(
                QStringLiteral("select a.numero, a.data, a.token,"
                               " iif(a.data_token = current_date, 1, 0) as do_dia, c.nome,"
                               " s.descricao as situacao, a.status"
                               " from pedido a inner join clientes c on c.codigo = a.cod_cli"
                               " left join pedido_status s on s.codigo = a.status where a.numero = ")
                    + n,
                &cab, &e)) {
            Recusa(res, 503, QStringLiteral("Retaguarda indisponível."));
            return;
        }
        const TabelaResultado& t = cab.tabela;
        // A missing order, a wrong token and a token of another day get the same answer.
        if (t.linhas.isEmpty() || !MesmoToken(Celula(t, 0, "token").toUtf8(), token)
            || t.valor(0, QStringLiteral("do_dia")).toInt() != 1) {
            Recusa(res, 403,
                QStringLiteral("O link de edição é inválido ou expirou. Gere um novo link pelo aplicativo."));
            return;
        }
        fb::Resultado itens;
        // Items whose product is not registered drop out through the inner join. autoinc_tam keeps
        // the sizes of a product in a fixed order.
        if (!con->Executa(QStringLiteral("select i.cod_prod, p.nome, i.tamanho, i.quant_ped, i.preco"
                                         " from itens_pedido i inner join produtos p on p.codigo = i.cod_prod"
                                         " where i.numero = ")
                    + n + QStringLiteral(" order by i.cod_prod, i.autoinc_tam"),
                &itens, &e)) {
            Recusa(res, 503, QStringLiteral("Retaguarda indisponível."));
            return;
        }
        // Order 1234 shows as 001234; a number longer than six digits is shown whole.
        QString corpo = QStringLiteral("<p>Somente leitura.</p><dl><dt>Pedido</dt><dd id=\"numero\">")
            + Html(Celula(t, 0, "numero").rightJustified(6, QLatin1Char('0')))
            + QStringLiteral("</dd><dt>Data</dt><dd>") + Html(Celula(t, 0, "data"))
            + QStringLiteral("</dd><dt>Cliente</dt><dd id=\"cliente\">") + Html(Celula(t, 0, "nome"))
            + QStringLiteral("</dd><dt>Status</dt><dd>") + Html(Celula(t, 0, "situacao"))
            + QStringLiteral("</dd></dl><table><tr><th>Código</th><th>Produto</th><th>Tamanho</th>"
                             "<th>Quantidade</th><th>Preço</th></tr>");
        for (int i = 0; i < itens.tabela.linhas.size(); ++i) {
            corpo += QStringLiteral("<tr>");
            // These names must stay in the order of the table headings above.
            for (const char* c : { "cod_prod", "nome", "tamanho", "quant_ped", "preco" })
                corpo += QStringLiteral("<td>") + Html(Celula(itens.tabela, i, c)) + QStringLiteral("</td>");
            corpo += QStringLiteral("</tr>");
        }
        corpo += QStringLiteral("</table>");
        // Keeps the page out of caches, so that opening the link again goes through the token and
        // date checks.
        res.set_header("Cache-Control", "no-store");
        Pagina(res, 200, QStringLiteral("Pedido ") + Html(Celula(t, 0, "numero")), corpo);
    });
    return true;
}

} // namespace vendas::site
