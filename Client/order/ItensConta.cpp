/*
 * Reads, adds, changes and removes lines of the working order in conta_itens. A new or changed
 * line goes through CalculaItem, which yields quantity, price and total together or refuses them,
 * so the three stored values agree. Functions that return bool report a failure through an
 * optional erro text, filled by Falha. Replacing the lines of one colour takes several statements
 * and therefore runs inside a Savepoint; the other writes are single statements.
 */
#include "order/ItensConta.h"

#include "app/uDMConta.h"
#include "order/Savepoint.h"
#include "order/ValorItem.h"
#include "store/Db.h"

namespace vendas {

namespace {

// The result is false whatever the text, so a caller can record the reason and leave in one
// statement. A null erro drops the text.
bool Falha(const QString& texto, QString* erro)
{
    if (erro)
        *erro = texto;
    return false;
}

// A null variant is bound as SQL NULL. Text made of blanks is not empty here, so a caller that
// wants it stored as null has to trim it first.
QVariant NuloSeVazio(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// For example, "  it's red " becomes IT"S RED. Blank input gives an empty text, which
// InsereItemConta then stores as null.
QString ObservacaoGravada(const QString& observacao)
{
    QString o = observacao.trimmed().toUpper();
    o.replace(QLatin1Char('\''), QLatin1Char('"'));
    return o;
}

bool LeItemConta(TDMConta& dm, qlonglong id, ItemConta* item, QString* erro)
{
    // The left join keeps a line readable when its product has no row in produtos; the unit is
    // then empty. The size detail comes from a subquery with limit 1, so several tamanho_prod rows
    // for the same size cannot multiply the line.
    Query q(dm.db,
        QStringLiteral("select i.conta_itens_id, i.cod_prod, i.nome, i.observacao, i.quant, i.preco,"
                       " i.codigo_cor, i.nome_cor, i.tamanho, i.foto, p.unidade,"
                       " (select t.detalhe from tamanho_prod t where t.cod_prod = i.cod_prod"
                       "   and t.tamanho = i.tamanho limit 1) as detalhe"
                       " from conta_itens i left join produtos p on p.codigo = i.cod_prod"
                       " where i.conta_itens_id = :id"));
    q.bind(QStringLiteral("id"), id);
    // A missing line and a failed read both end here and are told apart by the engine's text,
    // which is empty when there was simply no row. *item has not been touched at this point.
    if (!q.next())
        return Falha(
            q.error().isEmpty() ? QStringLiteral("Item do pedido não encontrado.") : q.error(), erro);
    item->id = q.value(0).toLongLong();
    item->codProd = q.value(1).toString();
    item->nome = q.value(2).toString();
    item->observacao = q.value(3).toString();
    item->quant = q.value(4).toDouble();
    item->preco = q.value(5).toDouble();
    // Kept as a variant so that "no colour" (null) stays distinct from colour number 0.
    item->codigoCor = q.value(6);
    item->nomeCor = q.value(7).toString();
    item->tamanho = q.value(8).toString();
    item->foto = q.value(9).toByteArray();
    item->unidade = q.value(10).toString().trimmed();
    item->detalheTamanho = q.value(11).toString();
    return true;
}

// Both outputs are cleared before anything else, so a blank number, an unknown colour or a failed
// read cannot leave an earlier colour's texts behind. Either pointer may be null.
bool DadosCor(TDMConta& dm, const QVariant& numero, QString* nome, QString* codForn, QString* erro)
{
    if (nome)
        nome->clear();
    if (codForn)
        codForn->clear();
    if (numero.isNull() || numero.toString().trimmed().isEmpty())
        return true;
    Query q(dm.db, QStringLiteral("select nome, cod_cor from cores where numero = :n"));
    q.bind(QStringLiteral("n"), numero.toLongLong());
    if (q.next()) {
        if (nome)
            *nome = q.value(0).toString();
        if (codForn)
            *codForn = q.value(1).toString();
        return true;
    }
    // No row without an error text means an unknown colour, which counts as success with empty
    // texts; a failed read gives false.
    return q.error().isEmpty() || Falha(q.error(), erro);
}

// The inner join gives no row for an unknown product or one without a class, hence the empty text.
// A failed read gives the same empty text, as no error is reported here.
QString ClasseProduto(TDMConta& dm, const QString& codigo)
{
    Query q(dm.db,
        QStringLiteral("select c.descricao from produtos p join class_prod c on c.codigo = p.classificacao"
                       " where p.codigo = :c"));
    q.bind(QStringLiteral("c"), codigo);
    return q.next() ? q.value(0).toString() : QString();
}

bool InsereItemConta(TDMConta& dm, const MemTable& produtos, int linha, double quant,
    const QString& observacao, const QByteArray& foto, qlonglong* id, QString* erro)
{
    if (linha < 0 || linha >= produtos.linhas())
        return Falha(QStringLiteral("Produto não encontrado na lista."), erro);
    // The value rule runs before any database work, so a refused price or quantity writes nothing.
    // A null PRECO_UTILIZADO is read as 0 by MemTable::real.
    const std::optional<ValorItem> valor
        = CalculaItem(produtos.real(linha, QStringLiteral("PRECO_UTILIZADO")), quant);
    if (!valor)
        return Falha(MensagemValorForaDoLimite(), erro);
    QVariant codigoCor, codForn, nomeCor, tamanho;
    const QString tamLinha = produtos.texto(linha, QStringLiteral("TAMANHO")).trimmed();
    if (dm.BASE_DADOS == u'N') {
        // The row's own colour wins, then the number in the settings. With a null CODIGO_COR and a
        // setting of " 7 ", the line gets colour 7; with a blank setting it stays null and
        // DadosCor returns empty texts.
        codigoCor = produtos.nulo(linha, QStringLiteral("CODIGO_COR"))
            ? (dm.estado.VAR_COR_ANTIGOS.trimmed().isEmpty()
                    ? QVariant()
                    : QVariant(dm.estado.VAR_COR_ANTIGOS.trimmed().toLongLong()))
            : QVariant(produtos.inteiro(linha, QStringLiteral("CODIGO_COR")));
        QString nome, forn;
        if (!DadosCor(dm, codigoCor, &nome, &forn, erro))
            return false;
        // A colour number that cores does not know is still stored; its name and supplier code go
        // in as null.
        codForn = NuloSeVazio(forn);
        nomeCor = NuloSeVazio(nome);
        tamanho = NuloSeVazio(tamLinha.isEmpty() ? dm.estado.VAR_TAM_ANTIGOS : tamLinha);
    } else {
        tamanho = NuloSeVazio(tamLinha);
    }
    const QString obs = ObservacaoGravada(observacao);
    Query q(dm.db,
        QStringLiteral("insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, origem,"
                       " quant_cancelar, acrescimo, desconto, atendente, foto, codigo_cor, codigo_cor_forn,"
                       " nome_cor, tamanho, autoinc) values (:cod, :nome, :obs, :quant, :preco, :total, 0, 0,"
                       " 0, 0, :atendente, :foto, :cor, :forn, :nomecor, :tamanho, :autoinc)"));
    // Quantity, price and total are taken from the calculated value, not from the arguments, so
    // what is stored is what the total was computed from.
    q.bind(QStringLiteral("cod"), produtos.texto(linha, QStringLiteral("CODIGO")))
        .bind(QStringLiteral("nome"), produtos.texto(linha, QStringLiteral("NOME")))
        .bind(QStringLiteral("obs"), NuloSeVazio(obs))
        .bind(QStringLiteral("quant"), valor->quant.real())
        .bind(QStringLiteral("preco"), valor->preco.real())
        .bind(QStringLiteral("total"), valor->total.real())
        .bind(QStringLiteral("atendente"), dm.estado.AtendenteLogin)
        .bind(QStringLiteral("foto"), foto.isEmpty() ? QVariant() : QVariant(foto))
        .bind(QStringLiteral("cor"), codigoCor)
        .bind(QStringLiteral("forn"), codForn)
        .bind(QStringLiteral("nomecor"), nomeCor)
        .bind(QStringLiteral("tamanho"), tamanho)
        .bind(QStringLiteral("autoinc"), produtos.inteiro(linha, QStringLiteral("AUTOINC")));
    if (!q.exec())
        return Falha(q.error(), erro);
    // The id has to be read before another insert on this connection, which would replace it.
    if (id)
        *id = dm.db.lastInsertRowid();
    return true;
}

bool AtualizaItemConta(TDMConta& dm, qlonglong id, double quant, const QString& observacao, QString* erro)
{
    QVariant preco;
    {
        Query q(
            dm.db, QStringLiteral("select coalesce(preco, 0) from conta_itens where conta_itens_id = :id"));
        q.bind(QStringLiteral("id"), id);
        if (!q.next())
            return Falha(
                q.error().isEmpty() ? QStringLiteral("Item do pedido não encontrado.") : q.error(), erro);
        preco = q.value(0);
    }
    const std::optional<ValorItem> valor = CalculaItem(preco.toDouble(), quant);
    if (!valor)
        return Falha(MensagemValorForaDoLimite(), erro);
    Query q(dm.db,
        QStringLiteral("update conta_itens set observacao = :o, quant = :q, preco = :p, total = :t"
                       " where conta_itens_id = :id"));
    q.bind(QStringLiteral("o"), observacao.trimmed().toUpper())
        .bind(QStringLiteral("q"), valor->quant.real())
        .bind(QStringLiteral("p"), valor->preco.real())
        .bind(QStringLiteral("t"), valor->total.real())
        .bind(QStringLiteral("id"), id);
    if (!q.exec())
        return Falha(q.error(), erro);
    return true;
}

bool GravaCorGrade(TDMConta& dm, const CorGrade& cor, const QVector<TamanhoGrade>& tamanhos, QString* erro)
{
    // Every line's values first: nothing is written when one of them is refused.
    QVector<ValorItem> valores;
    for (const TamanhoGrade& t : tamanhos) {
        const std::optional<ValorItem> v = CalculaItem(t.preco, t.quant);
        if (!v)
            return Falha(MensagemValorForaDoLimite(), erro);
        valores.append(*v);
    }

    // From here a return before confirma leaves the working order as it was, which is what makes
    // the delete below acceptable.
    Savepoint sp(dm.db);
    if (!sp.ativo())
        return Falha(sp.erro(), erro);
    // Deleting first also removes sizes that are no longer in the list. With an empty list the
    // colour simply loses its lines.
    Query del(dm.db, QStringLiteral("delete from conta_itens where cod_prod = :PROD and codigo_cor = :COR"));
    del.bind(QStringLiteral(":PROD"), cor.codProd).bind(QStringLiteral(":COR"), cor.codigoCor);
    if (!del.exec())
        return Falha(del.error(), erro);
    Query ins(dm.db,
        QStringLiteral("insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, origem,"
                       " quant_cancelar, acrescimo, desconto, atendente, foto, codigo_cor, codigo_cor_forn,"
                       " nome_cor, tamanho, autoinc) values (:cod_prod, :nome, :observacao, :quant, :preco,"
                       " :total, 0, 0, 0, 0, :atendente, :foto, :codigo_cor, :codigo_cor_forn, :nome_cor,"
                       " :tamanho, :autoinc)"));
    // One prepared insert is bound again for each size. valores and tamanhos run in step, since
    // the first loop appended one value per size.
    for (int i = 0; i < tamanhos.size(); ++i) {
        ins.bind(QStringLiteral(":cod_prod"), cor.codProd)
            .bind(QStringLiteral(":nome"), cor.nome)
            .bind(QStringLiteral(":observacao"), cor.observacao)
            .bind(QStringLiteral(":quant"), valores[i].quant.real())
            .bind(QStringLiteral(":preco"), valores[i].preco.real())
            .bind(QStringLiteral(":total"), valores[i].total.real())
            .bind(QStringLiteral(":atendente"), dm.estado.AtendenteLogin)
            .bind(QStringLiteral(":foto"), cor.foto.isEmpty() ? QVariant() : QVariant(cor.foto))
            .bind(QStringLiteral(":codigo_cor"), cor.codigoCor)
            .bind(QStringLiteral(":codigo_cor_forn"), cor.codigoCorForn)
            .bind(QStringLiteral(":nome_cor"), cor.nomeCor)
            .bind(QStringLiteral(":tamanho"), tamanhos[i].tamanho)
            .bind(QStringLiteral(":autoinc"), tamanhos[i].autoinc);
        if (!ins.exec())
            return Falha(ins.error(), erro);
    }
    // The observation belongs to the product, not to the colour, so lines of its other colours are
    // brought into agreement too.
    Query up(dm.db, QStringLiteral("UPDATE conta_itens SET observacao = :OBS WHERE cod_prod = :PROD"));
    up.bind(QStringLiteral(":OBS"), cor.observacao).bind(QStringLiteral(":PROD"), cor.codProd);
    if (!up.exec())
        return Falha(up.error(), erro);
    if (!sp.confirma())
        return Falha(sp.erro(), erro);
    return true;
}

// Deleting an id that has no line is not an error: nothing is removed and the result is true.
bool ExcluiItemConta(TDMConta& dm, qlonglong id, QString* erro)
{
    Query q(dm.db, QStringLiteral("delete from conta_itens where conta_itens_id = :id"));
    q.bind(QStringLiteral("id"), id);
    if (!q.exec())
        return Falha(q.error(), erro);
    return true;
}

} // namespace vendas
