#pragma once
// All-or-nothing section of the order writes that also works inside a caller's transaction: a
// savepoint is released on success and rolled back on every other path. A trigger that raises
// ROLLBACK ends the whole transaction; there is then nothing left to undo.

#include "store/Db.h"

#include <QString>

namespace vendas {

class Savepoint {
public:
    explicit Savepoint(Db& db)
        : db_(db)
    {
        ativo_ = db_.exec(QStringLiteral("SAVEPOINT gravacao_pedido"), &erro_);
    }
    ~Savepoint() { desfaz(); }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool ativo() const { return ativo_; }
    const QString& erro() const { return erro_; }

    bool confirma()
    {
        if (!ativo_)
            return false;
        if (!db_.exec(QStringLiteral("RELEASE gravacao_pedido"), &erro_)) {
            desfaz();
            return false;
        }
        ativo_ = false;
        return true;
    }

private:
    void desfaz()
    {
        if (!ativo_)
            return;
        ativo_ = false;
        if (db_.inTransaction()) {
            db_.exec(QStringLiteral("ROLLBACK TO gravacao_pedido"));
            db_.exec(QStringLiteral("RELEASE gravacao_pedido"));
        }
    }

    Db& db_;
    bool ativo_ = false;
    QString erro_;
};

} // namespace vendas
