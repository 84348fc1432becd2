// Reference data stages of the run: representatives, carriers, payment terms, classifications
// and groups, payment forms and cards. Their downloads do not depend on one another, so the run
// reads them all at once before the first of these stages (AntecipaReferencias); each stage then
// writes its own, in its own order, as when it reads them itself.

#include "app/uDMConta.h"
#include "sync/AtualizaDados.h"
#include "sync/Descarga.h"
#include "sync/ProgressoSync.h"

namespace vendas {

namespace {

using T = TipoParametro;

// Builds a step whose SQL comes from the procedure name and c.data as it stands at the call. The
// block is taken by value and moved in, and its semNulos is left as BlocoDe set it, unlike in
// Tabela.
Descarga Procedimento(const ContextoSync& c, const QString& procedimento, int timeoutMs,
    const QString& cabecalho, const QString& rotulo, Bloco bloco)
{
    return Descarga { SqlProcedimento(procedimento, c.data), timeoutMs, cabecalho, rotulo, std::move(bloco) };
}

// For steps that send a SELECT of their own instead of a procedure call. It takes no context, so
// c.data plays no part and the queries given to it below, which have no WHERE, read the whole
// table on each run.
Descarga Tabela(const QString& sql, const QString& cabecalho, const QString& rotulo, Bloco bloco)
{
    // Has to be set before the block is moved into the step on the next line.
    bloco.semNulos = true; // a NULL code is 0, a NULL text is empty
    return Descarga { sql, 30000, cabecalho, rotulo, std::move(bloco) };
}

// The type list names only the placeholders that need a stated type. The others, such as :nome or
// :flag, have no entry and take whatever BlocoDe gives by default, so a new numeric or date column
// needs an entry here as well as a place in both halves of the INSERT.
Descarga Guias(const ContextoSync& c)
{
    // INSERT OR REPLACE deletes a row that collides on a unique key and inserts the new one. A
    // column of guias that is missing from this list would therefore go back to its default each
    // time its row is replaced, not keep its old value.
    return Procedimento(c, QStringLiteral("app_guias_select"), 60000,
        QStringLiteral("Atualizando Representantes \r\n\r\n"), QStringLiteral("Representantes: "),
        BlocoDe(QStringLiteral("INSERT OR REPLACE INTO guias (nome, endereco, codigo, bairro, cep, "
                               "cidade, uf, telefone, fax, "
                               "email, site, data_cad, observacao,    cpf, rg, comissao, datanasc, "
                               "codfun, flag, fantasia, "
                               "tabela, coluna, numero, compl, data_alt_reg, senha_app, bloqueado, "
                               "motivo) VALUES (:nome, "
                               ":endereco, :codigo, :bairro, :cep, :cidade, :uf, :telefone, :fax, "
                               ":email, :site, :data_cad, "
                               ":observacao,    :cpf, :rg, :comissao, :datanasc, :codfun, :flag, "
                               ":fantasia, :tabela, :coluna, "
                               ":numero, :compl, :data_alt_reg, :senha_app, :bloqueado, :motivo)"),
            { { "codigo", T::Inteiro }, { "codfun", T::Inteiro }, { "tabela", T::Inteiro },
                { "coluna", T::Inteiro }, { "numero", T::Inteiro }, { "comissao", T::Real },
                { "data_cad", T::Data }, { "datanasc", T::Data }, { "data_alt_reg", T::Data } }));
}

// Same pattern as Guias, with the same 60000 ms limit. The documents cnpj and insc_est have no
// entry in the type list, so they are not declared as integers the way codigo and numero are.
Descarga Transportadoras(const ContextoSync& c)
{
    return Procedimento(c, QStringLiteral("app_transportadora_select"), 60000,
        QStringLiteral("Atualizando Transportadoras \r\n\r\n"), QStringLiteral("Transportadoras: "),
        BlocoDe(
            QStringLiteral("INSERT OR REPLACE INTO transportadora (nome, endereco, codigo, bairro, cep, "
                           "cidade, uf, telefone, fax,    email, site, cnpj, insc_est, data_cad, observacao, "
                           "numero, compl, data_alt_reg) VALUES (:nome, :endereco, :codigo, :bairro, :cep, "
                           ":cidade, :uf, :telefone, :fax,    :email, :site, :cnpj, :insc_est, :data_cad, "
                           ":observacao, :numero, :compl, :data_alt_reg)"),
            { { "codigo", T::Inteiro }, { "numero", T::Inteiro }, { "data_cad", T::Data },
                { "data_alt_reg", T::Data } }));
}

// Here juros is bound as Moeda, while the comissao of Guias is bound as Real; keep the two apart
// when copying an entry from one list to the other.
Descarga Prazos(const ContextoSync& c)
{
    return Procedimento(c, QStringLiteral("app_prazo_select"), 30000,
        QStringLiteral("Atualizando Prazos \r\n\r\n"), QStringLiteral("Prazos: "),
        BlocoDe(QStringLiteral("INSERT OR REPLACE INTO prazo (codigo, descricao, tipo, juros, data_alt_reg) "
                               "VALUES (:codigo, :descricao, :tipo, :juros, :data_alt_reg)"),
            { { "codigo", T::Inteiro }, { "tipo", T::Inteiro }, { "juros", T::Moeda },
                { "data_alt_reg", T::Data } }));
}

// Classifications, groups and, in edition 'N', order classifications and sale types. The groups
// (the second) are optional: a back office without them is skipped without a line.
QVector<Descarga> Classificacoes(const ContextoSync& c)
{
    // The order of this list is a contract: AtualizaDadosClassProd recognises the product groups
    // by their index, 1. A step inserted before them would get their lenient treatment in their
    // place. The codigo of the groups has no type entry, whereas that of class_prod is an integer.
    QVector<Descarga> passos {
        Procedimento(c, QStringLiteral("app_class_prod_select"), 30000,
            QStringLiteral("Atualizando Class. Produtos \r\n\r\n"), QStringLiteral("Classif. Produtos: "),
            BlocoDe(QStringLiteral(
                        "INSERT OR REPLACE INTO class_prod (codigo, descricao, id_web_grupo, data_alt_reg) "
                        "VALUES (:codigo, :descricao, :id_web_grupo, :data_alt_reg)"),
                { { "codigo", T::Inteiro }, { "id_web_grupo", T::Inteiro }, { "data_alt_reg", T::Data } })),
        Procedimento(c, QStringLiteral("app_grupo_prod_select"), 30000,
            QStringLiteral("Atualizando Grupo Produtos \r\n\r\n"), QStringLiteral("Grupo Produtos: "),
            BlocoDe(QStringLiteral(
                        "INSERT OR REPLACE INTO grupo_prod (codigo, descricao, id_web_grupo, data_alt_reg) "
                        "VALUES (:codigo, :descricao, :id_web_grupo, :data_alt_reg)"),
                { { "id_web_grupo", T::Inteiro }, { "data_alt_reg", T::Data } })),
    };
    // The extra steps are appended, so the groups keep index 1 in every edition. The list has four
    // steps in edition 'N' and two otherwise.
    if (c.dm.BASE_DADOS == u'N')
        passos << Procedimento(c, QStringLiteral("app_classif_ped_select"), 30000,
            QStringLiteral("Atualizando Class. Pedidos \r\n\r\n"), QStringLiteral("Classif. Pedidos: "),
            BlocoDe(
                QStringLiteral("INSERT OR REPLACE INTO classif_ped (codigo, descricao, data_alt_reg) VALUES "
                               "(:codigo, :descricao, :data_alt_reg)"),
                { { "codigo", T::Inteiro }, { "data_alt_reg", T::Data } }))
               << Procedimento(c, QStringLiteral("app_tipo_venda_select"), 30000,
                      QStringLiteral("Atualizando Tipos de Venda \r\n\r\n"),
                      QStringLiteral("Tipos de Venda: "),
                      BlocoDe(
                          QStringLiteral(
                              "INSERT OR REPLACE INTO tipo_venda (codigo, descricao, ind_pres, data_alt_reg) "
                              "VALUES (:codigo, :descricao, :ind_pres, :data_alt_reg)"),
                          { { "codigo", T::Inteiro }, { "ind_pres", T::Inteiro },
                              { "data_alt_reg", T::Data } }));
    // Both callers get a list built afresh: AntecipaReferencias to read ahead,
    // AtualizaDadosClassProd to write. A change to a step here reaches both.
    return passos;
}

// Gives five steps in every edition: payment forms, card brands, instalments, cards and card
// instalments. The first three are plain table reads, the last two are procedures that receive
// c.data.
QVector<Descarga> Pagamentos(const ContextoSync& c)
{
    // Only the payment forms depend on the edition. In 'N' the query renames its columns to NOME
    // and GERA, and the placeholders carry those same names; an alias changed on one side must be
    // changed on the other. The other edition does not write nao_gera_titulo, so a replaced row
    // gets that column's default.
    const bool n = c.dm.BASE_DADOS == u'N';
    // The data_alt_reg of cartao is bound as DataHora, while the other tables of these stages bind
    // theirs as Data.
    return {
        n ? Tabela(
            QStringLiteral(
                "SELECT CODIGO,DESCRICAO NOME,NAO_GERA_TITULO GERA FROM FORMA_PAGTO A ORDER BY CODIGO"),
            QStringLiteral("Atualizando Forma de Pagto. \r\n\r\n"), QStringLiteral("Forma pagto.: "),
            BlocoDe(QStringLiteral("INSERT OR REPLACE INTO forma_pagto (codigo, descricao, nao_gera_titulo) "
                                   "VALUES (:CODIGO, :NOME, :GERA);"),
                { { "CODIGO", T::Inteiro } }))
          : Tabela(QStringLiteral("SELECT A.* FROM FORMA_PAGTO A"),
              QStringLiteral("Atualizando Forma de Pagto. \r\n\r\n"), QStringLiteral("Forma pagto.: "),
              BlocoDe(
                  QStringLiteral(
                      "INSERT OR REPLACE INTO forma_pagto (codigo, descricao) VALUES (:CODIGO, :DESCRICAO);"),
                  { { "CODIGO", T::Inteiro } })),
        Tabela(QStringLiteral("select * from bandeira"),
            QStringLiteral("Atualizando bandeiras do cartão. \r\n\r\n"), QStringLiteral("Bandeiras: "),
            BlocoDe(QStringLiteral(
                        "INSERT OR REPLACE INTO bandeira (numero, descricao) VALUES (:NUMERO, :DESCRICAO);"),
                { { "NUMERO", T::Inteiro } })),
        Tabela(QStringLiteral("select * from parcelas"), QStringLiteral("Atualizando parcelas. \r\n\r\n"),
            QStringLiteral("Parcelas: "),
            BlocoDe(QStringLiteral(
                        "INSERT OR REPLACE INTO parcelas (numero, descricao) VALUES (:NUMERO, :DESCRICAO);"),
                { { "NUMERO", T::Inteiro } })),
        Procedimento(c, QStringLiteral("app_cartao_select"), 30000, QStringLiteral("Atualizando Cartão \r\n"),
            QStringLiteral("Cartão: "),
            BlocoDe(QStringLiteral(
                        "INSERT OR REPLACE INTO cartao (codigo, desconto, descricao, prazo, bandeira, conta "
                        ",parc, ativo, data_alt_reg)    VALUES (:codigo, :desconto, :descricao, :prazo, "
                        ":bandeira, :conta ,:parc, :ativo, :data_alt_reg);"),
                { { "codigo", T::Inteiro }, { "prazo", T::Inteiro }, { "bandeira", T::Inteiro },
                    { "conta", T::Inteiro }, { "desconto", T::Moeda }, { "data_alt_reg", T::DataHora } })),
        Procedimento(c, QStringLiteral("app_cartao_parcelas_select"), 30000,
            QStringLiteral("Atualizando Parcelas Cartão \r\n"), QStringLiteral("Parcelas do Cartão: "),
            BlocoDe(
                QStringLiteral("INSERT OR REPLACE INTO cartao_parcelas (codigo, parcela)    VALUES (:codigo, "
                               ":parcela);"),
                { { "codigo", T::Inteiro }, { "parcela", T::Inteiro } })),
    };
}

// One download step of its own as a stage: the overall bar moves on when it succeeds.
QString Etapa(ContextoSync& c, const Descarga& d)
{
    // An empty text means success, here and in each stage below. On failure the bar stays where it
    // was and the text goes back to the caller unchanged.
    const QString erro = Baixa(c, d);
    if (erro.isEmpty())
        c.progresso.AvancaGeral();
    return erro;
}

} // namespace

// Returns nothing, so a stage cannot learn from here whether its read went well; it finds out when
// it runs its own step.
void AntecipaReferencias(ContextoSync& c)
{
    // The list follows the order of the stages: three single steps, then two or four
    // classifications, then five payment steps, which makes 10 in all or 12 in edition 'N'. The
    // steps come from the same functions the stages call, so what is read ahead is what they ask
    // for later, provided c.data and the edition do not change in between.
    const QVector<Descarga> passos
        = QVector<Descarga> { Guias(c), Transportadoras(c), Prazos(c) } + Classificacoes(c) + Pagamentos(c);
    Antecipa(c, passos, DescargasSimultaneas);
}

// Builds its step again instead of receiving it from AntecipaReferencias, so the stage can also
// run without the read-ahead.
QString AtualizaDadosGuias(ContextoSync& c)
{
    return Etapa(c, Guias(c));
}

QString AtualizaDadosTransportadora(ContextoSync& c)
{
    return Etapa(c, Transportadoras(c));
}

QString AtualizaDadosPrazo(ContextoSync& c)
{
    return Etapa(c, Prazos(c));
}

// Runs its steps in list order and stops at the first error, except for a failed read of the
// product groups. The overall bar moves once for the whole stage, not once per step.
QString AtualizaDadosClassProd(ContextoSync& c)
{
    const QVector<Descarga> passos = Classificacoes(c);
    for (qsizetype i = 0; i < passos.size(); ++i) {
        const Descarga& d = passos[i];
        // Position 1 is the product groups, as ordered in Classificacoes. Reading and writing are
        // done apart here because only a failure of the read may be forgiven.
        if (i == 1) {
            // Product groups: a back office without them (a gateway message) is skipped without a
            // line.
            TabelaResultado t;
            // Must be set before the read, since LeDescarga receives the table with this choice
            // already made.
            t.adiaLinhas = true;
            if (LeDescarga(c, d.sql, d.timeoutMs, d.cabecalho, &t).isEmpty()) {
                // Once the groups have been read, an error while writing them is a real one and
                // ends the stage like any other.
                const QString erro = GravaDescarga(c, d, t);
                if (!erro.isEmpty())
                    return erro;
            }
            // Reached whether the groups were written or skipped; it keeps the same step from
            // going through Baixa below.
            continue;
        }
        const QString erro = Baixa(c, d);
        if (!erro.isEmpty())
            return erro;
    }
    c.progresso.AvancaGeral();
    return {};
}

// Unlike the product groups, none of these steps is optional: the first error ends the stage, the
// remaining steps are not run and the overall bar does not move.
QString AtualizaDadosPagamentos(ContextoSync& c)
{
    for (const Descarga& d : Pagamentos(c)) {
        const QString erro = Baixa(c, d);
        if (!erro.isEmpty())
            return erro;
    }
    // One advance for all five steps, so this stage counts on the overall bar as much as a
    // single-step stage such as AtualizaDadosPrazo.
    c.progresso.AvancaGeral();
    return {};
}

} // namespace vendas
