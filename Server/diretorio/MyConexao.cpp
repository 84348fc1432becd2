/*
 * Opens a MySQL or MariaDB connection over TCP and runs single queries on it, returning typed
 * rows. Abre builds the handle and yields a ConexaoMy only once connected. Consulta prepares the
 * text to learn whether it returns columns, then runs it as plain text in a read-only transaction,
 * where Descreve maps each column and Valor parses each cell by that mapping. A lost connection
 * sets quebrada_, which Viva reports from then on. One statement's result must be read to its end
 * and freed before the next is sent on the same handle.
 */
#include "MyConexao.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace vendas::diretorio {

namespace {

// Character set number of "binary" in column metadata; it is what tells BLOB from TEXT and BINARY
// from CHAR, which share type codes.
constexpr unsigned kCharsetBinario = 63;

// Reads the handle's last error, so call it before another statement on the handle replaces that
// error.
QString ErroMy(MYSQL* my)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(mysql_error(my))).arg(mysql_errno(my));
}

bool ErroDeTempo(unsigned codigo)
{
    // MariaDB's max_statement_time, MySQL's max_execution_time, and the client's read time-out.
    return codigo == 1969 || codigo == 3024 || codigo == CR_SERVER_LOST;
}

// Codes after which the connection cannot be used again; callers turn them into quebrada_.
bool ErroDeConexao(unsigned codigo)
{
    return codigo == CR_SERVER_LOST || codigo == CR_SERVER_GONE_ERROR || codigo == CR_CONNECTION_ERROR
        || codigo == CR_CONN_HOST_ERROR;
}

ColunaTabela Descreve(const MYSQL_FIELD& f)
{
    ColunaTabela c;
    c.nome = QString::fromUtf8(f.name, int(f.name_length));
    const bool binario = f.charsetnr == kCharsetBinario;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_YEAR:
        // An unsigned 32-bit column reaches 4294967295, beyond a signed int, so it is described as
        // a large integer.
        c.tipo = (f.type == MYSQL_TYPE_LONG && (f.flags & UNSIGNED_FLAG)) ? TipoColuna::InteiroGrande
                                                                          : TipoColuna::Inteiro;
        break;
    case MYSQL_TYPE_LONGLONG:
        c.tipo = TipoColuna::InteiroGrande;
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        c.tipo = TipoColuna::Decimal;
        // For decimals the metadata gives the digits after the point: DECIMAL(10,2) has scale 2.
        c.escala = int(f.decimals);
        break;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        c.tipo = TipoColuna::Flutuante;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        c.tipo = TipoColuna::Data;
        break;
    case MYSQL_TYPE_TIME:
        c.tipo = TipoColuna::Hora;
        break;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        c.tipo = TipoColuna::DataHora;
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        c.tipo = binario ? TipoColuna::Binario : TipoColuna::TextoLongo;
        break;
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_GEOMETRY:
        c.tipo = TipoColuna::Binario;
        break;
    default:
        c.tipo = binario ? TipoColuna::Binario : TipoColuna::Texto;
    }
    return c;
}

// Converts one non-null cell, which the text protocol delivers as characters whatever the column
// type. A date that does not parse, such as 0000-00-00, becomes an invalid QDate.
QVariant Valor(const ColunaTabela& c, const char* p, unsigned long tam)
{
    // Wraps the row buffer without copying; the buffer lasts only until the next fetch, so nothing
    // returned may refer to it.
    const QByteArray b = QByteArray::fromRawData(p, int(tam));
    switch (c.tipo) {
    case TipoColuna::Inteiro:
    case TipoColuna::InteiroGrande:
        return b.toLongLong();
    case TipoColuna::Decimal:
        // Kept as text so that no digit is lost to binary floating point.
        return QString::fromLatin1(b);
    case TipoColuna::Flutuante:
        return b.toDouble();
    case TipoColuna::Data:
        return QDate::fromString(QString::fromLatin1(b), QStringLiteral("yyyy-MM-dd"));
    case TipoColuna::Hora:
        return QTime::fromString(QString::fromLatin1(b.left(12)),
            b.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    case TipoColuna::DataHora: {
        // Cuts microseconds to milliseconds: "2024-05-01 10:20:30.123456" keeps 23 characters and
        // is read with the .zzz format, while 19 characters means no fraction.
        const QString t = QString::fromLatin1(b.left(23));
        return QDateTime::fromString(t,
            t.size() > 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                          : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case TipoColuna::Binario:
        // A deep copy, unlike b, because the value outlives the row.
        return QByteArray(p, int(tam));
    case TipoColuna::Logico:
        return b != "0";
    case TipoColuna::Texto:
    case TipoColuna::TextoLongo:
        break;
    }
    return QString::fromUtf8(p, int(tam));
}

// True when the last statement's warnings say it was interrupted by the time limit.
bool Interrompida(MYSQL* my)
{
    // Sends a statement of its own, so the query's result must already be freed. If it cannot be
    // sent, the answer is false.
    if (mysql_real_query(my, "SHOW WARNINGS", 13) != 0)
        return false;
    MYSQL_RES* r = mysql_store_result(my);
    bool sim = false;
    while (MYSQL_ROW l = r ? mysql_fetch_row(r) : nullptr) {
        // The second column of SHOW WARNINGS is the code.
        const int codigo = l[1] ? atoi(l[1]) : 0;
        if (codigo == 1969 || codigo == 3024 || codigo == ER_QUERY_INTERRUPTED)
            sim = true;
    }
    if (r)
        mysql_free_result(r);
    return sim;
}

} // namespace

QString MensagemSomenteConsulta()
{
    return QStringLiteral("O diretório aceita apenas consultas (SELECT).");
}

// Owns the handle: every early return in Abre after mysql_init closes it through this destructor.
struct ConexaoMy::Impl {
    MYSQL* my = nullptr;
    ~Impl()
    {
        if (my)
            mysql_close(my);
    }
};

ConexaoMy::ConexaoMy(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ConexaoMy::~ConexaoMy() = default;

std::unique_ptr<ConexaoMy> ConexaoMy::Abre(const DestinoMy& d, QString* erro)
{
    // Refused before any handle is created or network use is made.
    if (d.senha.isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Conta do diretório sem senha: a conexão exige a senha da conta.");
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->my = mysql_init(nullptr);
    if (!impl->my) {
        if (erro)
            *erro = QStringLiteral("Sem memória para a conexão ao diretório.");
        return nullptr;
    }
    // The library takes whole seconds, so milliseconds are rounded up: 1500 becomes 2, and 0
    // becomes 1.
    const unsigned conexao = unsigned(qMax(1, (d.tempoConexaoMs + 999) / 1000));
    mysql_optionsv(impl->my, MYSQL_OPT_CONNECT_TIMEOUT, &conexao);
    // Zero or less leaves the library's own read and write time-outs in place.
    if (d.tempoLeituraMs > 0) {
        const unsigned leitura = unsigned(qMax(1, (d.tempoLeituraMs + 999) / 1000));
        mysql_optionsv(impl->my, MYSQL_OPT_READ_TIMEOUT, &leitura);
        mysql_optionsv(impl->my, MYSQL_OPT_WRITE_TIMEOUT, &leitura);
    }
    mysql_optionsv(impl->my, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // TCP even for "localhost" (which the client library would otherwise take as the socket).
    const unsigned tcp = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(impl->my, MYSQL_OPT_PROTOCOL, &tcp);
    // Only the methods that prove the password: the server cannot switch this connection to one
    // that logs in without it.
    mysql_optionsv(impl->my, MARIADB_OPT_RESTRICTED_AUTH,
        "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password");
    const bool sim = true;
    mysql_optionsv(impl->my, MYSQL_REPORT_DATA_TRUNCATION, &sim);
    // Named arrays keep the UTF-8 bytes alive while the connect call reads their pointers.
    const QByteArray host = d.host.toUtf8(), usuario = d.usuario.toUtf8(), senha = d.senha.toUtf8(),
                     base = d.base.toUtf8();
    if (!mysql_real_connect(impl->my, host.constData(), usuario.constData(), senha.constData(),
            base.constData(), unsigned(d.porta), nullptr, 0)) {
        // The message is copied out before impl goes out of scope and closes the handle.
        if (erro)
            *erro = ErroMy(impl->my);
        return nullptr;
    }
    return std::unique_ptr<ConexaoMy>(new ConexaoMy(std::move(impl)));
}

// Once broken, a connection stays broken: later calls return false without another ping.
bool ConexaoMy::Viva()
{
    if (quebrada_ || mysql_ping(impl_->my) != 0)
        quebrada_ = true;
    return !quebrada_;
}

// Fills tabela only on success; on failure it is left as it was and erro holds the reason. Both
// pointers may be null. A result over the row or byte limit is a failure, not a shortened table.
bool ConexaoMy::Consulta(const QString& sql, const OpcoesMy& opcoes, TabelaResultado* tabela, QString* erro)
{
    MYSQL* my = impl_->my;
    const QByteArray texto = sql.toUtf8();
    auto falha = [&](const QString& m) {
        if (erro)
            *erro = m;
        return false;
    };
    // Takes the code from the handle, so it must run before any further statement, ROLLBACK
    // included.
    auto falhaMy = [&]() {
        const unsigned codigo = mysql_errno(my);
        if (ErroDeConexao(codigo))
            quebrada_ = true;
        if (ErroDeTempo(codigo) && opcoes.tempoLimiteMs > 0)
            return falha(QStringLiteral("Timeout: a consulta passou de %1 ms. %2")
                             .arg(opcoes.tempoLimiteMs)
                             .arg(ErroMy(my)));
        return falha(ErroMy(my));
    };

    // 1. The server says whether the statement is a query: a prepared statement with columns.
    {
        MYSQL_STMT* stmt = mysql_stmt_init(my);
        if (!stmt)
            return falhaMy();
        // Preparing parses the text on the server without running it, and accepts a single
        // statement only.
        const bool preparado = mysql_stmt_prepare(stmt, texto.constData(), texto.size()) == 0;
        const unsigned colunas = preparado ? mysql_stmt_field_count(stmt) : 0;
        // The error belongs to the statement handle, so it is copied before mysql_stmt_close.
        QString erroStmt = preparado ? QString()
                                     : QStringLiteral("%1 (%2)")
                                           .arg(QString::fromUtf8(mysql_stmt_error(stmt)))
                                           .arg(mysql_stmt_errno(stmt));
        // A connection the server dropped (restarted, killed) fails here first: it must not go
        // back to a pool, where every later call on it would fail the same way.
        if (!preparado && ErroDeConexao(mysql_stmt_errno(stmt)))
            quebrada_ = true;
        mysql_stmt_close(stmt);
        if (!preparado)
            return falha(erroStmt);
        if (colunas == 0)
            return falha(MensagemSomenteConsulta());
    }

    // 2. Time limit on the server (MariaDB, then MySQL's name), and the client's read time-out.
    if (opcoes.tempoLimiteMs > 0) {
        // max_statement_time is in seconds with a fraction (1500 ms gives 1.500), while
        // max_execution_time below takes milliseconds. A server that does not know the first name
        // rejects it, which leads to the second.
        const QByteArray s1 = QStringLiteral("SET SESSION max_statement_time = %1")
                                  .arg(opcoes.tempoLimiteMs / 1000.0, 0, 'f', 3)
                                  .toLatin1();
        if (mysql_real_query(my, s1.constData(), s1.size()) != 0) {
            const QByteArray s2
                = QStringLiteral("SET SESSION max_execution_time = %1").arg(opcoes.tempoLimiteMs).toLatin1();
            mysql_real_query(my, s2.constData(), s2.size());
        }
    }

    // 3. The query, in a read-only transaction.
    static const char inicio[] = "START TRANSACTION READ ONLY";
    if (mysql_real_query(my, inicio, sizeof(inicio) - 1) != 0)
        return falhaMy();
    auto encerra = [my]() { mysql_real_query(my, "ROLLBACK", 8); };
    if (mysql_real_query(my, texto.constData(), texto.size()) != 0) {
        // The error is read first because the ROLLBACK would replace it.
        const bool r = falhaMy();
        encerra();
        return r;
    }
    // Rows are streamed rather than stored whole in the client, so the limits below act while the
    // result is still arriving.
    MYSQL_RES* res = mysql_use_result(my);
    if (!res) {
        // No result and no columns means the statement was not a query; no result with columns
        // expected is a read error.
        const bool r = mysql_field_count(my) == 0 ? falha(MensagemSomenteConsulta()) : falhaMy();
        encerra();
        return r;
    }
    TabelaResultado t;
    const unsigned n = mysql_num_fields(res);
    MYSQL_FIELD* campos = mysql_fetch_fields(res);
    for (unsigned i = 0; i < n; ++i)
        t.colunas.append(Descreve(campos[i]));
    qint64 bytes = 0;
    QString limite;
    while (MYSQL_ROW linha = mysql_fetch_row(res)) {
        unsigned long* tamanhos = mysql_fetch_lengths(res);
        QVector<QVariant> valores(static_cast<int>(n));
        for (unsigned i = 0; i < n; ++i) {
            // A null cell stays an invalid QVariant and adds nothing to the byte count.
            if (!linha[i])
                continue;
            valores[int(i)] = Valor(t.colunas[int(i)], linha[i], tamanhos[i]);
            bytes += qint64(tamanhos[i]);
        }
        t.linhas.append(std::move(valores));
        // Tested after the row is added: with a limit of 100, exactly 100 rows pass and the 101st
        // stops the reading. Zero turns a limit off.
        if (opcoes.maxLinhas > 0 && t.linhas.size() > opcoes.maxLinhas)
            limite = QStringLiteral("O resultado passou do limite de %1 linhas.").arg(opcoes.maxLinhas);
        else if (opcoes.maxBytes > 0 && bytes > opcoes.maxBytes)
            limite = QStringLiteral("O resultado passou do limite de %1 bytes.").arg(opcoes.maxBytes);
        if (!limite.isEmpty())
            break;
    }
    // mysql_fetch_row returns null both at the end and on an error; only the error code tells them
    // apart.
    const unsigned codigo = mysql_errno(my);
    bool ok = limite.isEmpty() && codigo == 0;
    QString erroLeitura;
    if (!limite.isEmpty()) {
        // Drain what the server still sends, so the connection stays in step.
        while (mysql_fetch_row(res)) { }
        erroLeitura = limite;
    } else if (codigo != 0) {
        ok = falhaMy();
        // Kept because the final falha writes the text again, after the ROLLBACK.
        erroLeitura = erro ? *erro : QString();
    }
    // Must come before Interrompida and encerra, which send new statements.
    mysql_free_result(res);
    // Some functions stopped by the statement time limit end "successfully" with a warning
    // instead of an error; their result is not to be trusted.
    if (ok && opcoes.tempoLimiteMs > 0 && mysql_warning_count(my) > 0 && Interrompida(my)) {
        ok = false;
        erroLeitura = QStringLiteral("Timeout: a consulta passou de %1 ms.").arg(opcoes.tempoLimiteMs);
    }
    // Comes after the warnings were read, while they still belonged to the query. The transaction
    // ends this way on success too, as there is nothing to commit.
    encerra();
    if (!ok)
        return falha(erroLeitura);
    if (tabela)
        *tabela = std::move(t);
    if (erro)
        erro->clear();
    return true;
}

} // namespace vendas::diretorio
