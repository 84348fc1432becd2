/*
 * Turns the working order (conta and conta_itens) into a saved one (pedidos, pedidos_itens,
 * pedidos_cores), cancels it, and supplies the questions and texts for those steps. Saving goes
 * through Grava, which SetPedido and EfetuaPedido call with different options. The usual path is
 * ConfirmaPedido, then RespostaCompartilhar if the user was asked about sharing, then
 * EfetuaPedido. The sharing answer travels between them in dm.estado.PergCompartilhar. Saving and
 * cancelling each run in one Savepoint, so an order is not left half written or half removed.
 * Functions that return a QString error use an empty text for success.
 */
#include "order/Pedido.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/Formatos.h"
#include "common/uUtil.h"
#include "order/Savepoint.h"
#include "order/ValorItem.h"
#include "store/Db.h"

#include <QHash>
#include <QPair>
#include <optional>

namespace vendas {

namespace {

// One product-and-size group of the working lines. Quantities and totals are summed exactly,
// each line's total computed by the one line rule (CalculaItem).
struct GrupoItem {
    QString codProd;
    QString tamanho;
    Decimal quant = Decimal::unidades(0, kCasasQuantidade);
    Decimal total = Decimal::unidades(0, kCasasPreco);
    // Set from the first line read and compared with the later ones; it is not replaced
    // afterwards.
    std::optional<Decimal> precoUnico; // the lines' price while every line of the group has it
    // Once a line differs this stays false, even if later lines match the first price again.
    bool precosIguais = true;
    std::optional<Decimal> precoSalvo; // see PrecoDoGrupo
    qlonglong autoinc = 0;
    QString obs;
    // The highest conta_itens_id of the group, used to pick the line whose photo goes to the
    // catalogue.
    qlonglong ultimoItem = 0;
};

// The price saved for a group: the lines' own price when they share one; otherwise the average,
// total / quantity taken to 4 places (rounded once).
std::optional<Decimal> PrecoDoGrupo(const GrupoItem& g)
{
    // Lines of 1 at 10 and 2 at 11 total 32 for a quantity of 3, so the average is saved as
    // 10.6667. When the prices agree the division is skipped and the price is kept exactly. The
    // result is empty when the quotient cannot be formed.
    if (g.precosIguais && g.precoUnico)
        return g.precoUnico;
    return Decimal::quociente(g.total, g.quant, kCasasPreco);
}

QString TextoQuantidadeZerada(const QString& produto)
{
    return QStringLiteral("Erro, quantidade zerada do produto ") + produto + QStringLiteral(", verifique.");
}

// The fallback text matters: callers hand *erro on as their result, where an empty text would mean
// success. erro must not be null.
bool Executa(Query& q, QString* erro)
{
    if (q.exec())
        return true;
    *erro = q.error().isEmpty() ? QStringLiteral("Falha ao gravar no banco de dados.") : q.error();
    return false;
}

// Sizes are keyed as empty text when a line has none, both in the grouping and in the saved
// lines, so that a null size and an empty one make one line of the saved order.
const char* const kSqlGrupos
    = "SELECT cod_prod, coalesce(tamanho, '') AS tam, max(autoinc), max(observacao), max(conta_itens_id)"
      " FROM conta_itens GROUP BY cod_prod, coalesce(tamanho, '') ORDER BY cod_prod, tam";

// The lines themselves, for their quantities, prices and totals.
const char* const kSqlLinhas
    = "SELECT cod_prod, coalesce(tamanho, ''), quant, coalesce(preco, 0) FROM conta_itens";

// Unlike the groups above, the colour is part of the key here, so one saved product-and-size line
// can have several colour rows. Lines with a null colour are counted under colour 0.
const char* const kSqlCores
    = "SELECT cod_prod, coalesce(codigo_cor, 0) AS cor, coalesce(tamanho, '') AS tam, sum(quant), "
      "max(autoinc)"
      " FROM conta_itens GROUP BY cod_prod, coalesce(codigo_cor, 0), coalesce(tamanho, '')"
      " ORDER BY cod_prod, tam, cor";

// Header columns copied from the working order; text choices never stay null, the customer is a
// whole number and the card authorisation stays text (leading zeros kept).
const char* const kSqlCabecalho
    = " INTO pedidos (pedido_id, numero, data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia, "
      "frete,"
      " cod_dig, cod_vend, cod_transp, forma_pagto, tipo, recebimento, cartao, parcela, autorizacao_cc, imei,"
      " compartilhar, tipo_venda, classif_ped, desconto, valor_frete, valor, status, data_alt_reg,"
      " chave_envio)"
      " SELECT c.pedido_id, NULL, c.data, c.data_entr, CAST(c.cod_cli AS INTEGER), c.obs_ped, c.cod_prazo,"
      " coalesce(CAST(c.opcao_preco AS TEXT), ''), c.guia, c.frete, c.cod_dig, c.cod_vend, c.cod_transp,"
      " c.forma_pagto, coalesce(CAST(c.tipo AS TEXT), ''), coalesce(CAST(c.recebimento AS TEXT), ''), "
      "c.cartao,"
      " c.parcela, CAST(c.autorizacao_cc AS TEXT), c.imei, c.compartilhar, c.tipo_venda, c.classif_ped,"
      " c.desconto, c.valor_frete, :valor, 'I', :agora, :chave FROM conta c WHERE c.conta_id = :conta_id";

// The resend key of a saved order: its own, kept for good once given (a reopened order saved
// again is the same order: a header of it the back office may already hold must keep its number),
// or a new one. The upload sends it with the header; the back office recognises a header sent
// again by it, and never takes two orders for one however alike and close in time they are.
bool ChaveEnvio(Db& db, const QVariant& pedidoAnterior, QString* chave, QString* erro)
{
    // This must run before the header is written again, because the replace removes the row that
    // holds the old key. *chave is expected to be empty on entry; it stays so when the saved order
    // has no row or no key, and a new key is then made below.
    if (!pedidoAnterior.isNull()) {
        Query q(db, QStringLiteral("SELECT chave_envio FROM pedidos WHERE pedido_id = :id"));
        q.bind(QStringLiteral("id"), pedidoAnterior);
        if (q.next())
            *chave = q.value(0).toString();
        else if (!q.error().isEmpty()) {
            *erro = q.error();
            return false;
        }
    }
    if (chave->isEmpty())
        *chave = uUtil::NovoGUID();
    if (chave->isEmpty()) {
        *erro = QStringLiteral("Não foi possível gerar a chave de envio do pedido.");
        return false;
    }
    return true;
}

// What differs between the two ways of saving: whether the working order is emptied afterwards and
// whether it is first marked as shared.
struct Gravacao {
    bool esvaziaConta = false;
    bool marcaCompartilhar = false;
};

// Works in the order check, write, empty, confirm. An empty return means success; on failure the
// same text is in r->erro, and r->erroBanco tells a database failure from an order that was
// refused for its contents. The order id and sharing flag in r are filled after the confirmation,
// so they do not describe an order that was given up.
QString Grava(TDMConta& dm, const Gravacao& opcoes, ResultadoPedido* r)
{
    Db& db = dm.db;
    auto falhaBanco = [&](const QString& e) {
        r->erro = e;
        r->erroBanco = true;
        return e;
    };

    Savepoint sp(db);
    if (!sp.ativo())
        return falhaBanco(sp.erro());

    // The working order's header.
    qlonglong contaId = 0;
    QVariant pedidoAnterior;
    {
        // The header with the lowest conta_id is taken as the working order, the same choice
        // pega_pedido_id makes. Its pedido_id is null for an order not saved before.
        Query q(db, QStringLiteral("SELECT conta_id, pedido_id FROM conta ORDER BY conta_id LIMIT 1"));
        if (!q.next()) {
            if (!q.error().isEmpty())
                return falhaBanco(q.error());
            r->erro = QStringLiteral("Não há pedido em edição para gravar.");
            return r->erro;
        }
        contaId = q.value(0).toLongLong();
        pedidoAnterior = q.value(1);
    }

    // Product-and-size groups, checked before anything is written.
    QVector<GrupoItem> grupos;
    {
        // The rows come sorted by product, and the photo step further down relies on that to
        // notice where a new product begins.
        Query q(db, QString::fromLatin1(kSqlGrupos));
        while (q.next()) {
            GrupoItem g;
            g.codProd = q.value(0).toString();
            g.tamanho = q.value(1).toString();
            g.autoinc = q.value(2).toLongLong();
            g.obs = q.value(3).toString();
            g.ultimoItem = q.value(4).toLongLong();
            grupos.append(g);
        }
        if (!q.error().isEmpty())
            return falhaBanco(q.error());
    }
    Decimal somaTotais = Decimal::unidades(0, kCasasPreco);
    {
        // Maps product and size to the position in grupos. Both queries turn a null size into
        // empty text, so a line finds its group under the same key.
        QHash<QPair<QString, QString>, int> indice;
        for (int i = 0; i < grupos.size(); ++i)
            indice.insert({ grupos[i].codProd, grupos[i].tamanho }, i);
        Query q(db, QString::fromLatin1(kSqlLinhas));
        while (q.next()) {
            const auto it = indice.constFind({ q.value(0).toString(), q.value(1).toString() });
            // Quantity, price and total are worked out again from the stored quantity and price;
            // the total column of conta_itens is not read.
            const std::optional<ValorItem> v = CalculaItem(q.value(3).toDouble(), q.value(2).toDouble());
            if (it == indice.constEnd() || !v) {
                r->erro = MensagemValorForaDoLimite();
                return r->erro;
            }
            GrupoItem& g = grupos[*it];
            const std::optional<Decimal> quant = Decimal::soma(g.quant, v->quant);
            const std::optional<Decimal> total = Decimal::soma(g.total, v->total);
            const std::optional<Decimal> soma = Decimal::soma(somaTotais, v->total);
            // Each sum is empty when it does not fit. The three are tested together before being
            // assigned, so the group and the order total advance by the same line or the save
            // stops.
            if (!quant || !total || !soma) {
                r->erro = MensagemValorForaDoLimite();
                return r->erro;
            }
            g.quant = *quant;
            g.total = *total;
            somaTotais = *soma;
            // The first line supplies the price to compare with; prices are compared as Decimal,
            // after the line rule, not as floating-point numbers.
            if (!g.precoUnico)
                g.precoUnico = v->preco;
            else if (*g.precoUnico != v->preco)
                g.precosIguais = false;
        }
        if (!q.error().isEmpty())
            return falhaBanco(q.error());
    }
    for (GrupoItem& g : grupos) {
        // The sum is tested, not the single lines: a line of quantity 0 passes when another line
        // of the same product and size has some. The test also has to come before PrecoDoGrupo,
        // which may divide by this quantity.
        if (g.quant.zero()) {
            r->erro = TextoQuantidadeZerada(g.codProd);
            return r->erro;
        }
        g.precoSalvo = PrecoDoGrupo(g);
        if (!g.precoSalvo) {
            r->erro = MensagemValorForaDoLimite();
            return r->erro;
        }
    }

    QString e;
    // Has to precede the header insert, which copies compartilhar from conta, and the later read
    // of the same column that fills the result.
    if (opcoes.marcaCompartilhar && !db.exec(QStringLiteral("UPDATE conta SET compartilhar = 'S'"), &e))
        return falhaBanco(e);

    // Header: a new order gets a new id; a reopened one is written again under its own id, its old
    // lines removed first (the replace clears its back-office number).
    const bool reaberto = !pedidoAnterior.isNull();
    QString chave;
    if (!ChaveEnvio(db, pedidoAnterior, &chave, &e))
        return falhaBanco(e);
    // The lines are rebuilt from the working order, so the old ones must go first; otherwise sizes
    // and colours removed while editing would remain in the saved order.
    if (reaberto) {
        Query qc(db, QStringLiteral("DELETE FROM pedidos_cores WHERE pedido_id = :id"));
        qc.bind(QStringLiteral("id"), pedidoAnterior);
        if (!Executa(qc, &e))
            return falhaBanco(e);
        Query qi(db, QStringLiteral("DELETE FROM pedidos_itens WHERE pedido_id = :id"));
        qi.bind(QStringLiteral("id"), pedidoAnterior);
        if (!Executa(qi, &e))
            return falhaBanco(e);
    }
    {
        // For a new order pedido_id is copied as null and the engine assigns one; for a reopened
        // order it collides with the old header, which OR REPLACE then substitutes. The value
        // stored is the exact sum of the line totals, made a floating-point number at this last
        // step.
        Query q(db,
            QString::fromLatin1(reaberto ? "INSERT OR REPLACE" : "INSERT")
                + QString::fromLatin1(kSqlCabecalho));
        q.bind(QStringLiteral("valor"), somaTotais.real())
            .bind(QStringLiteral("agora"), Clock::now())
            .bind(QStringLiteral("chave"), chave)
            .bind(QStringLiteral("conta_id"), contaId);
        if (!Executa(q, &e))
            return falhaBanco(e);
    }
    // Read right here because the inserts below change the last rowid. The item and colour rows
    // are tied to the header through this number.
    const qlonglong pedidoId = db.lastInsertRowid();

    // Product-and-size lines; the first group of each product brings its photo to the catalogue.
    {
        // The two conditions on the photo keep a line without a picture from erasing the
        // catalogue's, and avoid rewriting one that is already the same. IS NOT also compares
        // correctly when the product has no photo yet, where <> would give null and skip the
        // update.
        Query foto(db,
            QStringLiteral(
                "UPDATE produtos SET foto = (SELECT foto FROM conta_itens WHERE conta_itens_id = :item)"
                " WHERE codigo = :produto"
                " AND (SELECT foto FROM conta_itens WHERE conta_itens_id = :item) IS NOT NULL"
                " AND foto IS NOT (SELECT foto FROM conta_itens WHERE conta_itens_id = :item)"));
        Query item(db,
            QStringLiteral("INSERT INTO pedidos_itens (pedido_id, cod_prod, tamanho, quant_ped, preco,"
                           " autoinc_tam, obs) VALUES (:pedido, :produto, :tamanho, :quant, :preco,"
                           " :autoinc, :obs)"));
        QString anterior;
        bool primeiro = true;
        for (const GrupoItem& g : grupos) {
            // A product with sizes M and P has two adjacent groups; the update runs for M and is
            // skipped for P. The picture is therefore the one on the latest line of the first
            // size.
            if (primeiro || g.codProd != anterior) {
                foto.bind(QStringLiteral("item"), g.ultimoItem).bind(QStringLiteral("produto"), g.codProd);
                if (!Executa(foto, &e))
                    return falhaBanco(e);
            }
            primeiro = false;
            anterior = g.codProd;
            item.bind(QStringLiteral("pedido"), pedidoId)
                .bind(QStringLiteral("produto"), g.codProd)
                .bind(QStringLiteral("tamanho"), g.tamanho)
                .bind(QStringLiteral("quant"), g.quant.real())
                .bind(QStringLiteral("preco"), g.precoSalvo->real())
                .bind(QStringLiteral("autoinc"), g.autoinc)
                .bind(QStringLiteral("obs"), g.obs);
            if (!Executa(item, &e))
                return falhaBanco(e);
        }
    }

    // Product, colour and size lines (colour 0 for a line without one).
    {
        // Reading and inserting alternate here, which works because the rows are read from
        // conta_itens and written to another table.
        Query ler(db, QString::fromLatin1(kSqlCores));
        Query cor(db,
            QStringLiteral("INSERT INTO pedidos_cores (pedido_id, cod_prod, cod_cor, tamanho, quant,"
                           " autoinc_tam) VALUES (:pedido, :produto, :cor, :tamanho, :quant, :autoinc)"));
        while (ler.next()) {
            cor.bind(QStringLiteral("pedido"), pedidoId)
                .bind(QStringLiteral("produto"), ler.value(0))
                .bind(QStringLiteral("cor"), ler.value(1).toLongLong())
                .bind(QStringLiteral("tamanho"), ler.value(2).toString())
                .bind(QStringLiteral("quant"), uUtil::RoundTo(ler.value(3).toDouble(), 3))
                .bind(QStringLiteral("autoinc"), ler.value(4).toLongLong());
            if (!Executa(cor, &e))
                return falhaBanco(e);
        }
        // An error also ends the loop above, and without this test an order with part of its
        // colour rows would be confirmed.
        if (!ler.error().isEmpty())
            return falhaBanco(ler.error());
    }

    bool compartilhar = false;
    {
        // Has to be read before conta is emptied. It reports the header's own mark, which may have
        // been set earlier and not by this save.
        Query q(db, QStringLiteral("SELECT compartilhar FROM conta WHERE conta_id = :id"));
        q.bind(QStringLiteral("id"), contaId);
        if (!q.next() && !q.error().isEmpty())
            return falhaBanco(q.error());
        compartilhar = q.value(0).toString() == QLatin1String("S");
    }

    // Emptying happens inside the same savepoint, so the working order disappears together with
    // the arrival of the saved one, or not at all.
    if (opcoes.esvaziaConta && !db.exec(QStringLiteral("DELETE FROM conta_itens; DELETE FROM conta;"), &e))
        return falhaBanco(e);

    if (!sp.confirma())
        return falhaBanco(sp.erro());

    r->pedidoId = int(pedidoId);
    r->compartilhar = compartilhar;
    // Other orders leave the previous vpedido_id in place.
    if (compartilhar)
        dm.estado.vpedido_id = int(pedidoId);
    return QString();
}

} // namespace

// Saves without setting the sharing mark; a mark already in conta is still copied. resultado may
// be null, and when given it is filled on failure too, with the error details.
QString SetPedido(TDMConta& dm, ResultadoPedido* resultado, bool esvaziaConta)
{
    ResultadoPedido r;
    Gravacao g;
    g.esvaziaConta = esvaziaConta;
    const QString erro = Grava(dm, g, &r);
    if (resultado)
        *resultado = r;
    return erro;
}

// -1 stands for no working order, for one that was not saved before, and for a header that could
// not be read.
int pega_pedido_id(TDMConta& dm)
{
    Query q(dm.db, QStringLiteral("SELECT pedido_id FROM conta ORDER BY conta_id LIMIT 1"));
    if (!q.next() || q.value(0).isNull())
        return -1;
    return int(q.value(0).toLongLong());
}

bool ExistePedidoEmEdicao(TDMConta& dm)
{
    bool ok = false;
    const QVariant n = dm.db.scalar(QStringLiteral("SELECT count(*) FROM conta"), &ok);
    // A failed count is answered as "there is one", so a read error does not pass for an empty
    // working order.
    return !ok || n.toLongLong() > 0;
}

// Decides the next step without changing anything. The check for an order without lines is made
// here, not in Grava. User type 1 and editions 'S' and 'F' are asked about sharing; the others go
// straight to closing the order.
Confirmacao ConfirmaPedido(TDMConta& dm)
{
    bool ok = false;
    QString e;
    const QVariant n = dm.db.scalar(QStringLiteral("SELECT count(*) FROM conta_itens"), &ok, &e);
    if (!ok)
        return { AcaoConfirmar::Aviso, QStringLiteral("Não foi possível ler os itens do pedido.\r\n") + e };
    if (n.toLongLong() == 0)
        return { AcaoConfirmar::Aviso, QStringLiteral("Adicone ao menos um item para confirmar o pedido") };
    const bool representante = dm.estado.tipo_usuario == 1;
    const bool edicaoSF = dm.BASE_DADOS == u'S' || dm.BASE_DADOS == u'F';
    if (representante || edicaoSF)
        return { AcaoConfirmar::PerguntaCompartilhar, QStringLiteral("Deseja compartilhar o pedido?") };
    return { AcaoConfirmar::AbreFechamento, QString() };
}

// True means the flow may go on, with either answer recorded for EfetuaPedido. Cancelling returns
// false and leaves the earlier answer as it was.
bool RespostaCompartilhar(TDMConta& dm, RespostaCompartilhamento resposta)
{
    switch (resposta) {
    case RespostaCompartilhamento::Sim:
        dm.estado.PergCompartilhar = true;
        return true;
    case RespostaCompartilhamento::Nao:
        dm.estado.PergCompartilhar = false;
        return true;
    case RespostaCompartilhamento::Cancelar:
        break;
    }
    return false;
}

// Saves the order, empties the working one and prepares what the screen shows. On failure it
// returns before the selections in dm.estado are reset, so the user can try again with the same
// customer, carrier and terms.
ResultadoEfetua EfetuaPedido(TDMConta& dm)
{
    ResultadoEfetua out;
    ResultadoPedido r;
    Gravacao g;
    g.esvaziaConta = true;
    g.marcaCompartilhar = dm.estado.PergCompartilhar;
    const QString erro = Grava(dm, g, &r);
    if (!erro.isEmpty()) {
        // Database texts pass through oculta_url before being shown; refusals written by Grava
        // itself, such as a zero quantity, are shown as they are.
        out.mensagem = r.erroBanco
            ? QStringLiteral("ERRO!! Ao gravar no servidor.\r\n") + uUtil::oculta_url(erro)
            : QStringLiteral("ERRO!! Ao gravar no servidor\r\n\r\n") + erro;
        return out;
    }
    out.ok = true;
    out.pedidoId = r.pedidoId;
    // Follows the mark saved with the order, whereas the success message below depends on the
    // answer given. With a positive answer the message stays empty.
    out.abrirHistorico = r.compartilhar;
    if (!dm.estado.PergCompartilhar)
        out.mensagem = QStringLiteral("Pedido registrado com sucesso.\r\n");
    // -1 means nothing is chosen, so the next order does not start with this one's selections.
    dm.estado.CodigoCliente = -1;
    dm.estado.CodigoRepresentante = -1;
    dm.estado.CodigoTransportadora = -1;
    dm.estado.CodigoPrazo = -1;
    return out;
}

QString PerguntaCancelar(TDMConta& dm)
{
    return ExistePedidoEmEdicao(dm) ? QStringLiteral("Deseja CANCELAR pedido e apagar todos os itens?")
                                    : QStringLiteral("Deseja apagar todos os itens?");
}

QString CancelaPedido(TDMConta& dm)
{
    Db& db = dm.db;
    // The id must be taken before the deletes, since conta is the table that holds it. vpedido_id
    // then carries it, or -1 when the order had not been saved before.
    const int pedidoId = pega_pedido_id(dm);
    dm.estado.vpedido_id = pedidoId;

    Savepoint sp(db);
    if (!sp.ativo())
        return sp.erro();
    QString e;
    if (!db.exec(QStringLiteral("DELETE FROM conta_itens; DELETE FROM conta;"), &e))
        return e;
    // A reopened order is also removed from the saved ones, its colour and item rows before the
    // header they refer to. An order that was not saved before has nothing there.
    if (pedidoId != -1) {
        for (const char* sql : { "DELETE FROM pedidos_cores WHERE pedido_id = :id",
                 "DELETE FROM pedidos_itens WHERE pedido_id = :id",
                 "DELETE FROM pedidos WHERE pedido_id = :id" }) {
            Query q(db, QString::fromLatin1(sql));
            q.bind(QStringLiteral("id"), pedidoId);
            if (!Executa(q, &e))
                return e;
        }
    }
    if (!sp.confirma())
        return sp.erro();
    return QString();
}

bool LinhasPedido(TDMConta& dm, QVector<LinhaItemPedido>* linhas, QString* erro)
{
    // Size details are matched by product, size and autoinc together. A line without a match, such
    // as one with a null size, is still listed, with an empty detail.
    Query q(dm.db,
        QStringLiteral("select a.*, b.detalhe from conta_itens a left join tamanho_prod b"
                       " on (b.cod_prod = a.cod_prod and b.tamanho = a.tamanho and b.autoinc = a.autoinc)"
                       " order by a.conta_itens_id"));
    // Rows are gathered aside and handed over at the end, so a failed read leaves the caller's
    // list as it was. linhas must not be null, while erro may be.
    QVector<LinhaItemPedido> lidas;
    while (q.next()) {
        LinhaItemPedido l;
        l.contaItensId = q.value(QStringLiteral("conta_itens_id")).toLongLong();
        l.codProd = q.value(QStringLiteral("cod_prod")).toString();
        l.nome = q.value(QStringLiteral("nome")).toString();
        l.observacao = uUtil::Trim(q.value(QStringLiteral("observacao")).toString());
        l.quant = q.value(QStringLiteral("quant")).toDouble();
        l.preco = q.value(QStringLiteral("preco")).toDouble();
        l.total = q.value(QStringLiteral("total")).toDouble();
        l.codigoCor = q.value(QStringLiteral("codigo_cor"));
        l.tamanho = q.value(QStringLiteral("tamanho")).toString();
        l.autoinc = q.value(QStringLiteral("autoinc"));
        l.foto = q.value(QStringLiteral("foto")).toByteArray();
        const QString detalhe = q.value(QStringLiteral("detalhe")).toString();
        // Colour AZUL with size P gives "AZUL P", or "AZUL PEQUENO" when the size has that detail.
        // The space is added even without a colour name, so the text then begins with it.
        l.corTamanho = q.value(QStringLiteral("nome_cor")).toString() + QLatin1Char(' ')
            + (detalhe.trimmed().isEmpty() ? l.tamanho : detalhe);
        l.quantidade = FormataQuantidade(l.quant);
        l.uniQtdTot = TextoPrecoItem(l.preco, l.quant, l.total);
        lidas.append(std::move(l));
    }
    if (!q.error().isEmpty()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    *linhas = std::move(lidas);
    return true;
}

QString TextoListaVazia()
{
    return QStringLiteral("Vazio - Clique no \"+\" para inserir Itens");
}

} // namespace vendas
