// The vendor's PDF service: reads the order document (JSON) the app posts and answers with a PDF
// of the order, drawn with Qt's PDF writer: header, customer, conditions, the items with colour
// and size, the totals by product group, discount, freight and the observations.

#include "Servicos.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QUrlQuery>
#include <mutex>

namespace vendas::site {

namespace {

// Brazilian format with two decimals: 1234.5 becomes "1.234,50".
QString Dinheiro(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

// Formats with three decimals, then strips what is not needed: 2.5 goes from "2,500" to "2,5", and
// 12 from "12,000" to "12". The loop stops once the comma is gone, so the zeros of a whole number
// survive: 1000 gives "1.000".
QString Quant(double v)
{
    QString s = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 3);
    while (s.contains(u',') && (s.endsWith(u'0') || s.endsWith(u',')))
        s.chop(1);
    return s;
}

// Amounts may come as JSON numbers or as text. Text is read with a decimal point, as in "12.50"; a
// missing member or text that is not a number gives 0.
double Num(const QJsonValue& v)
{
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

// Writes lines top to bottom on A4 pages, opening a new page when the current one is full.
class Pagina {
public:
    // Opens the painter on the writer, so page size, margins and resolution must be set before
    // this, and the writer must outlive the object. A writer takes one active painter at a time.
    explicit Pagina(QPdfWriter& w)
        : w_(w)
        , p_(&w)
    {
        // The viewport is the area inside the margins, in device units. At 300 per inch, with 12
        // mm margins, an A4 page is about 2197 wide and 3224 high.
        largura_ = p_.viewport().width();
        altura_ = p_.viewport().height();
    }
    QPainter& p() { return p_; }
    int largura() const { return largura_; }

    // The font stays in force, across page breaks too, until the next call. Set it before writing,
    // since the height of each line is taken from it.
    void fonte(int pontos, bool negrito = false)
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(pontos);
        f.setBold(negrito);
        p_.setFont(f);
    }
    // Measured against the writer, not the screen, so the height is in the same units as y_.
    int alturaLinha() const { return QFontMetrics(p_.font(), &w_).height(); }
    // Call it with the full height of a block before drawing the block. On a page 3224 high, with
    // y_ at 3200, a line of 40 would end at 3240, so it starts a new page at the top.
    void garante(int altura)
    {
        if (y_ + altura > altura_) {
            w_.newPage();
            y_ = 0;
        }
    }
    // One line of text cells: each at its x (fraction of the width), cut to its room.
    void linha(const QList<QPair<double, QString>>& celulas, bool direitaNumeros = false)
    {
        const int h = alturaLinha();
        garante(h);
        for (int i = 0; i < celulas.size(); ++i) {
            const int x = int(celulas[i].first * largura_);
            // A cell's room ends where the next cell starts, and the last one runs to the right
            // edge; the cells must therefore come in rising x order.
            const int fim = i + 1 < celulas.size() ? int(celulas[i + 1].first * largura_) : largura_;
            // The 20 units taken off leave a gap between neighbouring columns, about 1.7 mm at 300
            // per inch.
            const QRect r(x, y_, fim - x - 20, h);
            // With the eight item columns this picks indexes 5, 6 and 7: quantity, price and
            // total.
            const bool direita = direitaNumeros && i >= celulas.size() - 3;
            // Text too long for its room is cut with an ellipsis instead of running into the next
            // cell.
            p_.drawText(r, (direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                QFontMetrics(p_.font(), &w_).elidedText(celulas[i].second, Qt::ElideRight, r.width()));
        }
        y_ += h;
    }
    void texto(const QString& t) { linha({ { 0.0, t } }); }
    // A paragraph wrapped to the page width.
    void paragrafo(const QString& t)
    {
        // Measures only. The huge height lets the text wrap to as many lines as it needs, so the
        // result gives the real height to reserve.
        const QRect caixa = p_.boundingRect(QRect(0, 0, largura_, 1 << 20), Qt::TextWordWrap, t);
        garante(caixa.height());
        p_.drawText(QRect(0, y_, largura_, caixa.height()), Qt::TextWordWrap, t);
        y_ += caixa.height();
    }
    // Each unit is half a line of the current font. There is no page check here because the next
    // block drawn makes its own.
    void espaco(int n = 1) { y_ += n * alturaLinha() / 2; }
    void traco()
    {
        // The rule is drawn 10 units down and y_ advances 30, which leaves 20 below it.
        garante(20);
        p_.drawLine(0, y_ + 10, largura_, y_ + 10);
        y_ += 30;
    }

private:
    QPdfWriter& w_;
    QPainter p_;
    int largura_ = 0;
    int altura_ = 0;
    // Top of the next block on the current page, in device units. Whatever draws must advance it,
    // or the next block prints over the last.
    int y_ = 0;
};

// Builds the whole file in memory. Missing members do not stop it: text comes out empty and
// amounts as 0.
QByteArray RenderizaPdf(const QJsonObject& d)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter w(&buffer);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // Sets the scale for all the fixed distances in Pagina, so changing it changes the gaps on
    // paper. It must come before Pagina takes its measurements.
    w.setResolution(300);
    w.setTitle(QStringLiteral("Pedido %1").arg(d.value(QStringLiteral("pedido")).toString()));
    w.setCreator(QStringLiteral("Talvora - serviço de PDF"));
    {
        // Lives in a block of its own because destroying it ends the painter, which completes the
        // PDF. That has to happen before the buffer is closed and its bytes returned.
        Pagina pg(w);
        // Reads text members only: a member sent as a JSON number gives an empty string here, so
        // amounts go through Num instead.
        auto s = [&d](const char* chave) { return d.value(QLatin1String(chave)).toString(); };

        pg.fonte(16, true);
        pg.texto(QStringLiteral("PEDIDO %1").arg(s("pedido")));
        pg.fonte(9);
        pg.linha({ { 0.0, QStringLiteral("Nº no aparelho: %1").arg(s("numero_ped")) },
            { 0.35, QStringLiteral("Data: %1").arg(s("data")) },
            { 0.65, QStringLiteral("Entrega: %1").arg(s("data_entr")) } });
        pg.texto(s("sistema"));
        pg.traco();

        pg.fonte(11, true);
        pg.texto(QStringLiteral("Cliente"));
        pg.fonte(9);
        pg.texto(QStringLiteral("%1 - %2").arg(s("cod_cli"), s("nome_cliente")));
        pg.linha({ { 0.0, QStringLiteral("CNPJ/CPF: %1").arg(s("cpf")) },
            { 0.5, QStringLiteral("IE/RG: %1").arg(s("rg")) } });
        QString endereco = s("endereco");
        // A house number of "0" counts as none. With number 120 and complement LOJA 3 the address
        // reads "RUA X, 120 LOJA 3".
        if (!s("numero").isEmpty() && s("numero") != QLatin1String("0"))
            endereco += QStringLiteral(", ") + s("numero");
        if (!s("complemento").trimmed().isEmpty())
            endereco += u' ' + s("complemento");
        pg.texto(QStringLiteral("Endereço: %1").arg(endereco));
        pg.texto(QStringLiteral("%1 - %2/%3 - CEP %4").arg(s("bairro"), s("cidade"), s("uf"), s("cep")));
        pg.linha({ { 0.0, QStringLiteral("E-mail: %1").arg(s("email")) },
            { 0.5, QStringLiteral("Fone: %1  Celular: %2").arg(s("telefone"), s("celular")) } });
        pg.espaco();
        pg.linha({ { 0.0, QStringLiteral("Prazo: %1").arg(s("prazo")) },
            { 0.5, QStringLiteral("Forma de pagamento: %1").arg(s("forma_pagto")) } });
        pg.linha({ { 0.0, QStringLiteral("Frete: %1").arg(s("frete")) },
            { 0.5, QStringLiteral("Representante: %1").arg(s("representante")) } });
        pg.linha({ { 0.0, QStringLiteral("Vendedor: %1").arg(s("vendedor")) }, { 0.5, s("opcao_preco") } });
        pg.traco();

        pg.fonte(8, true);
        // Left edge of each column as a fraction of the page width. The headings and the cells of
        // each item are indexed by this list, so the three must keep the same length and order.
        const QList<double> col { 0.0, 0.11, 0.45, 0.51, 0.59, 0.73, 0.82, 0.91 };
        auto cab = QStringList { QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Un."),
            QStringLiteral("Tam."), QStringLiteral("Cor"), QStringLiteral("Quant."), QStringLiteral("Preço"),
            QStringLiteral("Total") };
        QList<QPair<double, QString>> linha;
        for (int i = 0; i < col.size(); ++i)
            linha.append({ col[i], cab[i] });
        // Uses the same right alignment as the item lines, so the last three headings stand over
        // their figures.
        pg.linha(linha, true);
        pg.fonte(8);
        double totalProdutos = 0;
        for (const QJsonValue& v : d.value(QStringLiteral("pedido_itens")).toArray()) {
            const QJsonObject i = v.toObject();
            // Reads "12-AZUL" when the item has a colour code, and stays empty without one, even
            // if a name was sent.
            const QString cor = i.value(QStringLiteral("cod_cor")).toString().isEmpty()
                ? QString()
                : i.value(QStringLiteral("cod_cor")).toString() + u'-'
                    + i.value(QStringLiteral("nome_cor")).toString();
            const QStringList c { i.value(QStringLiteral("cod_prod")).toString(),
                i.value(QStringLiteral("nome_produto")).toString(),
                i.value(QStringLiteral("prod_unidade")).toString(),
                i.value(QStringLiteral("tamanho")).toString(), cor,
                Quant(Num(i.value(QStringLiteral("quant_ped")))),
                Dinheiro(Num(i.value(QStringLiteral("preco")))),
                Dinheiro(Num(i.value(QStringLiteral("total_prod")))) };
            linha.clear();
            for (int k = 0; k < col.size(); ++k)
                linha.append({ col[k], c[k] });
            pg.linha(linha, true);
            const QString obs = i.value(QStringLiteral("obs")).toString().trimmed();
            // Starts at 0.11, under the product name, on a line of its own.
            if (!obs.isEmpty())
                pg.linha({ { 0.11, QStringLiteral("Obs.: ") + obs } });
            // Assigned, not added: the value from the last item is the one printed and used in the
            // order total. If the items carry 100 and then 150, the total is 150; with no items it
            // stays 0.
            totalProdutos = Num(i.value(QStringLiteral("total_prod_tot")));
        }
        pg.traco();

        const QJsonArray grupos = d.value(QStringLiteral("grupos_itens")).toArray();
        // Without groups the heading is left out as well.
        if (!grupos.isEmpty()) {
            pg.fonte(9, true);
            pg.texto(QStringLiteral("Totais por grupo"));
            pg.fonte(9);
            for (const QJsonValue& v : grupos) {
                const QJsonObject g = v.toObject();
                pg.linha({ { 0.0,
                               g.value(QStringLiteral("cod_grupo")).toString() + QStringLiteral(" - ")
                                   + g.value(QStringLiteral("nome_grupo")).toString() },
                    { 0.6, g.value(QStringLiteral("unidade_grupo")).toString() },
                    { 0.75, Quant(Num(g.value(QStringLiteral("quant_ped")))) } });
            }
            pg.espaco();
        }
        // The discount used in the sum is this amount. The percentage in "desconto" is only
        // printed, and is not recalculated or compared with it.
        const double desconto = Num(d.value(QStringLiteral("valor_desconto")));
        const double frete = Num(d.value(QStringLiteral("valor_frete")));
        pg.fonte(9);
        pg.linha({ { 0.55, QStringLiteral("Total dos produtos:") },
            { 0.8, QStringLiteral("R$ ") + Dinheiro(totalProdutos) } });
        pg.linha(
            { { 0.55,
                  QStringLiteral("Desconto (%1%):").arg(Dinheiro(Num(d.value(QStringLiteral("desconto"))))) },
                { 0.8, QStringLiteral("R$ ") + Dinheiro(desconto) } });
        pg.linha({ { 0.55, QStringLiteral("Frete:") }, { 0.8, QStringLiteral("R$ ") + Dinheiro(frete) } });
        pg.fonte(10, true);
        // For products of 500, a discount of 50 and freight of 20 this prints R$ 470,00.
        pg.linha({ { 0.55, QStringLiteral("Total do pedido:") },
            { 0.8, QStringLiteral("R$ ") + Dinheiro(totalProdutos - desconto + frete) } });
        pg.fonte(9);
        pg.espaco();
        // The trim only decides whether there is something to print; the text itself goes out as
        // received. Observations are wrapped, where other lines would be cut.
        if (!s("obs_pedido").trimmed().isEmpty())
            pg.paragrafo(QStringLiteral("Observação: ") + s("obs_pedido"));
        if (!s("obs_padrao").trimmed().isEmpty())
            pg.paragrafo(s("obs_padrao"));
    }
    buffer.close();
    return pdf;
}

} // namespace

void RegistraPdf(httplib::Server& srv, const QString& usuario, const QString& senha)
{
    // Being static, it is one lock for all requests, which the server may run on several threads.
    static std::mutex desenho; // one PDF drawn at a time
    srv.Post("/gerencial/gera_pdf_pedido/recebe_json.php/login/",
        [usuario, senha](const httplib::Request& req, httplib::Response& res) {
            // With no user configured, every request is refused. Without that test, a request
            // leaving out "usuario" would match the empty setting, because a missing parameter
            // reads as empty text.
            if (usuario.isEmpty() || QString::fromStdString(req.get_param_value("usuario")) != usuario
                || QString::fromStdString(req.get_param_value("pass")) != senha) {
                res.status = 401;
                res.set_content(
                    "Usuário ou senha do serviço de PDF inválidos.\n", "text/plain; charset=utf-8");
                return;
            }
            QJsonParseError erro;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &erro);
            // A JSON array parses without error too, hence the separate test for an object.
            if (erro.error != QJsonParseError::NoError || !doc.isObject()) {
                res.status = 400;
                res.set_content(QStringLiteral("Documento JSON inválido: %1 (posição %2).\n")
                                    .arg(erro.errorString())
                                    .arg(erro.offset)
                                    .toStdString(),
                    "text/plain; charset=utf-8");
                return;
            }
            QByteArray pdf;
            {
                // Held only while drawing: parsing before it and copying the result after it can
                // run side by side with other requests.
                std::lock_guard<std::mutex> trava(desenho);
                pdf = RenderizaPdf(doc.object());
            }
            res.status = 201;
            res.set_content(pdf.toStdString(), "application/pdf");
        });
}

} // namespace vendas::site
