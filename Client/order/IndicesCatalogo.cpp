#include "order/IndicesCatalogo.h"

#include "common/SemAcento.h"
#include "store/Db.h"

#include <QHash>
#include <sqlite3.h>

namespace vendas {

const QStringList& IndicesCatalogo()
{
    static const QStringList indices = {
        // Saved order lines by product, colour and size: the stock sums of every catalogue query.
        QStringLiteral("CREATE INDEX IF NOT EXISTS pedidos_cores_produto_idx"
                       " ON pedidos_cores (cod_prod, cod_cor, tamanho, pedido_id, enviar, quant)"),
        // Production and pending back-office orders summed by product (and colour and size) without
        // reading the table rows.
        QStringLiteral("CREATE INDEX IF NOT EXISTS estoque_producao_soma_idx ON estoque_producao (cod_prod, "
                       "cor, tamanho, quant)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS pedido_pend_soma_idx ON pedido_pend (cod_prod, cor, tamanho, quant)"),
        // Lines of the order being edited by product: the search list subtracts them.
        QStringLiteral("CREATE INDEX IF NOT EXISTS conta_itens_produto_idx ON conta_itens (cod_prod, quant)"),
        // Free search by barcode and by global id.
        QStringLiteral("CREATE INDEX IF NOT EXISTS produtos_cod_barra_idx ON produtos (cod_barra)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS produtos_id_global_idx ON produtos (id_global)"),
        // Free search by name: the name test runs over this narrow index of the active products, in
        // the order the list is shown, instead of over the product rows (which carry photos); a
        // page stops reading as soon as it is full.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS produtos_nome_idx ON produtos (nome, codigo) WHERE inativo = 'N'"),
        // Customer search: the names in list order (name, then id) with the columns of the
        // filters (state, city, representative), so that walking the names tests the filters
        // without reading the rows; the same for one representative's customers; and the
        // document, looked up exactly.
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_nome_idx"
                       " ON clientes (nome, cliente_id, uf, cidade, guia)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_guia_nome_idx"
                       " ON clientes (guia, nome, cliente_id, uf, cidade)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS clientes_cnpj_cpf_idx ON clientes (cnpj_cpf)"),
    };
    return indices;
}

bool CriaIndicesCatalogo(Db& db, QString* erro)
{
    for (const QString& sql : IndicesCatalogo())
        if (!db.exec(sql, erro))
            return false;
    return true;
}

namespace {

IndiceNome Indice(const QString& origem)
{
    const QString t = origem + QStringLiteral("_nome_busca");
    return { t, origem, { t + QStringLiteral("_ai"), t + QStringLiteral("_ad"), t + QStringLiteral("_au") } };
}

void DefineErro(QString* erro, const QString& e)
{
    if (erro)
        *erro = e;
}

// The folded form of a UTF-8 text, NUL-terminated, in memory from sqlite3_malloc64 (null when
// there is none to be had).
char* Dobrado(const char* texto, std::size_t n)
{
    auto* d = static_cast<char*>(sqlite3_malloc64(n + 1));
    if (d)
        d[SemAcento::DobraUtf8(texto, n, d)] = '\0';
    return d;
}

// LIKE over the folded forms. The pattern is folded once per statement run (SQLite keeps it
// with the constant argument); a value with no byte above 127 needs no folding, since LIKE itself
// folds ASCII case.
void SemAcentoLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* padraoTexto = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const auto* valor = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!padraoTexto || !valor) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto n = std::size_t(sqlite3_value_bytes(argv[0]));

    auto* padrao = static_cast<char*>(sqlite3_get_auxdata(ctx, 1));
    char* novo = nullptr;
    if (!padrao) {
        padrao = novo = Dobrado(padraoTexto, std::size_t(sqlite3_value_bytes(argv[1])));
        if (!novo) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }

    int confere = 0;
    if (SemAcento::SoAscii(valor, n)) {
        confere = sqlite3_strlike(padrao, valor, 0) == 0;
    } else if (n < 256) {
        char dobrado[256];
        dobrado[SemAcento::DobraUtf8(valor, n, dobrado)] = '\0';
        confere = sqlite3_strlike(padrao, dobrado, 0) == 0;
    } else if (char* dobrado = Dobrado(valor, n)) {
        confere = sqlite3_strlike(padrao, dobrado, 0) == 0;
        sqlite3_free(dobrado);
    } else {
        sqlite3_free(novo);
        sqlite3_result_error_nomem(ctx);
        return;
    }
    // Handed over only now: SQLite may free it at once when the pattern is not a constant.
    if (novo)
        sqlite3_set_auxdata(ctx, 1, novo, sqlite3_free);
    sqlite3_result_int(ctx, confere);
}

// True when every statement of the definition is stored as written.
bool IndiceAtual(Db& db, const IndiceNome& ind, bool* atual, QString* erro)
{
    Query q(db,
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE (type = 'table' AND name = :tabela)"
                       " OR (type = 'trigger' AND tbl_name = :origem)"));
    q.bind(QStringLiteral("tabela"), ind.tabela).bind(QStringLiteral("origem"), ind.origem);
    QHash<QString, QString> guardado;
    while (q.next())
        guardado.insert(q.value(0).toString(), q.value(1).toString());
    if (!q.error().isEmpty()) {
        DefineErro(erro, q.error());
        return false;
    }
    const QStringList def = DefinicaoIndiceNome(ind);
    const QStringList nomes = QStringList { ind.tabela } + ind.gatilhos;
    *atual = true;
    for (int i = 0; i < nomes.size(); ++i)
        if (guardado.value(nomes[i]) != def[i])
            *atual = false;
    return true;
}

// Drops and makes the index again, filled from its table, in one transaction.
bool RefazIndice(Db& db, const IndiceNome& ind, QString* erro)
{
    Transaction t(db);
    if (!t.begun()) {
        DefineErro(erro, t.error());
        return false;
    }
    QStringList sql;
    for (const QString& g : ind.gatilhos)
        sql << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(g);
    sql << QStringLiteral("DROP TABLE IF EXISTS %1").arg(ind.tabela);
    const QStringList def = DefinicaoIndiceNome(ind);
    sql << def.first();
    sql << QStringLiteral("INSERT INTO %1 (rowid, nome) SELECT rowid, nome FROM %2")
               .arg(ind.tabela, ind.origem);
    sql << def.mid(1);
    QString e;
    for (const QString& s : sql) {
        if (!db.exec(s, &e)) {
            DefineErro(erro, e);
            return false;
        }
    }
    if (!t.commit()) {
        DefineErro(erro, t.error());
        return false;
    }
    return true;
}

} // namespace

const IndiceNome& IndiceNomeProdutos()
{
    static const IndiceNome i = Indice(QStringLiteral("produtos"));
    return i;
}

const IndiceNome& IndiceNomeClientes()
{
    static const IndiceNome i = Indice(QStringLiteral("clientes"));
    return i;
}

QString TabelaBuscaNome()
{
    return IndiceNomeProdutos().tabela;
}

QStringList GatilhosBuscaNome()
{
    return IndiceNomeProdutos().gatilhos;
}

QStringList DefinicaoIndiceNome(const IndiceNome& ind)
{
    // Without a stored copy of the names ("content=''"), deleted by rowid alone
    // ("contentless_delete"); the tokenizer folds case and accents, joining at least the letters
    // SemAcento joins, so every name a search matches is among the rows it returns, and the
    // search then tests each with sem_acento_like itself. The insert trigger first removes a row
    // left behind under a reused rowid (written by a connection without recursive triggers, see
    // LocalStore).
    const QString& t = ind.tabela;
    const QString& o = ind.origem;
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5"
                       " (nome, content = '', contentless_delete = 1,"
                       " tokenize = 'trigram remove_diacritics 1')")
            .arg(t),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN"
                       " DELETE FROM %3 WHERE rowid = new.rowid;"
                       " INSERT INTO %3 (rowid, nome) VALUES (new.rowid, new.nome);"
                       " END")
            .arg(ind.gatilhos[0], o, t),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN"
                       " DELETE FROM %3 WHERE rowid = old.rowid;"
                       " END")
            .arg(ind.gatilhos[1], o, t),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2"
                       " WHEN old.nome IS NOT new.nome OR old.rowid IS NOT new.rowid BEGIN"
                       " DELETE FROM %3 WHERE rowid = old.rowid;"
                       " INSERT INTO %3 (rowid, nome) VALUES (new.rowid, new.nome);"
                       " END")
            .arg(ind.gatilhos[2], o, t),
    };
}

bool RegistraSemAcentoLike(Db& db, QString* erro)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "sem_acento_like", 2,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, SemAcentoLike, nullptr, nullptr,
        nullptr);
    if (rc != SQLITE_OK) {
        DefineErro(erro, db.lastError());
        return false;
    }
    return true;
}

BuscaPorNome PreparaBuscaPorNome(const QString& texto)
{
    BuscaPorNome b;
    b.padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    QString dobrado = SemAcento::Dobra(texto);
    // The index drops every combining mark it does not fold away; count only what it sees.
    int letras = 0;
    for (const char32_t c : dobrado.toUcs4())
        if (c < 0x0300 || c > 0x036F)
            ++letras;
    b.usaIndice = letras >= 3 && !texto.contains(QLatin1Char('%')) && !texto.contains(QLatin1Char('_'));
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    b.frase = QLatin1Char('"') + dobrado + QLatin1Char('"');
    return b;
}

bool CriaBuscaNome(Db& db, QString* erro)
{
    if (!RegistraSemAcentoLike(db, erro))
        return false;
    for (const IndiceNome* ind : { &IndiceNomeProdutos(), &IndiceNomeClientes() }) {
        bool atual = false;
        if (!IndiceAtual(db, *ind, &atual, erro))
            return false;
        if (!atual && !RefazIndice(db, *ind, erro))
            return false;
    }
    return true;
}

} // namespace vendas
