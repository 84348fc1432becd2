#pragma once
// Small RAII wrapper over the SQLite C API: one connection, prepared statements with named
// parameters, batches and transactions. Nothing here throws; every call reports through
// bool + error text. A failure of the file or the device is reported in Portuguese with the
// file's path (ErrosSqlite); an error of the statement keeps SQLite's text.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <mutex>

struct sqlite3;
struct sqlite3_stmt;

namespace vendas {

class Db;

// A prepared statement. Parameters are bound by name (":nome", with or without the colon).
// Statements are prepared once per connection and text: when a Query ends, its statement goes
// back to the connection, reset and with its bindings cleared, and the next Query of the same
// text takes it instead of compiling the SQL again (the catalogue searches are long statements
// run at every key press, where compiling costs more than running).
class Query {
public:
    Query(Db& db, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&& other) noexcept;

    bool prepared() const { return stmt_ != nullptr; }
    const QString& error() const { return error_; }

    // Binds a value; a null QVariant binds SQL NULL. Unknown names are an error.
    Query& bind(const QString& name, const QVariant& value);
    // The same by position: `index` as parameterIndex() gives it (1-based). Batches that run one
    // statement for many rows look their parameters up once and bind by position.
    Query& bind(int index, const QVariant& value);
    // Position of a named parameter (":nome", with or without the colon); 0 when unknown.
    int parameterIndex(const QString& name) const;
    // Runs the statement to its end (for statements that return no rows).
    bool exec();
    // Steps to the next row; false at the end or on error (check error()).
    bool next();
    // First column of the first row into *valor (null when there is no row); false only when
    // the statement failed (see error()).
    bool primeiroValor(QVariant* valor);
    // Rewinds the statement so it can be run again; bindings are kept.
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int i) const;
    int columnIndex(const QString& name) const; // -1 when absent (case-insensitive)
    QVariant value(int i) const;
    QVariant value(const QString& name) const;

private:
    bool fail(int rc);
    Db* db_;
    sqlite3* handle_ = nullptr; // the connection the statement was prepared on
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
    QString error_;
    bool bindFailed_ = false;
};

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when missing, unless read-only) the file; no key is applied here.
    bool open(const QString& path, QString* error = nullptr, bool readOnly = false);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Runs one or more statements separated by ';' (sqlite3_exec).
    bool exec(const QString& sql, QString* error = nullptr);
    // First column of the first row, or a null QVariant; ok tells a failure from a NULL.
    QVariant scalar(const QString& sql, bool* ok = nullptr, QString* error = nullptr);

    qint64 lastInsertRowid() const;
    int changes() const;
    bool inTransaction() const;
    // The last failure as the user should read it (see ErrosSqlite), and its primary code.
    QString lastError() const;
    int lastErrorCode() const;

    // Prepared statements kept for reuse (see Query); how many are kept now.
    int statementsCached() const
    {
        std::lock_guard trava(cacheMutex_);
        return int(cache_.size());
    }

private:
    friend class Query;
    // A statement of this text prepared earlier and now idle, or null.
    sqlite3_stmt* takeCached(const QString& sql);
    // Takes back an idle statement (already reset and cleared); finalises it when the cache is full.
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    void clearCache();

    sqlite3* db_ = nullptr;
    QString path_;
    // Queries may run on a worker (the sync run, a screen's remote call) while the screen thread
    // runs its own: the statement cache is shared, so it is guarded.
    mutable std::mutex cacheMutex_;
    QHash<QString, sqlite3_stmt*> cache_;
};

// Begins on construction; rolls back on destruction unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool begun() const { return begun_; }
    const QString& error() const { return error_; }
    bool commit();
    void rollback();

private:
    Db& db_;
    bool begun_ = false;
    bool done_ = false;
    QString error_;
};

} // namespace vendas
