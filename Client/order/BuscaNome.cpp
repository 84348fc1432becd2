#include "order/BuscaNome.h"

#include "common/SemAcento.h"
#include "store/Db.h"

#include <QHash>
#include <QVariant>
#include <sqlite3.h>
#include <vector>

namespace vendas {

namespace {

// Distance between two places given afresh: names written later fit between two neighbours a
// million at a time, or halving the gap some twenty times, before every place is given again.
constexpr qint64 kPasso = qint64(1) << 20;

// Most trigrams a text of one or two characters is looked up by; more mean a common text, which
// walking the names serves quickly.
constexpr int kMaxTermos = 300;

// What is indexed of a name: the name and two marker characters, so that its last letters also
// begin trigrams.
const char* const kNomeIndexado = "%1.nome || char(1, 1)";

IndiceNome Indice(
    const QString& origem, const QString& desempate, const QString& filtro, const QStringList& vigiadas)
{
    const QString t = origem + QStringLiteral("_nome_busca");
    const QString o = origem + QStringLiteral("_nome_ordem");
    return { origem, desempate, filtro, vigiadas, t, origem + QStringLiteral("_nome_termos"), o,
        t + QStringLiteral("_fila"), o + QStringLiteral("_id_idx"),
        { t + QStringLiteral("_ai"), t + QStringLiteral("_ad"), t + QStringLiteral("_au") } };
}

void DefineErro(QString* erro, const QString& e)
{
    if (erro)
        *erro = e;
}

bool ExecTodos(Db& db, const QStringList& sql, QString* erro)
{
    QString e;
    for (const QString& s : sql) {
        if (!db.exec(s, &e)) {
            DefineErro(erro, e);
            return false;
        }
    }
    return true;
}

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

// The names of the objects of one index, in the order of DefinicaoIndiceNome.
QStringList Objetos(const IndiceNome& ind)
{
    return QStringList { ind.tabela, ind.termos, ind.fila, ind.ordem, ind.indiceOrdem } + ind.gatilhos;
}

// True when every statement of the definition is stored as written.
bool IndiceAtual(Db& db, const IndiceNome& ind, bool* atual, QString* erro)
{
    const QStringList nomes = Objetos(ind);
    QStringList marcas;
    for (int i = 0; i < nomes.size(); ++i)
        marcas << QStringLiteral(":n%1").arg(i);
    Query q(
        db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name IN (%1)").arg(marcas.join(u',')));
    for (int i = 0; i < nomes.size(); ++i)
        q.bind(marcas[i], nomes[i]);
    QHash<QString, QString> guardado;
    while (q.next())
        guardado.insert(q.value(0).toString(), q.value(1).toString());
    if (!q.error().isEmpty()) {
        DefineErro(erro, q.error());
        return false;
    }
    const QStringList def = DefinicaoIndiceNome(ind);
    *atual = true;
    for (int i = 0; i < nomes.size(); ++i)
        if (guardado.value(nomes[i]) != def[i])
            *atual = false;
    return true;
}

// Every indexed row gets its place afresh, in name order: the order table and the full-text
// table are emptied and filled from the table, and the queue emptied.
bool Renumera(Db& db, const IndiceNome& ind, QString* erro)
{
    return ExecTodos(db,
        { QStringLiteral("DELETE FROM %1").arg(ind.ordem),
            QStringLiteral("INSERT INTO %1 (%1) VALUES ('delete-all')").arg(ind.tabela),
            QStringLiteral("INSERT INTO %1 (ordem, id)"
                           " SELECT row_number() OVER (ORDER BY nome, %2) * %3, rowid FROM %4 WHERE %5")
                .arg(ind.ordem, ind.desempate)
                .arg(kPasso)
                .arg(ind.origem, ind.filtro),
            QStringLiteral(
                "INSERT INTO %1 (rowid, nome) SELECT o.ordem, %2 FROM %3 o JOIN %4 n ON n.rowid = o.id")
                .arg(ind.tabela, QString::fromLatin1(kNomeIndexado).arg(QStringLiteral("n")), ind.ordem,
                    ind.origem),
            QStringLiteral("DELETE FROM %1").arg(ind.fila) },
        erro);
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
    for (const QString& tabela : { ind.termos, ind.tabela, ind.fila, ind.ordem })
        sql << QStringLiteral("DROP TABLE IF EXISTS %1").arg(tabela);
    sql << DefinicaoIndiceNome(ind);
    if (!ExecTodos(db, sql, erro) || !Renumera(db, ind, erro))
        return false;
    if (!t.commit()) {
        DefineErro(erro, t.error());
        return false;
    }
    return true;
}

// An indexed row of the queue, and the places of its neighbours in name order.
struct Novo {
    QVariant id, nome, desempate;
    QVariant antes, depois; // null: no neighbour on that side
};

// Gives each row of the queue a place between its neighbours (the nearest rows in name order
// that have a place). Rows that share a gap are spread evenly across it. *cheio tells that a gap
// has no room left; the caller then gives every place afresh.
bool Encaixa(Db& db, const IndiceNome& ind, bool* cheio, QString* erro)
{
    const QString naFila = QStringLiteral("(SELECT id FROM %1)").arg(ind.fila);
    if (!ExecTodos(db,
            { QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT ordem FROM %2 WHERE id IN %3)")
                    .arg(ind.tabela, ind.ordem, naFila),
                QStringLiteral("DELETE FROM %1 WHERE id IN %2").arg(ind.ordem, naFila) },
            erro))
        return false;

    std::vector<Novo> novos;
    Query q(db,
        QStringLiteral("SELECT rowid, nome, %1 FROM %2 WHERE rowid IN %3 AND %4 ORDER BY nome, %1")
            .arg(ind.desempate, ind.origem, naFila, ind.filtro));
    while (q.next())
        novos.push_back({ q.value(0), q.value(1), q.value(2), {}, {} });
    if (!q.error().isEmpty()) {
        DefineErro(erro, q.error());
        return false;
    }
    // The neighbours come from the table's own name index (produtos_nome_idx, clientes_nome_idx).
    // Between two rows of the queue, in name order, every indexed row has a place: so a row's
    // nearest placed neighbour is looked up only as far as the previous (or next) row of the
    // queue, and when there is none in between it is that row's neighbour too. Each lookup is
    // then a short range, however the queue's rows lie together.
    const QString vizinho = QStringLiteral("SELECT o.ordem FROM %1 JOIN %2 o ON o.id = %1.rowid"
                                           " WHERE %3 AND (%1.nome, %1.%4) %5 (:nome, :desempate) %7"
                                           " ORDER BY %1.nome %6, %1.%4 %6 LIMIT 1");
    const QString limite = QStringLiteral("AND (%1.nome, %1.%2) %3 (:nomeLimite, :desempateLimite)");
    auto consulta = [&](bool antes, bool limitada) {
        return vizinho.arg(ind.origem, ind.ordem, ind.filtro, ind.desempate,
            antes ? QStringLiteral("<") : QStringLiteral(">"),
            antes ? QStringLiteral("DESC") : QStringLiteral("ASC"),
            limitada
                ? limite.arg(ind.origem, ind.desempate, antes ? QStringLiteral(">") : QStringLiteral("<"))
                : QString());
    };
    Query antes(db, consulta(true, false)), antesLimitada(db, consulta(true, true));
    Query depois(db, consulta(false, false)), depoisLimitada(db, consulta(false, true));
    auto procura = [&](Query& q, const Novo& n, const Novo* limiteNovo, QVariant* valor) {
        q.reset();
        q.bind(QStringLiteral("nome"), n.nome).bind(QStringLiteral("desempate"), n.desempate);
        if (limiteNovo)
            q.bind(QStringLiteral("nomeLimite"), limiteNovo->nome)
                .bind(QStringLiteral("desempateLimite"), limiteNovo->desempate);
        if (!q.primeiroValor(valor)) {
            DefineErro(erro, q.error());
            return false;
        }
        return true;
    };
    for (size_t i = 0; i < novos.size(); ++i) {
        const Novo* anterior = i > 0 ? &novos[i - 1] : nullptr;
        if (!procura(anterior ? antesLimitada : antes, novos[i], anterior, &novos[i].antes))
            return false;
        if (anterior && novos[i].antes.isNull())
            novos[i].antes = anterior->antes;
    }
    for (size_t i = novos.size(); i-- > 0;) {
        const Novo* seguinte = i + 1 < novos.size() ? &novos[i + 1] : nullptr;
        if (!procura(seguinte ? depoisLimitada : depois, novos[i], seguinte, &novos[i].depois))
            return false;
        if (seguinte && novos[i].depois.isNull())
            novos[i].depois = seguinte->depois;
    }

    Query insereOrdem(db, QStringLiteral("INSERT INTO %1 (ordem, id) VALUES (:o, :id)").arg(ind.ordem));
    Query insereBusca(
        db, QStringLiteral("INSERT INTO %1 (rowid, nome) VALUES (:o, :nome || char(1, 1))").arg(ind.tabela));
    for (size_t i = 0; i < novos.size();) {
        // The run of rows that fall in the same gap.
        size_t fim = i + 1;
        while (
            fim < novos.size() && novos[fim].antes == novos[i].antes && novos[fim].depois == novos[i].depois)
            ++fim;
        const qint64 m = qint64(fim - i);
        const qint64 de = novos[i].antes.isNull() ? 0 : novos[i].antes.toLongLong();
        const qint64 ate = novos[i].depois.isNull() ? de + (m + 1) * kPasso : novos[i].depois.toLongLong();
        if (ate - de <= m) {
            *cheio = true;
            return true;
        }
        for (qint64 j = 0; j < m; ++j) {
            const Novo& n = novos[size_t(i + j)];
            const qint64 lugar = de + qint64(static_cast<__int128>(ate - de) * (j + 1) / (m + 1));
            insereOrdem.bind(QStringLiteral("o"), lugar).bind(QStringLiteral("id"), n.id);
            insereBusca.bind(QStringLiteral("o"), lugar).bind(QStringLiteral("nome"), n.nome);
            if (!insereOrdem.exec() || !insereBusca.exec()) {
                DefineErro(erro, insereOrdem.error().isEmpty() ? insereBusca.error() : insereOrdem.error());
                return false;
            }
        }
        i = fim;
    }
    return ExecTodos(db, { QStringLiteral("DELETE FROM %1").arg(ind.fila) }, erro);
}

} // namespace

const IndiceNome& IndiceNomeProdutos()
{
    static const IndiceNome i
        = Indice(QStringLiteral("produtos"), QStringLiteral("codigo"), QStringLiteral("inativo = 'N'"),
            { QStringLiteral("nome"), QStringLiteral("codigo"), QStringLiteral("inativo") });
    return i;
}

const IndiceNome& IndiceNomeClientes()
{
    static const IndiceNome i = Indice(QStringLiteral("clientes"), QStringLiteral("cliente_id"),
        QStringLiteral("1"), { QStringLiteral("nome") });
    return i;
}

bool TabelaDeIndiceDeNomes(const QString& nome)
{
    const QString n = nome.toLower();
    for (const IndiceNome* ind : { &IndiceNomeProdutos(), &IndiceNomeClientes() })
        if (n == ind->tabela || n.startsWith(ind->tabela + QLatin1Char('_')) || n == ind->termos
            || n == ind->ordem || n == ind->fila)
            return true;
    return false;
}

QStringList DefinicaoIndiceNome(const IndiceNome& ind)
{
    // The full-text table keeps no copy of the names ("content=''") and deletes by rowid alone
    // ("contentless_delete"); its tokenizer folds case and accents, joining at least the letters
    // SemAcento joins, so every name a search matches is among the rows it returns, and the
    // search then tests each with sem_acento_like itself. The queue has no key: a row noted twice
    // is placed once, and no conflict can make a write fail.
    const QString& o = ind.origem;
    const QString& f = ind.fila;
    QStringList mudou { QStringLiteral("old.rowid IS NOT new.rowid") };
    for (const QString& c : ind.vigiadas)
        mudou << QStringLiteral("old.%1 IS NOT new.%1").arg(c);
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5"
                       " (nome, content = '', contentless_delete = 1,"
                       " tokenize = 'trigram remove_diacritics 1')")
            .arg(ind.tabela),
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5vocab (%2, 'row')").arg(ind.termos, ind.tabela),
        QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(f),
        QStringLiteral("CREATE TABLE %1 (ordem INTEGER PRIMARY KEY, id INTEGER NOT NULL)").arg(ind.ordem),
        QStringLiteral("CREATE INDEX %1 ON %2 (id)").arg(ind.indiceOrdem, ind.ordem),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN"
                       " INSERT INTO %3 (id) VALUES (new.rowid);"
                       " END")
            .arg(ind.gatilhos[0], o, f),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN"
                       " INSERT INTO %3 (id) VALUES (old.rowid);"
                       " END")
            .arg(ind.gatilhos[1], o, f),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 WHEN %4 BEGIN"
                       " INSERT INTO %3 (id) VALUES (old.rowid);"
                       " INSERT INTO %3 (id) VALUES (new.rowid);"
                       " END")
            .arg(ind.gatilhos[2], o, f, mudou.join(QStringLiteral(" OR "))),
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

BuscaPorNome PreparaBuscaPorNome(Db& db, const IndiceNome& ind, const QString& texto)
{
    BuscaPorNome b;
    b.padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    if (texto.contains(QLatin1Char('%')) || texto.contains(QLatin1Char('_')))
        return b;
    const QString dobrado = SemAcento::Dobra(texto);
    auto frase = [](QString t) {
        return QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    // The index drops every combining mark it does not fold away; count only what it sees.
    int letras = 0;
    bool ascii = true;
    for (const char32_t c : dobrado.toUcs4()) {
        if (c < 0x0300 || c > 0x036F)
            ++letras;
        ascii = ascii && c < 0x80;
    }
    if (letras >= 3) {
        b.frase = frase(dobrado);
        b.usaIndice = true;
        return b;
    }
    if (letras == 0 || !ascii)
        return b;
    // One or two plain characters: the trigrams that begin with them, as the index writes them
    // (folded to small letters).
    const QString de = dobrado.toLower();
    QString ate = de;
    ate.back() = QChar(ate.back().unicode() + 1);
    Query q(db,
        QStringLiteral("SELECT term FROM %1 WHERE term >= :de AND term < :ate LIMIT :max").arg(ind.termos));
    q.bind(QStringLiteral("de"), de)
        .bind(QStringLiteral("ate"), ate)
        .bind(QStringLiteral("max"), kMaxTermos + 1);
    QStringList termos;
    while (q.next())
        termos << frase(q.value(0).toString());
    if (!q.error().isEmpty() || termos.size() > kMaxTermos)
        return b;
    // No trigram begins with the text: no name has it, and the text alone (too short to be
    // a trigram) finds nothing in the index.
    b.frase = termos.isEmpty() ? frase(de) : termos.join(QStringLiteral(" OR "));
    b.usaIndice = true;
    return b;
}

bool AtualizaBuscaNome(Db& db, const IndiceNome& ind, QString* erro)
{
    if (db.inTransaction())
        return true; // the searches stay right; the rows are placed at a later call
    bool ok = false;
    QString e;
    const QVariant ha = db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(ind.fila), &ok, &e);
    if (!ok) {
        DefineErro(erro, e);
        return false;
    }
    if (!ha.toBool())
        return true;
    Transaction t(db);
    if (!t.begun()) {
        DefineErro(erro, t.error());
        return false;
    }
    const qint64 naFila
        = db.scalar(QStringLiteral("SELECT count(DISTINCT id) FROM %1").arg(ind.fila), &ok, &e).toLongLong();
    const qint64 total
        = ok ? db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(ind.ordem), &ok, &e).toLongLong() : 0;
    if (!ok) {
        DefineErro(erro, e);
        return false;
    }
    // Placing a row costs some three times what giving it a place afresh does, but the latter
    // is paid for every row: with more rows in the queue than places, every place is given again.
    bool tudo = naFila > total;
    if (!tudo && !Encaixa(db, ind, &tudo, erro))
        return false;
    if (tudo && !Renumera(db, ind, erro))
        return false;
    if (!t.commit()) {
        DefineErro(erro, t.error());
        return false;
    }
    return true;
}

bool AtualizaBuscaNome(Db& db, QString* erro)
{
    return AtualizaBuscaNome(db, IndiceNomeProdutos(), erro)
        && AtualizaBuscaNome(db, IndiceNomeClientes(), erro);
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
        if (atual && !AtualizaBuscaNome(db, *ind, erro))
            return false;
    }
    return true;
}

} // namespace vendas
