#pragma once
// vendas_fb: access to a Firebird 3 database through the Firebird client library, for the
// middleware, the sample back office's tools and the tests. One Conexao is one attachment; each
// Executa runs one statement in a transaction of its own, committed when the statement and the
// fetch succeed and rolled back otherwise. Rows come back in the result-table form the
// middleware sends (TabelaResultado).
//
// The connection character set is always UTF8: the server converts to and from the columns'
// own character sets (company databases are often WIN1252), so accented text goes in and comes
// back unchanged.
//
// Embedded use (no Firebird server): a Destino with `embutido` opens the database file inside
// this process through the Engine12 provider. The engine keeps its lock files in FIREBIRD_LOCK;
// call PreparaEmbutido with a folder the process may write before the first attachment (the
// default folder may belong to another user). See docs/middleware.md.

#include "remote/TabelaResultado.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

namespace vendas::fb {

// Sets FIREBIRD_LOCK (and FIREBIRD_TMP) to `pastaTravas`, creating it, unless the environment
// already names one. Must run before the first attachment of the process.
bool PreparaEmbutido(const QString& pastaTravas, QString* erro);

// Shuts the Firebird client (and an embedded engine) down; call once at the end of the program,
// after every Conexao is gone. Without it the embedded engine's own exit handler takes seconds.
void Encerra();

struct Destino {
    QString host; // ignored when embutido
    int porta = 3050;
    QString arquivo; // database path as the server (or this process, embedded) sees it
    QString usuario;
    QString senha;
    bool embutido = false;
    int tempoConexaoMs = 5000; // connect time-out of a remote attachment (rounded up to seconds)

    // "host/porta:arquivo" or, embedded, the path alone.
    QString textoConexao() const;
};

// Statement kinds as the database reports them after preparing.
enum class TipoInstrucao {
    Desconhecido,
    Select,
    SelectForUpdate,
    Insert,
    Update,
    Delete,
    ExecProcedure,
    Ddl,
    StartTrans,
    Commit,
    Rollback,
    SetGenerator,
    Savepoint,
    GetSegment,
    PutSegment
};
QString NomeTipoInstrucao(TipoInstrucao tipo); // "select", "insert", "ddl", …
// The kinds a caller may send: reads, writes and procedures. DDL (which is how Firebird reports
// GRANT and REVOKE too), transaction control, savepoints, generator changes and raw blob
// operations are not.
bool TipoDeDados(TipoInstrucao tipo);

struct Opcoes {
    // Called after prepare with the statement's kind; returning false (with a message) refuses
    // the statement before it runs. Empty: everything runs.
    std::function<bool(TipoInstrucao, QString*)> aceita;
    // True: a statement without a cursor or output values (a plain INSERT, UPDATE, DELETE, an
    // EXECUTE BLOCK without RETURNS) is refused before it runs, with MensagemSemTabela.
    bool exigeLinhas = false;
    bool guardaLinhas = true; // false: rows are fetched (the statement runs whole) but not kept
    // When set, rows are not kept in Resultado::tabela (which still gets the columns): each row is
    // appended here in the JSON form of TabelaResultado, "[…]" separated by commas, straight from
    // the database's buffers. The middleware's fast path for large replies. After a failure its
    // contents are to be thrown away.
    QByteArray* linhasJson = nullptr;
    // With linhasJson (given empty): whenever it holds at least `escoaBytes`, this takes its rows
    // out (and leaves it empty), with the columns, which are known before the first row. A large
    // result then never sits whole in memory. Returning false (with a message) fails the call.
    std::function<bool(const QVector<ColunaTabela>& colunas, QByteArray* linhas, QString* erro)> escoaJson;
    qsizetype escoaBytes = 64 * 1024;
    qint64 maxLinhas = 0; // 0: no limit; past it the call fails and rolls back
    qint64 maxBytes = 0; // approximate size of the kept values; 0: no limit
    int tempoLimiteMs = 0; // 0: none; past it the statement is cancelled on the server
};

struct Resultado {
    TipoInstrucao tipo = TipoInstrucao::Desconhecido;
    bool temLinhas = false; // the statement has a cursor or output values
    TabelaResultado tabela;
    qint64 linhas = 0; // rows fetched
};

// Refusal of Opcoes::exigeLinhas.
QString MensagemSemTabela();

// Texts of the time-out failure; it contains "Timeout" on purpose (the app retries on it).
QString MensagemTimeout(int ms);

class Conexao {
public:
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Attaches; null with the server's message on failure.
    static std::unique_ptr<Conexao> Abre(const Destino& destino, QString* erro);
    // Creates a database (fails when the file exists) with a default character set such as
    // "WIN1252", and returns it attached.
    static std::unique_ptr<Conexao> Cria(const Destino& destino, const QString& charset, QString* erro);

    // Runs one statement in its own transaction (see the top of the file). False with the
    // database's whole error text (exception text and "At trigger" lines included), with
    // MensagemTimeout when cancelled at the time-out, or with the refusal of Opcoes::aceita.
    bool Executa(const QString& sql, const Opcoes& opcoes, Resultado* resultado, QString* erro);
    // Shorthand: no limits, everything accepted.
    bool Executa(const QString& sql, Resultado* resultado, QString* erro);

    // Cancels the statement now running on this attachment (any thread); no effect when idle.
    void Cancela();
    // True when the attachment still answers.
    bool Viva();
    // True after a failure that left the attachment unusable (the network dropped, the database
    // shut down); a pool then drops it.
    bool quebrada() const { return quebrada_; }

private:
    struct Impl;
    explicit Conexao(std::unique_ptr<Impl> impl);
    // Abre (attach) and Cria (create, with the dialect, page size and character set).
    static std::unique_ptr<Conexao> Liga(
        const Destino& destino, bool cria, const QString& charset, QString* erro);
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> quebrada_ { false };
};

} // namespace vendas::fb
