#include "order/BuscaCliente.h"

#include "app/uDMConta.h"
#include "order/Catalogo.h"
#include "order/IndicesCatalogo.h"
#include "store/Db.h"

namespace vendas {

namespace {

bool Carrega(TDMConta& dm, bool doRepresentante, const QVariant& representante, const QString& valor,
    const QString& uf, const QString& cidade, MemTable* out, QString* erro)
{
    MemTable t = TabelaClientes();
    Query q(dm.db, SqlBuscaClientes(doRepresentante));
    VinculaBuscaClientes(q, doRepresentante, representante, valor, uf, cidade);
    QString e;
    if (!t.carrega(q, &e)) {
        if (erro)
            *erro = e;
        return false;
    }
    *out = std::move(t);
    return true;
}

} // namespace

MemTable TabelaClientes()
{
    return MemTable({
        { QStringLiteral("cliente_id"), TipoCampo::Int },
        { QStringLiteral("codigo"), TipoCampo::Int },
        { QStringLiteral("nome"), TipoCampo::Text, 50 },
        { QStringLiteral("cnpj_cpf"), TipoCampo::Text, 18 },
        { QStringLiteral("guia"), TipoCampo::Int },
        { QStringLiteral("cod_transp"), TipoCampo::Int },
        { QStringLiteral("cod_prazo"), TipoCampo::Int },
        { QStringLiteral("forma"), TipoCampo::Int },
        { QStringLiteral("opcao_preco"), TipoCampo::Text, 1 },
        { QStringLiteral("bloqueado"), TipoCampo::Text, 1 },
        { QStringLiteral("motivo"), TipoCampo::Text, 100 },
        { QStringLiteral("fantasia"), TipoCampo::Text, 50 },
    });
}

int LimiteClientes()
{
    return 50;
}

QString SqlBuscaClientes(bool doRepresentante)
{
    // The rows of the list are chosen first (ids in name order), then read whole. Names take one
    // of two ways, as in the product search: when the name index lists at most :teto candidates
    // only those customers are read and sorted; otherwise (a common fragment, a short text, no
    // text at all) the names are walked in order through clientes_nome_idx, or
    // clientes_guia_nome_idx for a representative, which also carry the filter columns, until the
    // list is full. Customers found by their document alone are added from clientes_cnpj_cpf_idx
    // (an empty text matches every name, so it adds nothing there).
    const QString filtros = QStringLiteral(" AND (coalesce(:uf, '') = '' OR n.uf = :uf) AND "
                                           "(coalesce(:cidade, '') = '' OR n.cidade = :cidade) %1")
                                .arg(doRepresentante ? QStringLiteral("AND n.guia = :guia")
                                                     : QStringLiteral("AND n.nome <> :placeholder"));
    return QStringLiteral(
        "WITH candidatos (id) AS MATERIALIZED ("
        "  SELECT rowid FROM clientes_nome_busca"
        "   WHERE :usaIndice = 1 AND clientes_nome_busca MATCH :frase LIMIT :teto + 1),"
        " poucos (sim) AS MATERIALIZED (SELECT :usaIndice = 1 AND count(*) <= :teto FROM candidatos)"
        " SELECT c.cliente_id, c.codigo, c.nome, c.cnpj_cpf, c.guia, c.cod_transp, c.cod_prazo, c.forma,"
        " c.opcao_preco, 'N' AS bloqueado, '' AS motivo, c.fantasia"
        " FROM (SELECT * FROM ("
        "   SELECT * FROM ("
        "    SELECT n.nome AS nome, n.cliente_id AS id FROM candidatos CROSS JOIN clientes n"
        "     ON n.cliente_id = candidatos.id"
        "     WHERE sem_acento_like(n.nome, :padrao)%1"
        "     ORDER BY n.nome, n.cliente_id"
        "     LIMIT CASE WHEN (SELECT sim FROM poucos) THEN :limite ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT n.nome, n.cliente_id FROM clientes n"
        "     WHERE sem_acento_like(n.nome, :padrao)%1"
        "     ORDER BY n.nome, n.cliente_id"
        "     LIMIT CASE WHEN (SELECT sim FROM poucos) THEN 0 ELSE :limite END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT n.nome, n.cliente_id FROM clientes n"
        "     WHERE n.cnpj_cpf = :valor AND :padrao <> '%%'"
        "      AND sem_acento_like(n.nome, :padrao) IS NOT 1%1"
        "     ORDER BY n.nome, n.cliente_id LIMIT :limite))"
        "  ORDER BY nome, id LIMIT :limite) AS s"
        " JOIN clientes c ON c.cliente_id = s.id"
        " ORDER BY s.nome, s.id")
        .arg(filtros);
}

void VinculaBuscaClientes(Query& q, bool doRepresentante, const QVariant& representante, const QString& valor,
    const QString& uf, const QString& cidade)
{
    const BuscaPorNome nome = PreparaBuscaPorNome(valor);
    q.bind(QStringLiteral("padrao"), nome.padrao)
        .bind(QStringLiteral("usaIndice"), nome.usaIndice ? 1 : 0)
        .bind(QStringLiteral("frase"), nome.frase)
        .bind(QStringLiteral("teto"), TetoIndiceNome())
        .bind(QStringLiteral("valor"), QString(valor))
        .bind(QStringLiteral("uf"), QString(uf))
        .bind(QStringLiteral("cidade"), QString(cidade))
        .bind(QStringLiteral("limite"), LimiteClientes());
    if (doRepresentante)
        q.bind(QStringLiteral("guia"), representante);
    else
        q.bind(QStringLiteral("placeholder"), QString(50, QLatin1Char('*')));
}

bool GetCliente(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade, MemTable* out,
    QString* erro)
{
    return Carrega(dm, false, QVariant(), valor, uf, cidade, out, erro);
}

bool GetClienteDoRepresentante(TDMConta& dm, const QString& valor, const QString& uf, const QString& cidade,
    MemTable* out, QString* erro)
{
    const int repr = dm.BASE_DADOS == QLatin1Char('F') ? dm.estado.AtendenteLogin : dm.estado.UsuarioLogin;
    return Carrega(dm, true, QVariant(repr), valor, uf, cidade, out, erro);
}

} // namespace vendas
