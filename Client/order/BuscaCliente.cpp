#include "order/BuscaCliente.h"

#include "app/uDMConta.h"
#include "order/BuscaNome.h"
#include "store/Db.h"

namespace vendas {

namespace {

// Most customers of one representative, or of one state, for which a search restricted to them
// walks their names in order rather than reading the name index (measured with bench/catalogue).
constexpr int kClientesParaAndar = 3000;

bool Carrega(TDMConta& dm, bool doRepresentante, const QVariant& representante, const QString& valor,
    const QString& uf, const QString& cidade, MemTable* out, QString* erro)
{
    // Rows written since the last search go into the name index first; should that fail, the
    // search reads them apart and is right all the same.
    AtualizaBuscaNome(dm.db, IndiceNomeClientes());
    MemTable t = TabelaClientes();
    Query q(dm.db, SqlBuscaClientes(doRepresentante));
    VinculaBuscaClientes(dm.db, q, doRepresentante, representante, valor, uf, cidade);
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
    // The rows of the list are chosen first (ids in name order), then read whole. Names take one of
    // two ways, as in the product search: a text the name index serves reads the index in name order
    // (BuscaNome.h) until the list is full, with the customers written since the index was last
    // brought up to date read apart from the queue; other texts (short, with wildcards, or none at
    // all), and any text in a search restricted to a representative or a state with few customers,
    // walk the names in order through clientes_nome_idx, clientes_guia_nome_idx for a representative
    // or clientes_uf_nome_idx for a state, which also carry the filter columns. Customers found by
    // their document alone are added from clientes_cnpj_cpf_idx (an empty text matches every name, so
    // it adds nothing there).
    const QString filtros = QStringLiteral(" AND (coalesce(:uf, '') = '' OR n.uf = :uf)"
                                           " AND (coalesce(:cidade, '') = '' OR n.cidade = :cidade) %1")
                                .arg(doRepresentante ? QStringLiteral("AND n.guia = :guia")
                                                     : QStringLiteral("AND n.nome <> :placeholder"));
    return QStringLiteral(
        "SELECT c.cliente_id, c.codigo, c.nome, c.cnpj_cpf, c.guia, c.cod_transp, c.cod_prazo, c.forma,"
        " c.opcao_preco, 'N' AS bloqueado, '' AS motivo, c.fantasia"
        " FROM (SELECT * FROM ("
        "   SELECT * FROM ("
        "    SELECT n.nome AS nome, n.cliente_id AS id FROM clientes_nome_busca"
        "     JOIN clientes_nome_ordem o ON o.ordem = clientes_nome_busca.rowid"
        "     JOIN clientes n ON n.cliente_id = o.id"
        "     WHERE :usaIndice = 1 AND clientes_nome_busca MATCH :frase"
        "      AND sem_acento_like(n.nome, :padrao)%1"
        "      AND o.id NOT IN (SELECT id FROM clientes_nome_busca_fila)"
        "     ORDER BY clientes_nome_busca.rowid"
        "     LIMIT CASE WHEN :usaIndice = 1 THEN :limite ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT n.nome, n.cliente_id FROM clientes n"
        "     WHERE :usaIndice = 1 AND n.cliente_id IN (SELECT id FROM clientes_nome_busca_fila)"
        "      AND sem_acento_like(n.nome, :padrao)%1"
        "     ORDER BY n.nome, n.cliente_id"
        "     LIMIT CASE WHEN :usaIndice = 1 THEN :limite ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT n.nome, n.cliente_id FROM clientes n"
        "     WHERE sem_acento_like(n.nome, :padrao)%1"
        "     ORDER BY n.nome, n.cliente_id"
        "     LIMIT CASE WHEN :usaIndice = 0 AND coalesce(:uf, '') = '' THEN :limite ELSE 0 END)"
        "   UNION ALL"
        "   SELECT * FROM ("
        "    SELECT n.nome, n.cliente_id FROM clientes n"
        "     WHERE n.uf = :uf AND sem_acento_like(n.nome, :padrao)%1"
        "     ORDER BY n.nome, n.cliente_id"
        "     LIMIT CASE WHEN :usaIndice = 0 AND coalesce(:uf, '') <> '' THEN :limite ELSE 0 END)"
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

void VinculaBuscaClientes(Db& db, Query& q, bool doRepresentante, const QVariant& representante,
    const QString& valor, const QString& uf, const QString& cidade)
{
    BuscaPorNome nome = PreparaBuscaPorNome(db, IndiceNomeClientes(), valor);
    // A representative's list holds only their own customers. The name index lists the matches
    // of every representative, and stops only when the list is full: for one with a small share
    // of the customers it reads nearly all the matches. Walking that representative's own names
    // (clientes_guia_nome_idx) reads at most their customers, which is quicker up to a few
    // thousand of them.
    // The same holds for a state: its own names are walked through clientes_uf_nome_idx.
    auto poucos = [&db](const char* coluna, const QVariant& valor) {
        Query conta(db,
            QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM clientes WHERE %1 = :valor LIMIT :teto + 1)")
                .arg(QLatin1String(coluna)));
        conta.bind(QStringLiteral("valor"), valor).bind(QStringLiteral("teto"), kClientesParaAndar);
        QVariant n;
        return conta.primeiroValor(&n) && n.toInt() <= kClientesParaAndar;
    };
    if (nome.usaIndice
        && ((doRepresentante && poucos("guia", representante)) || (!uf.isEmpty() && poucos("uf", uf))))
        nome.usaIndice = false;
    q.bind(QStringLiteral("padrao"), nome.padrao)
        .bind(QStringLiteral("usaIndice"), nome.usaIndice ? 1 : 0)
        .bind(QStringLiteral("frase"), nome.frase)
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
