/*
 * Turns one saved order into the receipt text. MONTA_IMPRESSAO reads the order row first, because
 * its columns hold the keys for the customer, payment term and representative, then reads the
 * placeholder settings and the items. Only then does it lay out the rows in a list, querying the
 * colours of each item as it goes, and join them at the end. A lookup that finds no row leaves an
 * empty record whose fields print blank, while a database error ends the whole receipt.
 */
#include "documents/Recibo.h"

#include "common/Clock.h"
#include "common/Decimal.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <QRegularExpression>
#include <QStringList>

namespace vendas {

namespace {

using uUtil::AlinhaDireita;
using uUtil::AlinhaEsquerda;
using uUtil::Centraliza;
using uUtil::ZerosEsquerda;

// Plain text of a column: empty for NULL.
QString Texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A DATE column ("yyyy-mm-dd", possibly followed by a time) as "dd/mm/yyyy"; a value that is not
// a date is printed as stored.
QString Data(const QVariant& v)
{
    // Only the first ten characters are parsed, so "2024-03-05 10:20:00" prints as 05/03/2024; the
    // stored text is the fallback when they do not form a date.
    const QString t = Texto(v);
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? FormataData(d) : t;
}

// A rule as wide as the receipt, used to part its sections.
QString Linha(QChar c)
{
    return QString(kLarguraRecibo, c);
}

// Word printed after the freight code. A code outside these four gives an empty name, so code 5
// prints as "5-".
QString NomeFrete(int codigo)
{
    switch (codigo) {
    case 0:
        return QStringLiteral("Emitente");
    case 1:
        return QStringLiteral("Destinatario");
    case 2:
        return QStringLiteral("Terceiro");
    case 9:
        return QStringLiteral("Sem Frete");
    default:
        return {};
    }
}

// An empty result tells the caller to leave the whole row out, not to print a blank one.
QString OpcaoPreco(const QString& opcao)
{
    if (opcao == QLatin1String("V"))
        return QStringLiteral("OPCAO DE PREÇO: *VAREJO*");
    if (opcao == QLatin1String("A"))
        return QStringLiteral("OPCAO DE PREÇO: *ATACADO*");
    if (opcao == QLatin1String("T"))
        return QStringLiteral("OPCAO DE PREÇO: *TABELA DE PRECO*");
    return {};
}

// An empty type counts as an order, the same as "P". The second argument matters only for the
// other types, where "S" marks the quotation as received.
QString Titulo(const QString& tipo, const QString& recebimento)
{
    if (tipo.isEmpty() || tipo == QLatin1String("P"))
        return QStringLiteral("PEDIDO DE VENDA");
    if (recebimento == QLatin1String("S"))
        return QStringLiteral("ORCAMENTO DE VENDA - RECEBIDO");
    return QStringLiteral("ORCAMENTO DE VENDA");
}

// The exact decimal a stored number stands for; 0 for NULL or a value out of range.
Decimal Exato(const QVariant& v, int casas)
{
    // Zero is built with the same number of decimals as a real value would have, so callers can go
    // on calculating without treating NULL apart.
    if (v.isNull())
        return Decimal::unidades(0, casas);
    return Decimal::de(v.toDouble(), casas).value_or(Decimal::unidades(0, casas));
}

// Reads the first row of `q` into a record of named values; false only on a database error.
bool PrimeiraLinha(Query& q, QVariantMap* linha, QString* erro)
{
    // A statement that could not be prepared is reported before any attempt to step through it.
    if (!q.prepared()) {
        *erro = q.error();
        return false;
    }
    linha->clear();
    if (q.next()) {
        // Names are stored in lower case because the callers look them up in lower case, however
        // the database spells them.
        for (int i = 0; i < q.columnCount(); ++i)
            linha->insert(q.columnName(i).toLower(), q.value(i));
        return true;
    }
    // next() returns false both at the end of the rows and on an error; only the error text tells
    // the two apart.
    if (!q.error().isEmpty()) {
        *erro = q.error();
        return false;
    }
    // No row found is a success with an empty record: looking up a name that is not there gives a
    // null value, which Texto prints as nothing.
    return true;
}

// One product row of the order. The members are filled by position, so their order must match the
// initialiser in the item loop. Quantity and price stay as raw values so that a NULL quantity can
// be printed blank and not as zero.
struct Item {
    QString codProd, nome, tamanho, obs;
    QVariant quantPed, preco;
};

// One colour of an item. codCor is the key that joins to cores.numero and is compared with the
// placeholder colour; codForn is the colour table's own COD_COR, and that is the one printed.
struct Cor {
    QVariant codCor, quant;
    QString codForn, nome;
};

} // namespace

// Each read goes through a local error text, and `erro` may be null. `texto` may not be null, and
// it is written only after every read has succeeded, so a failed call leaves the caller's text as
// it was.
bool MONTA_IMPRESSAO(Db& db, int ID_PEDIDO, QString* texto, QString* erro)
{
    QString e;
    auto falha = [&](const QString& msg) {
        if (erro)
            *erro = msg;
        return false;
    };

    QVariantMap ped;
    {
        // This read has to come first: cod_cli, cod_prazo and guia from this row select the
        // records read below.
        Query q(db,
            QStringLiteral("select numero, pedido_id, tipo, recebimento, data, data_entr, cod_cli, status,"
                           " cod_prazo, guia, frete, opcao_preco, valor, desconto, valor_frete, obs_ped"
                           " from pedidos where pedido_id = :id"));
        q.bind(QStringLiteral(":id"), ID_PEDIDO);
        if (!PrimeiraLinha(q, &ped, &e))
            return falha(e);
    }
    const QString numero = Texto(ped.value(QStringLiteral("numero")));
    const QString status = Texto(ped.value(QStringLiteral("status")));

    // A order not sent yet may name a customer registered on this device (by its local id).
    QVariantMap cli;
    {
        // Both conditions must hold. An order that has a number, or whose status is not "I", is
        // looked up by the customer's codigo.
        const bool porIdLocal = numero.isEmpty() && status == QLatin1String("I");
        Query q(db,
            QStringLiteral("select codigo, nome, endereco, numero, compl, bairro, cep, cidade, uf, email,"
                           " cnpj_cpf, insc_rg, telefone from clientes where ")
                + (porIdLocal ? QStringLiteral("cliente_id") : QStringLiteral("codigo"))
                + QStringLiteral(" = :c"));
        q.bind(QStringLiteral(":c"), ped.value(QStringLiteral("cod_cli")));
        if (!PrimeiraLinha(q, &cli, &e))
            return falha(e);
    }

    QVariantMap prazo;
    {
        Query q(db, QStringLiteral("select descricao from prazo where codigo = :c"));
        // A missing payment term becomes 0 here, so the search is for code 0 and not a comparison
        // with NULL.
        q.bind(QStringLiteral(":c"), ped.value(QStringLiteral("cod_prazo")).toInt());
        if (!PrimeiraLinha(q, &prazo, &e))
            return falha(e);
    }

    const QString guia = Texto(ped.value(QStringLiteral("guia")));
    QVariantMap representante;
    // Without a representative code there is nothing to look up, and the REPRESENT row is left out
    // further down.
    if (!guia.isEmpty()) {
        Query q(db, QStringLiteral("select nome from guias where codigo = :c"));
        q.bind(QStringLiteral(":c"), ped.value(QStringLiteral("guia")));
        if (!PrimeiraLinha(q, &representante, &e))
            return falha(e);
    }

    QVariantMap cfg;
    {
        Query q(db, QStringLiteral("select tam_antigos, cor_antigos from configuracoes limit 1"));
        if (!PrimeiraLinha(q, &cfg, &e))
            return falha(e);
    }
    const QVariant tamAntigos = cfg.value(QStringLiteral("tam_antigos"));
    const QVariant corAntigos = cfg.value(QStringLiteral("cor_antigos"));

    QVector<Item> itens;
    {
        // This is an inner join: an item whose product is not in produtos gets no row and does not
        // count in QTD.ITENS or QTD.PED, whereas VLR.PED comes from the order row. The sort keeps
        // the sizes of one product together.
        Query q(db,
            QStringLiteral("select pi.cod_prod, pi.tamanho, pi.quant_ped, pi.preco, pi.obs, p.nome"
                           " from pedidos_itens pi join produtos p on p.codigo = pi.cod_prod"
                           " where pi.pedido_id = :id order by pi.cod_prod, pi.tamanho"));
        q.bind(QStringLiteral(":id"), ID_PEDIDO);
        // The column numbers are out of sequence because Item lists the name and the note before
        // quantity and price; changing the select list means changing these indexes too.
        while (q.next())
            itens.append({ Texto(q.value(0)), Texto(q.value(5)), Texto(q.value(1)), Texto(q.value(4)),
                q.value(2), q.value(3) });
        // The loop also stops on a read error. Without this check a list cut short would be
        // printed as if it were complete.
        if (!q.error().isEmpty())
            return falha(q.error());
    }

    QStringList l;
    l << Centraliza(QStringLiteral("** DOCUMENTO SEM VALOR FISCAL **"), kLarguraRecibo);
    l << QStringLiteral(" ");
    l << Centraliza(
        Titulo(Texto(ped.value(QStringLiteral("tipo"))), Texto(ped.value(QStringLiteral("recebimento")))),
        51);
    l << Linha(u'-');
    // Both forms of the number fill eight columns, so NUM.PED.DISP starts at the same place: "A
    // ENVIAR" has eight characters, and number 1234 becomes "001234" plus two spaces.
    l << QStringLiteral("PEDIDO NRO..: ")
            + (numero.isEmpty() ? QStringLiteral("A ENVIAR")
                                : ZerosEsquerda(numero, 6) + QStringLiteral("  "))
            + QStringLiteral("           NUM.PED.DISP: ")
            + ZerosEsquerda(Texto(ped.value(QStringLiteral("pedido_id"))), 6);
    l << QStringLiteral("DATA/EMISSAO: ") + Data(ped.value(QStringLiteral("data")))
            + QStringLiteral("         DATA/ENTREGA: ") + Data(ped.value(QStringLiteral("data_entr")));
    // The clock is read once so that the printed date and time belong to the same moment, even
    // around midnight.
    const QDateTime agora = Clock::now();
    l << QStringLiteral("DATA/IMPRESS: ") + FormataData(agora.date())
            + QStringLiteral("         HORA/IMPRESS: ") + agora.time().toString(QStringLiteral("hh:mm"));

    const QString codCli = Texto(cli.value(QStringLiteral("codigo")));
    l << QStringLiteral("CLIENTE: ");
    // The label takes 12 columns and the value 45, which fills the 57 of the receipt. The dash
    // appears only when there is a customer code.
    l << QStringLiteral("  CODIGO  : ")
            + AlinhaEsquerda(
                (codCli.isEmpty() ? QString() : codCli + u'-') + Texto(cli.value(QStringLiteral("nome"))),
                45);
    l << QStringLiteral("  ENDERECO: ")
            + AlinhaEsquerda(uUtil::MontaEndereco(cli.value(QStringLiteral("endereco")),
                                 cli.value(QStringLiteral("numero")), cli.value(QStringLiteral("compl"))),
                45);
    // Where two fields share a row, their widths add up to the same 45 columns: 24 + 21 here and
    // for the city, 18 + 27 for the tax number.
    l << QStringLiteral("  BAIRRO  : ") + AlinhaEsquerda(Texto(cli.value(QStringLiteral("bairro"))), 24)
            + AlinhaDireita(QStringLiteral(" CEP: ") + Texto(cli.value(QStringLiteral("cep"))), 21);
    l << QStringLiteral("  CIDADE  : ") + AlinhaEsquerda(Texto(cli.value(QStringLiteral("cidade"))), 24)
            + AlinhaDireita(QStringLiteral(" UF: ") + Texto(cli.value(QStringLiteral("uf"))), 21);
    l << QStringLiteral("  EMAIL   : ") + AlinhaEsquerda(Texto(cli.value(QStringLiteral("email"))), 45);
    l << QStringLiteral("  CNPJ/CPF: ") + AlinhaEsquerda(Texto(cli.value(QStringLiteral("cnpj_cpf"))), 18)
            + AlinhaDireita(QStringLiteral(" IE/RG: ") + Texto(cli.value(QStringLiteral("insc_rg"))), 27);
    l << QStringLiteral("  TELEFONE: ") + AlinhaEsquerda(Texto(cli.value(QStringLiteral("telefone"))), 30);

    const QVariant frete = ped.value(QStringLiteral("frete"));
    // The widths add up to the full row: label 14, payment term 23, freight 20. A longer freight
    // name has to fit in those 20 together with its label and code.
    l << QStringLiteral("FORMA.PAGTO : ")
            + AlinhaEsquerda(Texto(prazo.value(QStringLiteral("descricao"))), 23)
            + AlinhaDireita(QStringLiteral(" FRETE: ") + Texto(frete) + u'-' + NomeFrete(frete.toInt()), 20);
    if (!guia.isEmpty())
        l << QStringLiteral("REPRESENT...: ")
                + AlinhaEsquerda(
                    ZerosEsquerda(guia, 6) + u'-' + Texto(representante.value(QStringLiteral("nome"))), 43);
    l << QString(kLarguraRecibo, u' ');
    const QString opcao = OpcaoPreco(Texto(ped.value(QStringLiteral("opcao_preco"))));
    if (!opcao.isEmpty())
        l << opcao;
    l << Linha(u'-');
    l << QStringLiteral("PRODUTO") + QString(50, u' ');
    l << QStringLiteral(" TAM                   QT.PED       UNITARIO        TOTAL");
    l << Linha(u'-');

    Decimal somaQuant = Decimal::unidades(0, kCasasQuantidade);
    for (const Item& it : itens) {
        const QString produto = it.codProd + u'-' + it.nome;
        l << AlinhaEsquerda(produto, kLarguraRecibo);
        // A long product name goes on in one further row: 70 characters print as 57 and then 13.
        // There is no third row.
        if (produto.size() > kLarguraRecibo)
            l << AlinhaEsquerda(produto.mid(kLarguraRecibo), kLarguraRecibo);

        // Line total: price x quantity with exactly three decimals, grouped by thousands.
        const Decimal preco = Exato(it.preco, kCasasPreco);
        const Decimal quant = Exato(it.quantPed, kCasasQuantidade);
        // A price of 2.50 and a quantity of 3 give 7.500. The result can be absent, and the total
        // column is then left blank.
        const std::optional<Decimal> total = Decimal::produto(preco, quant, 3);
        // The columns are 2 + 11 + 1 + 15 + 1 + 14 + 1 + 12 = 57 wide and must stay in step with
        // the heading row above the loop.
        l << QStringLiteral("  ") + AlinhaEsquerda(it.tamanho, 11) + u' '
                + AlinhaDireita(it.quantPed.isNull() ? QString() : NumeroPadrao(quant.real()), 15) + u' '
                + AlinhaDireita(FormataNumero(preco.real(), Padrao::PrecoRecibo), 14) + u' '
                + AlinhaDireita(total ? uUtil::FormataMilhar(total->texto()) : QString(), 12);
        // If the sum has no result, the total so far is kept and this item's quantity is left out
        // of it.
        somaQuant = Decimal::soma(somaQuant, quant).value_or(somaQuant);

        // A note is cut into pieces of 45 characters, which with the 12 of the label fill the row.
        // 100 characters without blanks at the cuts give rows of 45, 45 and 10. The loop ends
        // because each turn drops 45 characters, and a shorter rest leaves nothing.
        if (!uUtil::Trim(it.obs).isEmpty()) {
            l << QStringLiteral("Observação: ") + it.obs.left(45);
            QString resto = uUtil::Trim(it.obs.mid(45));
            while (!resto.isEmpty()) {
                l << QStringLiteral("Observação: ") + resto.left(45);
                resto = uUtil::Trim(resto.mid(45));
            }
        }

        QVector<Cor> cores;
        // Colours belong to one product in one size, so all three keys are needed; without the
        // size, each size would list the colours of the others.
        Query q(db,
            QStringLiteral("select pc.cod_cor, pc.quant, c.COD_COR, c.nome from pedidos_cores pc"
                           " join cores c on c.numero = pc.cod_cor where pc.pedido_id = :id"
                           " and pc.cod_prod = :prod and pc.tamanho = :tam order by pc.cod_cor"));
        q.bind(QStringLiteral(":id"), ID_PEDIDO);
        q.bind(QStringLiteral(":prod"), it.codProd);
        q.bind(QStringLiteral(":tam"), it.tamanho);
        while (q.next())
            cores.append({ q.value(0), q.value(1), Texto(q.value(2)), Texto(q.value(3)) });
        if (!q.error().isEmpty())
            return falha(q.error());
        // Products sold without colour and size carry the placeholder colour and size: no colour
        // lines for them. A placeholder that is not configured matches nothing.
        const bool tamanhoReal = tamAntigos.isNull() || it.tamanho != Texto(tamAntigos);
        // One real colour is enough to print the whole list, placeholder included. With
        // placeholder colour 1 and colours 1 and 7 in a real size, 7 sets the flag and both rows
        // appear. In the placeholder size no row appears, whatever the colours.
        bool algumaCorReal = false;
        for (const Cor& c : cores)
            algumaCorReal = algumaCorReal
                || ((corAntigos.isNull() || c.codCor.toLongLong() != corAntigos.toLongLong()) && tamanhoReal);
        if (algumaCorReal) {
            for (int i = 0; i < cores.size(); ++i) {
                const Cor& c = cores.at(i);
                // The label and the blanks that replace it on later rows are both seven wide,
                // which keeps the colours in one column.
                l << (i == 0 ? QStringLiteral("  Cor: ") : QString(7, u' '))
                        + AlinhaEsquerda(c.codForn + u'-' + c.nome, 7) + u' '
                        + AlinhaDireita(
                            FormataNumero(Exato(c.quant, kCasasQuantidade).real(), Padrao::Quantidade), 10);
            }
        }
    }

    // Totals. The discount value follows the order page: percentage / 100 x products total, to the
    // cent with ties to even; the grand total is then summed exactly.
    const Decimal valor = Exato(ped.value(QStringLiteral("valor")), kCasasPreco);
    const double desconto = ped.value(QStringLiteral("desconto")).toDouble();
    // For products of 12.50 and a discount of 1 percent, the product is 0.125, a tie that goes to
    // the even cent: 0.12.
    const Decimal valorDesconto = Exato(uUtil::RoundHalfEven(valor.real() * desconto / 100.0, 2), 2);
    const Decimal valorFrete = Exato(ped.value(QStringLiteral("valor_frete")), 2);
    // Subtraction is done by adding the negated amount. With freight of 5.00 the example above
    // goes on as 12.50 - 0.12 + 5.00 = 17.38.
    const Decimal semDesconto = Decimal::unidades(-valorDesconto.unidades(), 2);
    const std::optional<Decimal> parcial = Decimal::soma(valor, semDesconto);
    // If either sum has no result, the grand total stays empty and prints blank.
    const std::optional<Decimal> geral = parcial ? Decimal::soma(*parcial, valorFrete) : std::nullopt;

    l << Linha(u'-');
    // QTD.ITENS counts the item rows, QTD.PED adds up their quantities, and VLR.PED is the value
    // stored with the order, not a sum of the totals printed above.
    l << QStringLiteral("QTD.ITENS: ") + AlinhaEsquerda(QString::number(itens.size()), 3)
            + QStringLiteral("    QTD.PED:")
            + AlinhaDireita(FormataNumero(somaQuant.real(), Padrao::Quantidade), 7)
            + QStringLiteral("   VLR.PED: ")
            + AlinhaDireita(FormataNumero(valor.real(), Padrao::Dinheiro), 12);
    l << QStringLiteral("               DESC.:") + AlinhaDireita(FormataNumero(desconto, Padrao::Dinheiro), 7)
            + QStringLiteral("%  VLR.DESCONTO: ")
            + AlinhaDireita(FormataNumero(valorDesconto.real(), Padrao::Dinheiro), 12);
    l << QStringLiteral("                                  VLR.FRETE: ")
            + AlinhaDireita(FormataNumero(valorFrete.real(), Padrao::Dinheiro), 12);
    l << QStringLiteral("                                         ----------------");
    l << QStringLiteral("                                  TOT.GERAL: ")
            + AlinhaDireita(geral ? FormataNumero(geral->real(), Padrao::Dinheiro) : QString(), 12);
    l << QStringLiteral(" ");

    // CR LF stands first in the pattern so that it counts as one break and not two.
    QStringList obs
        = Texto(ped.value(QStringLiteral("obs_ped"))).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!obs.isEmpty() && obs.last().isEmpty())
        obs.removeLast(); // a final line break opens no further line
    // An empty note splits into a single empty piece, which was removed just above; the label is
    // then printed alone.
    if (obs.isEmpty())
        l << QStringLiteral("Obs.: ");
    // Only the first row carries the label; the others are indented by its six columns, which
    // leaves 51 for the text.
    for (int i = 0; i < obs.size(); ++i)
        l << (i == 0 ? QStringLiteral("Obs.: ") : QString(6, u' ')) + AlinhaEsquerda(obs.at(i), 51);

    *texto = l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return true;
}

} // namespace vendas
