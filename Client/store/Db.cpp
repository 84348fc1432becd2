/*
 * Runs SQL on one SQLite connection and turns result codes into a bool and a text. A Query takes
 * an idle statement of the same text from the connection's cache or compiles one, is bound and
 * stepped, and offers the statement back when it is destroyed. A failed bind is remembered and
 * stops the run, so binds can be chained and checked once at the end. Transaction sends its
 * commands through the same connection. A Db must outlive the Queries and Transactions made on it,
 * since they keep a pointer or reference to it.
 */
#include "store/Db.h"

#include "store/ErrosSqlite.h"

#include <QDate>
#include <QDateTime>
#include <sqlite3.h>

namespace vendas {

namespace {
// The text of a failure: SQLite's own for an error of the statement, a Portuguese message that
// names the file for a failure of the file or the device (see ErrosSqlite).
QString sqliteMessage(sqlite3* db, int rc, const QString& caminho)
{
    // With a connection, code and text come from its last error and rc is ignored, so this must
    // run before another call on the connection replaces them.
    const int codigo = db ? sqlite3_extended_errcode(db) : rc;
    const QString original = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return ErrosSqlite::Mensagem(codigo, caminho, original);
}
} // namespace

// ---------------------------------------------------------------- Db

Db::~Db()
{
    close();
}

bool Db::open(const QString& path, QString* error, bool readOnly)
{
    // Reopening first drops the old connection and its idle statements: a statement compiled on
    // one connection cannot run on another.
    close();
    path_ = path;
    const QByteArray p = path.toUtf8();
    const int rc = sqlite3_open_v2(p.constData(), &db_,
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
            | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteMessage(db_, rc, path);
        // SQLite usually hands back a handle even when opening fails, so it is closed here, after
        // the message was read from it.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(db_, 0);
    // Plans do not depend on the values bound: otherwise every new binding of a parameter that
    // the planner looked at (a LIMIT, a value compared with a partial index) makes SQLite compile
    // the statement again at its next step, and the kept statements would save nothing.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    return true;
}

void Db::close()
{
    // Idle statements go first. Those still held by live Queries do not block sqlite3_close_v2:
    // SQLite frees the connection when the last of them is finalised.
    clearCache();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Db::exec(const QString& sql, QString* error)
{
    if (!db_) {
        if (error)
            *error = QStringLiteral("Banco de dados não está aberto.");
        return false;
    }
    char* msg = nullptr;
    // Stops at the first statement that fails; the ones before it stay applied unless a
    // transaction is open around them.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        if (error)
            *error
                = ErrosSqlite::DoArquivo(rc) || !msg ? sqliteMessage(db_, rc, path_) : QString::fromUtf8(msg);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

QVariant Db::scalar(const QString& sql, bool* ok, QString* error)
{
    Query q(*this, sql);
    QVariant v;
    bool good = q.prepared();
    if (good) {
        // No row and a failure both make next() false; without an error text the result is a null
        // value with *ok true.
        if (q.next())
            v = q.value(0);
        else
            good = q.error().isEmpty();
    }
    if (ok)
        *ok = good;
    if (!good && error)
        *error = q.error();
    return v;
}

qint64 Db::lastInsertRowid() const
{
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}
int Db::changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}
bool Db::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}
QString Db::lastError() const
{
    return db_ ? sqliteMessage(db_, sqlite3_errcode(db_), path_) : QString();
}
int Db::lastErrorCode() const
{
    return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE;
}

namespace {
// Enough for every fixed statement of the app; texts built at run time beyond it are compiled
// each time, as before.
constexpr int kMaxCache = 96;
} // namespace

sqlite3_stmt* Db::takeCached(const QString& sql)
{
    std::lock_guard trava(cacheMutex_);
    const auto it = cache_.find(sql);
    if (it == cache_.end())
        return nullptr;
    sqlite3_stmt* s = it.value();
    // Taken out while in use, so two live Queries of the same text never share a statement: the
    // second compiles its own.
    cache_.erase(it);
    return s;
}

void Db::giveBack(const QString& sql, sqlite3_stmt* stmt)
{
    std::lock_guard trava(cacheMutex_);
    // When two Queries of one text were alive together, the first to end has its statement kept
    // and the second has its own finalised.
    if (cache_.size() >= kMaxCache || cache_.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    cache_.insert(sql, stmt);
}

void Db::clearCache()
{
    std::lock_guard trava(cacheMutex_);
    for (sqlite3_stmt* s : std::as_const(cache_))
        sqlite3_finalize(s);
    cache_.clear();
}

// ---------------------------------------------------------------- Query

Query::Query(Db& db, const QString& sql)
    : db_(&db)
    , handle_(db.handle())
    , sql_(sql)
{
    if (!handle_) {
        error_ = QStringLiteral("Banco de dados não está aberto.");
        return;
    }
    stmt_ = db.takeCached(sql);
    if (stmt_)
        return;
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is compiled; several separated by ';' need Db::exec.
    const int rc = sqlite3_prepare_v3(
        handle_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        error_ = sqliteMessage(handle_, rc, db.path());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Query::Query(Query&& other) noexcept
    : db_(other.db_)
    , handle_(other.handle_)
    , sql_(std::move(other.sql_))
    , stmt_(other.stmt_)
    , error_(std::move(other.error_))
    , bindFailed_(other.bindFailed_)
{
    // Ownership moves: the emptied Query must not give the same statement back a second time.
    other.stmt_ = nullptr;
}

Query::~Query()
{
    if (!stmt_)
        return;
    // Back to the connection it was prepared on, if that one is still open; otherwise (closed or
    // reopened since) it is finalised here.
    if (db_->handle() != handle_) {
        sqlite3_finalize(stmt_);
        return;
    }
    // The reset ends a read left open by a Query that stopped before the last row; clearing keeps
    // old values out of parameters the next Query leaves unbound.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    db_->giveBack(sql_, stmt_);
}

bool Query::fail(int rc)
{
    error_ = sqliteMessage(db_->handle(), rc, db_->path());
    return false;
}

Query& Query::bind(const QString& name, const QVariant& value)
{
    if (!stmt_)
        return *this;
    const int idx = parameterIndex(name);
    if (idx == 0) {
        error_ = QStringLiteral("Parâmetro desconhecido: %1").arg(name.startsWith(u':') ? name : u':' + name);
        // Stays set until clearBindings(), so later good binds in the chain cannot hide this
        // failure from exec() and next().
        bindFailed_ = true;
        return *this;
    }
    return bind(idx, value);
}

int Query::parameterIndex(const QString& name) const
{
    if (!stmt_)
        return 0;
    const QString key = name.startsWith(u':') ? name : u':' + name;
    return sqlite3_bind_parameter_index(stmt_, key.toUtf8().constData());
}

// SQLite refuses a bind on a statement that was stepped and not reset: after next(), call reset()
// before binding again.
Query& Query::bind(int idx, const QVariant& value)
{
    if (!stmt_)
        return *this;
    int rc = SQLITE_OK;
    // In Qt 6 a null QString inside a QVariant does not make the variant null, so it is bound as
    // empty text, not NULL.
    if (value.isNull() || !value.isValid()) {
        rc = sqlite3_bind_null(stmt_, idx);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt_, idx, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            rc = sqlite3_bind_int64(stmt_, idx, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, idx, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob64(stmt_, idx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // Dates become ISO text, which sorts in date order: 5 March 2024 is bound as 2024-03-05.
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the temporary is destroyed.
        case QMetaType::QDate:
            rc = sqlite3_bind_text(stmt_, idx,
                value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(), -1,
                SQLITE_TRANSIENT);
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(stmt_, idx,
                value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8().constData(), -1,
                SQLITE_TRANSIENT);
            break;
        default: {
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text64(
                stmt_, idx, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        fail(rc);
        bindFailed_ = true;
    }
    return *this;
}

bool Query::exec()
{
    if (!stmt_ || bindFailed_)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) { }
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        fail(rc);
    // Done after success and failure alike, so a batch can bind its next row and call exec()
    // again.
    sqlite3_reset(stmt_);
    return ok;
}

bool Query::next()
{
    if (!stmt_ || bindFailed_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

bool Query::primeiroValor(QVariant* valor)
{
    *valor = next() ? value(0) : QVariant();
    return error_.isEmpty();
}

void Query::reset()
{
    if (stmt_)
        sqlite3_reset(stmt_);
    // bindFailed_ is left alone because the bindings are kept too; only clearBindings() lifts it.
    error_.clear();
}

void Query::clearBindings()
{
    if (stmt_)
        sqlite3_clear_bindings(stmt_);
    bindFailed_ = false;
    error_.clear();
}

int Query::columnCount() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString Query::columnName(int i) const
{
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, i)) : QString();
}

int Query::columnIndex(const QString& name) const
{
    const int n = columnCount();
    // If a join repeats a name, the leftmost column wins.
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Query::value(int i) const
{
    if (!stmt_ || i < 0 || i >= columnCount())
        return {};
    // This is the type of the value in the current row, not the declared one, so a column can give
    // a number in one row and text in the next.
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, i));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(stmt_, i);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, i)));
    }
    case SQLITE_TEXT: {
        // The text is fetched before its length, so that the length counts UTF-8 bytes. fromUtf8
        // copies them, so the result outlives the next step.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(stmt_, i)));
    }
    default:
        return {};
    }
}

QVariant Query::value(const QString& name) const
{
    // An absent name gives -1, which the positional form answers with a null QVariant, just like a
    // stored NULL.
    return value(columnIndex(name));
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Db& db)
    : db_(db)
{
    // SQLite does not nest BEGIN: inside an open transaction it fails, begun_ stays false, and
    // this object leaves the outer transaction alone.
    begun_ = db_.exec(QStringLiteral("BEGIN"), &error_);
}

Transaction::~Transaction()
{
    if (begun_ && !done_)
        rollback();
}

bool Transaction::commit()
{
    if (!begun_ || done_)
        return false;
    if (!db_.exec(QStringLiteral("COMMIT"), &error_)) {
        // A failed COMMIT can leave the transaction open. rollback() passes no error pointer, so
        // error_ keeps the reason COMMIT failed.
        rollback();
        return false;
    }
    done_ = true;
    return true;
}

void Transaction::rollback()
{
    if (begun_ && !done_) {
        // SQLite may have rolled back by itself after an error such as a full disk; a ROLLBACK
        // would then fail.
        if (db_.inTransaction())
            db_.exec(QStringLiteral("ROLLBACK"));
        done_ = true;
    }
}

} // namespace vendas
