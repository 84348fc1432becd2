/*
 * Opens or creates Firebird databases through the client's object interface and runs one statement
 * at a time, each in a transaction of its own. Executa prepares the statement, lets the caller
 * refuse it by its kind or its lack of output columns, then decodes each row from a message buffer
 * into either JSON text or QVariant cells. A single watcher thread, shared by the process, cancels
 * calls that pass their deadline, so a call must withdraw its deadline before its locals go away.
 * Errors that mean the attachment is lost set quebrada_, after which Viva answers false without
 * asking the server.
 */
#include "FbConexao.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTime>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <firebird/Interface.h>
#include <ibase.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace Firebird;

namespace vendas::fb {

namespace {

// The pointer is fetched on the first call and kept for the life of the process; C++ makes that
// first initialization safe between threads.
IMaster* Mestre()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

// The error text of a failed call, whole: every line Firebird reports.
QString TextoErro(const IStatus* status)
{
    // The vector starts zero-filled and formatStatus is told one byte less than its size, so the
    // text stays terminated even when a long report fills the buffer.
    std::vector<char> buf(16384);
    Mestre()->getUtilInterface()->formatStatus(
        buf.data(), unsigned(buf.size() - 1), const_cast<IStatus*>(status));
    return QString::fromUtf8(buf.data()).trimmed();
}

// Error codes that mean the attachment is gone.
bool ErroDeConexao(const IStatus* status)
{
    // The error vector is read as pairs of tag and value, ended by isc_arg_end. Only values tagged
    // isc_arg_gds are error codes; the others are arguments such as strings. The index bound stops
    // the walk after 20 pairs.
    const intptr_t* v = status->getErrors();
    for (int i = 0; v[i] != isc_arg_end && i < 40; i += 2) {
        if (v[i] == isc_arg_gds) {
            const intptr_t c = v[i + 1];
            if (c == isc_network_error || c == isc_net_read_err || c == isc_net_write_err || c == isc_shutdown
                || c == isc_att_shutdown || c == isc_conn_lost || c == isc_bad_db_handle)
                return true;
        }
    }
    return false;
}

// Walks the error vector like ErroDeConexao, looking for the code a statement gets when
// cancelOperation interrupts it.
bool Cancelada(const IStatus* status)
{
    const intptr_t* v = status->getErrors();
    for (int i = 0; v[i] != isc_arg_end && i < 40; i += 2)
        if (v[i] == isc_arg_gds && v[i + 1] == isc_cancelled)
            return true;
    return false;
}

// Maps the client's statement codes to TipoInstrucao. A code without a case becomes Desconhecido,
// which TipoDeDados does not count as a data statement.
TipoInstrucao TipoDoCodigo(unsigned c)
{
    switch (c) {
    case isc_info_sql_stmt_select:
        return TipoInstrucao::Select;
    case isc_info_sql_stmt_insert:
        return TipoInstrucao::Insert;
    case isc_info_sql_stmt_update:
        return TipoInstrucao::Update;
    case isc_info_sql_stmt_delete:
        return TipoInstrucao::Delete;
    case isc_info_sql_stmt_ddl:
        return TipoInstrucao::Ddl;
    case isc_info_sql_stmt_get_segment:
        return TipoInstrucao::GetSegment;
    case isc_info_sql_stmt_put_segment:
        return TipoInstrucao::PutSegment;
    case isc_info_sql_stmt_exec_procedure:
        return TipoInstrucao::ExecProcedure;
    case isc_info_sql_stmt_start_trans:
        return TipoInstrucao::StartTrans;
    case isc_info_sql_stmt_commit:
        return TipoInstrucao::Commit;
    case isc_info_sql_stmt_rollback:
        return TipoInstrucao::Rollback;
    case isc_info_sql_stmt_select_for_upd:
        return TipoInstrucao::SelectForUpdate;
    case isc_info_sql_stmt_set_generator:
        return TipoInstrucao::SetGenerator;
    case isc_info_sql_stmt_savepoint:
        return TipoInstrucao::Savepoint;
    default:
        return TipoInstrucao::Desconhecido;
    }
}

// One thread for the whole process that cancels statements past their time-out.
class Vigia {
public:
    static Vigia& instancia()
    {
        static Vigia v;
        return v;
    }
    // Registers a deadline; returns its id.
    quint64 registra(
        std::chrono::steady_clock::time_point prazo, IAttachment* att, std::atomic<bool>* disparou)
    {
        // The thread starts with the first deadline, so a process that never sets one has no extra
        // thread. Starting it under the lock keeps two callers from both creating it.
        std::lock_guard<std::mutex> trava(mutex_);
        if (!linha_.joinable())
            linha_ = std::thread([this] { roda(); });
        // Ids start at 1, which leaves 0 free for Executa to mean that no deadline was registered.
        const quint64 id = ++proximo_;
        itens_[id] = Item { prazo, att, disparou };
        // The thread needs waking only for a deadline before the moment it wakes anyway: waking it
        // on every statement would cost each call a thread switch.
        if (prazo < acordaEm_)
            cond_.notify_all();
        return id;
    }
    // After this returns, the deadline can no longer fire.
    void remove(quint64 id)
    {
        // roda holds this same mutex while it cancels, so remove waits for a cancellation in
        // progress. Once it returns, the watcher no longer touches the attachment or the flag of
        // that entry. An id that already fired is gone from the map, and erasing it again does
        // nothing.
        std::lock_guard<std::mutex> trava(mutex_);
        itens_.erase(id);
    }
    // fim_ changes under the lock so the thread cannot miss it between its test and its wait. The
    // lock is given up before the join, because the thread needs it to leave the wait and finish.
    ~Vigia()
    {
        {
            std::lock_guard<std::mutex> trava(mutex_);
            fim_ = true;
        }
        cond_.notify_all();
        if (linha_.joinable())
            linha_.join();
    }

private:
    // Both pointers are borrowed: the attachment and the flag must stay alive until remove is
    // called with the entry's id.
    struct Item {
        std::chrono::steady_clock::time_point prazo;
        IAttachment* att;
        std::atomic<bool>* disparou;
    };
    // Each turn fires the deadlines that have passed, finds the nearest one left and sleeps until
    // then. The mutex is held throughout except inside the waits, which release it so registra and
    // remove can get in.
    void roda()
    {
        using Relogio = std::chrono::steady_clock;
        std::unique_lock<std::mutex> trava(mutex_);
        auto ultimoItem = Relogio::now();
        while (!fim_) {
            auto proximoPrazo = Relogio::time_point::max();
            const auto agora = Relogio::now();
            if (!itens_.empty())
                ultimoItem = agora;
            for (auto it = itens_.begin(); it != itens_.end();) {
                if (it->second.prazo <= agora) {
                    // The flag is set before the cancellation, so when the interrupted call fails
                    // in its own thread it already finds the reason there.
                    it->second.disparou->store(true);
                    // Cancelling is what this call is for: it is safe while another thread is
                    // inside the attachment. "Nothing to cancel" is not an error here.
                    CheckStatusWrapper st(Mestre()->getStatus());
                    it->second.att->cancelOperation(&st, fb_cancel_raise);
                    st.dispose();
                    // Taking the entry out makes a deadline fire once only; otherwise the loop
                    // would keep finding it expired and cancel later work on the same attachment.
                    it = itens_.erase(it);
                } else {
                    proximoPrazo = std::min(proximoPrazo, it->second.prazo);
                    ++it;
                }
            }
            // With nothing to watch it still looks again within a second while statements keep
            // coming (a new deadline later than that then needs no wake-up), and sleeps until
            // woken after a minute without any.
            if (proximoPrazo == Relogio::time_point::max() && agora - ultimoItem < std::chrono::minutes(1))
                proximoPrazo = agora + std::chrono::seconds(1);
            // Published before waiting so registra can compare against it. If the thread wakes in
            // 1 s anyway, a new deadline 5 s away needs no notification: that wake-up finds it and
            // sets the next wait.
            acordaEm_ = proximoPrazo;
            if (proximoPrazo == Relogio::time_point::max())
                cond_.wait(trava);
            else
                cond_.wait_until(trava, proximoPrazo);
        }
    }
    std::mutex mutex_;
    std::condition_variable cond_;
    std::map<quint64, Item> itens_;
    std::thread linha_;
    quint64 proximo_ = 0;
    bool fim_ = false;
    // When the thread wakes by itself while it waits (max: only when woken). It holds the lock
    // whenever it is not waiting, so registra only ever sees the value of a wait.
    std::chrono::steady_clock::time_point acordaEm_ = std::chrono::steady_clock::time_point::max();
};

// Decodes one value of the output buffer into a cell.
struct LeitorColuna {
    ColunaTabela coluna;
    // Holds the type code without its nullable bit, so it can be compared directly with the SQL_
    // constants.
    unsigned tipoSql = 0;
    int escala = 0;
    unsigned offset = 0;
    // Position of a short in the row buffer; any value but zero there means the column is null and
    // its data must not be read.
    unsigned offsetNulo = 0;
    // Length in bytes, not characters. For a CHAR column it is the full padded width.
    unsigned tamanho = 0;
    bool charFixo = false;
};

// Chooses the column type the caller sees from Firebird's type, scale and subtype. Integer storage
// with a negative scale is a decimal: SQL_LONG with scale -2 becomes Decimal with escala 2, so a
// stored 12345 stands for 123.45.
ColunaTabela DescreveColuna(unsigned tipoSql, int escala, int subTipo, unsigned charset, const QString& nome)
{
    ColunaTabela c;
    c.nome = nome;
    switch (tipoSql) {
    case SQL_SHORT:
    case SQL_LONG:
        c.tipo = escala < 0 ? TipoColuna::Decimal : TipoColuna::Inteiro;
        break;
    case SQL_INT64:
        c.tipo = escala < 0 ? TipoColuna::Decimal : TipoColuna::InteiroGrande;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.tipo = TipoColuna::Flutuante;
        break;
    case SQL_TEXT:
    case SQL_VARYING:
        c.tipo = charset == 1 /* OCTETS */ ? TipoColuna::Binario : TipoColuna::Texto;
        break;
    case SQL_BLOB:
        // Blob subtype 1 is text; the other subtypes are handed on as bytes.
        c.tipo = subTipo == 1 ? TipoColuna::TextoLongo : TipoColuna::Binario;
        break;
    case SQL_TYPE_DATE:
        c.tipo = TipoColuna::Data;
        break;
    case SQL_TYPE_TIME:
        c.tipo = TipoColuna::Hora;
        break;
    case SQL_TIMESTAMP:
        c.tipo = TipoColuna::DataHora;
        break;
    case SQL_BOOLEAN:
        c.tipo = TipoColuna::Logico;
        break;
    default:
        c.tipo = TipoColuna::Texto;
    }
    if (c.tipo == TipoColuna::Decimal)
        c.escala = -escala;
    return c;
}

// Firebird counts time in units of 1/10000 s while QTime takes milliseconds, hence the division by
// 10: a fraction of 1234 becomes 123 ms, and the last digit is dropped.
QTime HoraFb(IUtil* util, ISC_TIME t)
{
    unsigned h = 0, m = 0, s = 0, frac = 0;
    util->decodeTime(t, &h, &m, &s, &frac);
    return QTime(int(h), int(m), int(s), int(frac / 10));
}

QDate DataFb(IUtil* util, ISC_DATE d)
{
    unsigned a = 0, m = 0, dia = 0;
    util->decodeDate(d, &a, &m, &dia);
    return QDate(int(a), int(m), int(dia));
}

// Formats the decoded fields directly, without building a QDate. A four-digit year gives 10
// characters, such as 2024-03-05, which fit the buffer with the terminator.
void EscreveData(IUtil* util, ISC_DATE d, QByteArray* s)
{
    unsigned a = 0, m = 0, dia = 0;
    util->decodeDate(d, &a, &m, &dia);
    char buf[16];
    const int n = std::snprintf(buf, sizeof(buf), "%04u-%02u-%02u", a, m, dia);
    s->append(buf, n);
}

// Gives 12 characters, such as 07:05:09.123, cutting the fraction to milliseconds the same way as
// HoraFb.
void EscreveHora(IUtil* util, ISC_TIME t, QByteArray* s)
{
    unsigned h = 0, m = 0, seg = 0, frac = 0;
    util->decodeTime(t, &h, &m, &seg, &frac);
    char buf[16];
    const int n = std::snprintf(buf, sizeof(buf), "%02u:%02u:%02u.%03u", h, m, seg, frac / 10);
    s->append(buf, n);
}

} // namespace

// Gives the embedded engine a folder for its lock files through environment variables. It has to
// run before the engine starts, because the engine reads them from the process environment.
bool PreparaEmbutido(const QString& pastaTravas, QString* erro)
{
    // A folder already chosen in the environment wins; pastaTravas is then neither created nor
    // looked at, and FIREBIRD_TMP is left alone too.
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return true;
    if (pastaTravas.isEmpty() || !QDir().mkpath(pastaTravas)) {
        if (erro)
            *erro
                = QStringLiteral("Não foi possível criar a pasta de travas do Firebird: %1").arg(pastaTravas);
        return false;
    }
    // Made absolute so that a later change of the working directory does not move the folder.
    const QByteArray p = QDir(pastaTravas).absolutePath().toLocal8Bit();
    qputenv("FIREBIRD_LOCK", p);
    if (qEnvironmentVariableIsEmpty("FIREBIRD_TMP"))
        qputenv("FIREBIRD_TMP", p);
    return true;
}

// Shuts the Firebird client down for the whole process, with a limit of 5000 ms. Connections
// should be closed before it, since the library takes no more work afterwards.
void Encerra()
{
    fb_shutdown(5000, fb_shutrsn_app_stopped);
}

// An embedded database is named by its bare path. A remote one takes the host/port:path form: host
// srv, port 3050 and file /dados/a.fdb give srv/3050:/dados/a.fdb.
QString Destino::textoConexao() const
{
    if (embutido)
        return arquivo;
    return QStringLiteral("%1/%2:%3").arg(host).arg(porta).arg(arquivo);
}

// The switch has no default, so a compiler can warn when a new kind is added without a name.
// Desconhecido leaves the switch and gets the final return.
QString NomeTipoInstrucao(TipoInstrucao tipo)
{
    switch (tipo) {
    case TipoInstrucao::Select:
        return QStringLiteral("select");
    case TipoInstrucao::SelectForUpdate:
        return QStringLiteral("select-for-update");
    case TipoInstrucao::Insert:
        return QStringLiteral("insert");
    case TipoInstrucao::Update:
        return QStringLiteral("update");
    case TipoInstrucao::Delete:
        return QStringLiteral("delete");
    case TipoInstrucao::ExecProcedure:
        return QStringLiteral("procedure");
    case TipoInstrucao::Ddl:
        return QStringLiteral("ddl");
    case TipoInstrucao::StartTrans:
        return QStringLiteral("set-transaction");
    case TipoInstrucao::Commit:
        return QStringLiteral("commit");
    case TipoInstrucao::Rollback:
        return QStringLiteral("rollback");
    case TipoInstrucao::SetGenerator:
        return QStringLiteral("set-generator");
    case TipoInstrucao::Savepoint:
        return QStringLiteral("savepoint");
    case TipoInstrucao::GetSegment:
    case TipoInstrucao::PutSegment:
        return QStringLiteral("blob-segment");
    case TipoInstrucao::Desconhecido:
        break;
    }
    return QStringLiteral("desconhecido");
}

// True for statements that read or change rows and for procedure calls. DDL, transaction control,
// generators, blob segments and unknown kinds are false.
bool TipoDeDados(TipoInstrucao tipo)
{
    switch (tipo) {
    case TipoInstrucao::Select:
    case TipoInstrucao::SelectForUpdate:
    case TipoInstrucao::Insert:
    case TipoInstrucao::Update:
    case TipoInstrucao::Delete:
    case TipoInstrucao::ExecProcedure:
        return true;
    default:
        return false;
    }
}

// Executa uses this after preparing and before executing, which is what makes its second half
// true.
QString MensagemSemTabela()
{
    return QStringLiteral("A instrução não devolve uma tabela; nada foi executado.");
}

// The word Timeout is relied on: Executa looks for it at its end to tell whether the message
// already reports the time limit.
QString MensagemTimeout(int ms)
{
    return QStringLiteral("Timeout: a instrução passou de %1 ms e foi cancelada no banco de dados.").arg(ms);
}

// Owns the attachment. The utility interface is only borrowed and is not released here.
struct Conexao::Impl {
    IAttachment* att = nullptr;
    IUtil* util = Mestre()->getUtilInterface();

    ~Impl()
    {
        if (att) {
            CheckStatusWrapper st(Mestre()->getStatus());
            att->detach(&st);
            // A successful detach also releases the interface. When it fails, for example because
            // the network is gone, the reference is still held and must be released by hand.
            if (st.getState() & IStatus::STATE_ERRORS)
                att->release();
            st.dispose();
        }
    }
};

Conexao::Conexao(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

Conexao::~Conexao() = default;

std::unique_ptr<Conexao> Conexao::Abre(const Destino& destino, QString* erro)
{
    return Liga(destino, false, QString(), erro);
}

std::unique_ptr<Conexao> Conexao::Cria(const Destino& destino, const QString& charset, QString* erro)
{
    return Liga(destino, true, charset, erro);
}

// Common path of Abre and Cria: builds the parameter block, picks the provider and attaches or
// creates. It returns null on failure, with Firebird's text in erro if that was given. The charset
// argument is the new database's default and is used only when creating.
std::unique_ptr<Conexao> Conexao::Liga(
    const Destino& destino, bool cria, const QString& charset, QString* erro)
{
    auto impl = std::make_unique<Impl>();
    IMaster* mestre = Mestre();
    // This wrapper turns a failed status into an FbException, so the calls below need no check of
    // their own and one catch handles them.
    ThrowStatusWrapper st(mestre->getStatus());
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = impl->util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&st, isc_dpb_user_name, destino.usuario.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, destino.senha.toUtf8().constData());
        // Text then travels as UTF-8 whatever charset the columns are stored in; the decoding in
        // Executa depends on it. The next parameter says the same of the file name.
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        dpb->insertInt(&st, isc_dpb_utf8_filename, 1);
        if (cria) {
            // Matches the dialect Executa prepares with, SQL_DIALECT_V6, which is dialect 3.
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            dpb->insertInt(&st, isc_dpb_page_size, 8192);
            if (!charset.isEmpty())
                dpb->insertString(&st, isc_dpb_set_db_charset, charset.toLatin1().constData());
        }
        // The provider is named for each attachment, so the process's firebird.conf may keep the
        // embedded engine to local files (Providers = Engine12: no network from inside it).
        if (destino.embutido) {
            dpb->insertString(&st, isc_dpb_config, "Providers=Engine12");
        } else {
            dpb->insertString(&st, isc_dpb_config, "Providers=Remote");
            // The parameter is in whole seconds, so milliseconds are rounded up: 1500 becomes 2,
            // and 1 becomes 1 instead of 0. It is set only when attaching to a remote database.
            if (!cria && destino.tempoConexaoMs > 0)
                dpb->insertInt(&st, isc_dpb_connect_timeout, (destino.tempoConexaoMs + 999) / 1000);
        }
        IProvider* prov = mestre->getDispatcher();
        const QByteArray alvo = destino.textoConexao().toUtf8();
        try {
            impl->att = cria
                ? prov->createDatabase(&st, alvo.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                : prov->attachDatabase(&st, alvo.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            // The provider is known only inside the outer try, so it is released here before the
            // exception goes on to the handler that disposes of the parameter block.
            prov->release();
            throw;
        }
        prov->release();
        dpb->dispose();
        dpb = nullptr;
    } catch (const FbException& e) {
        if (erro)
            *erro = TextoErro(e.getStatus());
        if (dpb)
            dpb->dispose();
        st.dispose();
        return nullptr;
    }
    st.dispose();
    return std::unique_ptr<Conexao>(new Conexao(std::move(impl)));
}

bool Conexao::Executa(const QString& sql, Resultado* resultado, QString* erro)
{
    return Executa(sql, Opcoes {}, resultado, erro);
}

// Meant to be called from another thread while Executa is inside the attachment. The status is
// dropped, since having nothing to cancel is no failure.
void Conexao::Cancela()
{
    CheckStatusWrapper st(Mestre()->getStatus());
    impl_->att->cancelOperation(&st, fb_cancel_raise);
    st.dispose();
}

// Asks the server with a ping. One failure marks the connection broken for good: later calls
// return false at once, and a new connection has to be opened.
bool Conexao::Viva()
{
    if (quebrada_)
        return false;
    CheckStatusWrapper st(Mestre()->getStatus());
    impl_->att->ping(&st);
    const bool ok = !(st.getState() & IStatus::STATE_ERRORS);
    st.dispose();
    if (!ok)
        quebrada_ = true;
    return ok;
}

// Two kinds of failure leave the try block: FbException from Firebird, and an int thrown after
// falha has been filled with a refusal or a limit. Both meet at the clean-up below, so the handles
// are declared out here and a pointer that is not null still has to be released.
bool Conexao::Executa(const QString& sql, const Opcoes& opcoes, Resultado* resultado, QString* erro)
{
    // Filled locally and moved to the caller only after the commit, so a failed call never hands
    // over half a table.
    Resultado r;
    IAttachment* att = impl_->att;
    IUtil* util = impl_->util;
    ThrowStatusWrapper st(Mestre()->getStatus());
    ITransaction* tra = nullptr;
    IStatement* stmt = nullptr;
    IMessageMetadata* meta = nullptr;
    IResultSet* cursor = nullptr;
    std::atomic<bool> disparou { false };
    quint64 vigiaId = 0;
    QString falha;
    bool ok = false;

    // Reads a whole blob into memory. RESULT_SEGMENT means the segment was longer than the buffer
    // and more of it follows, so those bytes are kept as well; any other result ends the loop. It
    // uses tra, so blobs must be read before the commit.
    auto abreBlob = [&](ISC_QUAD* id, QByteArray* saida) {
        IBlob* blob = att->openBlob(&st, tra, id, 0, nullptr);
        char buf[32768];
        for (;;) {
            unsigned lidos = 0;
            const int rc = blob->getSegment(&st, sizeof(buf), buf, &lidos);
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                saida->append(buf, int(lidos));
            else
                break;
        }
        blob->close(&st);
    };

    try {
        // Registered before the transaction starts, so the limit covers preparing, fetching,
        // reading blobs and committing together. A limit of 0 registers nothing.
        if (opcoes.tempoLimiteMs > 0)
            vigiaId = Vigia::instancia().registra(
                std::chrono::steady_clock::now() + std::chrono::milliseconds(opcoes.tempoLimiteMs), att,
                &disparou);
        // Read committed with rec_version reads the latest committed version of a row instead of
        // stopping at another transaction's pending change. With isc_tpb_wait, a write conflict
        // waits for the other transaction, and a time limit is what bounds that wait here.
        static const unsigned char tpb[]
            = { isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait };
        tra = att->startTransaction(&st, sizeof(tpb), tpb);
        const QByteArray texto = sql.toUtf8();
        // Asking for the metadata along with the prepare saves separate trips to the server for
        // the type and the columns read below.
        stmt = att->prepare(&st, tra, unsigned(texto.size()), texto.constData(), SQL_DIALECT_V6,
            IStatement::PREPARE_PREFETCH_METADATA);
        r.tipo = TipoDoCodigo(stmt->getType(&st));
        QString recusa;
        // The kind is known once the statement is prepared, so the caller can refuse it before
        // anything has run. r.tipo is already set and reaches the caller even then.
        if (opcoes.aceita && !opcoes.aceita(r.tipo, &recusa)) {
            falha = recusa;
            throw 0;
        }
        meta = stmt->getOutputMetadata(&st);
        const unsigned n = meta->getCount(&st);
        r.temLinhas = n > 0;
        if (opcoes.exigeLinhas && n == 0) {
            falha = MensagemSemTabela();
            throw 0;
        }
        std::vector<LeitorColuna> leitores(n);
        for (unsigned i = 0; i < n; ++i) {
            LeitorColuna& l = leitores[i];
            // Bit 0 of the type only says the column may be null: 449 is a nullable SQL_VARYING,
            // 448. Without clearing it the switches below would miss such columns.
            l.tipoSql = meta->getType(&st, i) & ~1u;
            l.escala = meta->getScale(&st, i);
            l.offset = meta->getOffset(&st, i);
            l.offsetNulo = meta->getNullOffset(&st, i);
            l.tamanho = meta->getLength(&st, i);
            l.charFixo = l.tipoSql == SQL_TEXT;
            l.coluna = DescreveColuna(l.tipoSql, l.escala, meta->getSubType(&st, i), meta->getCharSet(&st, i),
                QString::fromUtf8(meta->getAlias(&st, i)));
            r.tabela.colunas.append(l.coluna);
        }
        // One buffer serves every row and each fetch overwrites it, so values must be copied out
        // before the next one.
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        qint64 bytes = 0;
        QByteArray* json = opcoes.linhasJson;
        // The caller's array may already hold text; its length is remembered so that only bytes
        // added here count towards maxBytes.
        const qsizetype inicioJson = json ? json->size() : 0;
        qint64 escoados = 0; // bytes of rows already taken out by opcoes.escoaJson
        // One row written as JSON straight from the buffer (same text as EscreveTabelaJson).
        auto escreveJson = [&]() {
            // leLinha counts the row before calling this, so the first row sees 1 and gets no
            // comma. The count also runs on across flushes, so a later chunk starts with its
            // comma.
            if (r.linhas > 1)
                json->append(',');
            json->append('[');
            const unsigned char* b = buffer.data();
            for (unsigned i = 0; i < n; ++i) {
                const LeitorColuna& l = leitores[i];
                if (i)
                    json->append(',');
                if (*reinterpret_cast<const short*>(b + l.offsetNulo)) {
                    json->append("null");
                    continue;
                }
                const unsigned char* p = b + l.offset;
                switch (l.tipoSql) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
                    const qint64 x = l.tipoSql == SQL_SHORT ? *reinterpret_cast<const qint16*>(p)
                        : l.tipoSql == SQL_LONG             ? *reinterpret_cast<const qint32*>(p)
                                                            : *reinterpret_cast<const qint64*>(p);
                    // Decimals and 64-bit integers go in quotes, because a reader that keeps JSON
                    // numbers as doubles loses digits above 2^53. Plain SQL_SHORT and SQL_LONG
                    // values fit and go bare.
                    if (l.escala < 0 || l.coluna.tipo == TipoColuna::InteiroGrande)
                        json->append('"');
                    if (l.escala < 0) {
                        EscreveDecimal(x, -l.escala, json);
                    } else {
                        char buf[24];
                        auto fim = std::to_chars(buf, buf + sizeof(buf), x).ptr;
                        json->append(buf, fim - buf);
                    }
                    if (l.escala < 0 || l.coluna.tipo == TipoColuna::InteiroGrande)
                        json->append('"');
                    break;
                }
                case SQL_FLOAT:
                case SQL_DOUBLE:
                case SQL_D_FLOAT: {
                    const double d = l.tipoSql == SQL_FLOAT ? double(*reinterpret_cast<const float*>(p))
                                                            : *reinterpret_cast<const double*>(p);
                    // JSON has no form for infinity or NaN, so they are written as null.
                    if (!std::isfinite(d)) {
                        json->append("null");
                        break;
                    }
                    // to_chars without a precision gives the shortest text that reads back as the
                    // same double.
                    char buf[40];
                    auto fim = std::to_chars(buf, buf + sizeof(buf), d).ptr;
                    json->append(buf, fim - buf);
                    break;
                }
                case SQL_TEXT:
                case SQL_VARYING: {
                    // A VARCHAR starts with a two-byte length followed by its bytes. A CHAR has no
                    // length and fills its whole width, so its padding is trimmed below; trailing
                    // spaces in a VARCHAR are data and stay.
                    const char* s = reinterpret_cast<const char*>(l.tipoSql == SQL_TEXT ? p : p + 2);
                    int tam = l.tipoSql == SQL_TEXT ? int(l.tamanho) : *reinterpret_cast<const quint16*>(p);
                    if (l.coluna.tipo == TipoColuna::Binario) {
                        json->append('"').append(QByteArray::fromRawData(s, tam).toBase64()).append('"');
                    } else {
                        if (l.tipoSql == SQL_TEXT)
                            while (tam > 0 && s[tam - 1] == ' ')
                                --tam;
                        EscreveUtf8Json(s, tam, json);
                    }
                    break;
                }
                case SQL_BLOB: {
                    ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
                    QByteArray dados;
                    abreBlob(&id, &dados);
                    if (l.coluna.tipo == TipoColuna::TextoLongo)
                        EscreveUtf8Json(dados.constData(), dados.size(), json);
                    else
                        json->append('"').append(dados.toBase64()).append('"');
                    break;
                }
                case SQL_TYPE_DATE:
                    json->append('"');
                    EscreveData(util, *reinterpret_cast<const ISC_DATE*>(p), json);
                    json->append('"');
                    break;
                case SQL_TYPE_TIME:
                    json->append('"');
                    EscreveHora(util, *reinterpret_cast<const ISC_TIME*>(p), json);
                    json->append('"');
                    break;
                // Joins both parts with a T, as in 2024-03-05T07:05:09.123.
                case SQL_TIMESTAMP: {
                    const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
                    json->append('"');
                    EscreveData(util, ts->timestamp_date, json);
                    json->append('T');
                    EscreveHora(util, ts->timestamp_time, json);
                    json->append('"');
                    break;
                }
                case SQL_BOOLEAN:
                    json->append(*p ? "true" : "false");
                    break;
                default:
                    json->append("null");
                }
            }
            json->append(']');
            // Checked after each row, over flushed and pending bytes. With 10 bytes there at the
            // start, a flush at 1010 and 200 pending, the total is 1010 + 200 - 10 = 1200. This
            // holds only if escoaJson empties the array it is given.
            if (opcoes.maxBytes > 0 && escoados + json->size() - inicioJson > opcoes.maxBytes) {
                falha = QStringLiteral("O resultado passou do limite de %1 bytes.").arg(opcoes.maxBytes);
                throw 0;
            }
            // Flushing happens between whole rows, so a chunk never ends inside one. What stays
            // below escoaBytes after the last row is left in the array for the caller.
            if (opcoes.escoaJson && json->size() >= opcoes.escoaBytes) {
                escoados += json->size();
                if (!opcoes.escoaJson(r.tabela.colunas, json, &falha))
                    throw 0;
            }
        };
        // Handles the row now in the buffer: counts it, checks the limit, then writes JSON, stores
        // cells or, without guardaLinhas, just counts.
        auto leLinha = [&]() {
            ++r.linhas;
            // Going over the limit fails the whole call instead of cutting the result short: with
            // maxLinhas at 100, row 101 raises the error.
            if (opcoes.maxLinhas > 0 && r.linhas > opcoes.maxLinhas) {
                falha = QStringLiteral("O resultado passou do limite de %1 linhas.").arg(opcoes.maxLinhas);
                throw 0;
            }
            if (json) {
                escreveJson();
                return;
            }
            if (!opcoes.guardaLinhas)
                return;
            QVector<QVariant> linha(static_cast<int>(n));
            const unsigned char* b = buffer.data();
            for (unsigned i = 0; i < n; ++i) {
                const LeitorColuna& l = leitores[i];
                // A null column keeps its default, invalid QVariant and adds nothing to the byte
                // count.
                if (*reinterpret_cast<const short*>(b + l.offsetNulo))
                    continue;
                const unsigned char* p = b + l.offset;
                QVariant v;
                switch (l.tipoSql) {
                case SQL_SHORT:
                case SQL_LONG:
                case SQL_INT64: {
                    qint64 x = l.tipoSql == SQL_SHORT ? *reinterpret_cast<const qint16*>(p)
                        : l.tipoSql == SQL_LONG       ? *reinterpret_cast<const qint32*>(p)
                                                      : *reinterpret_cast<const qint64*>(p);
                    // Scaled values become text, which keeps them exact where a double could not.
                    v = l.escala < 0 ? QVariant(TextoDecimal(x, -l.escala)) : QVariant(x);
                    // The count estimates size and is not memory use: 8 for a number, and the
                    // length of the written form for dates (10), times (12), timestamps (23) and
                    // booleans (5).
                    bytes += 8;
                    break;
                }
                case SQL_FLOAT:
                    v = double(*reinterpret_cast<const float*>(p));
                    bytes += 8;
                    break;
                case SQL_DOUBLE:
                case SQL_D_FLOAT:
                    v = *reinterpret_cast<const double*>(p);
                    bytes += 8;
                    break;
                case SQL_TEXT: {
                    int tam = int(l.tamanho);
                    if (l.coluna.tipo == TipoColuna::Binario) {
                        v = QByteArray(reinterpret_cast<const char*>(p), tam);
                    } else {
                        while (tam > 0 && p[tam - 1] == ' ')
                            --tam; // CHAR values come padded to their width
                        v = QString::fromUtf8(reinterpret_cast<const char*>(p), tam);
                    }
                    bytes += tam;
                    break;
                }
                case SQL_VARYING: {
                    const int tam = *reinterpret_cast<const quint16*>(p);
                    const char* s = reinterpret_cast<const char*>(p + 2);
                    if (l.coluna.tipo == TipoColuna::Binario)
                        v = QByteArray(s, tam);
                    else
                        v = QString::fromUtf8(s, tam);
                    bytes += tam;
                    break;
                }
                case SQL_BLOB: {
                    ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(p);
                    QByteArray dados;
                    abreBlob(&id, &dados);
                    bytes += dados.size();
                    if (l.coluna.tipo == TipoColuna::TextoLongo)
                        v = QString::fromUtf8(dados);
                    else
                        v = dados;
                    break;
                }
                case SQL_TYPE_DATE:
                    v = DataFb(util, *reinterpret_cast<const ISC_DATE*>(p));
                    bytes += 10;
                    break;
                case SQL_TYPE_TIME:
                    v = HoraFb(util, *reinterpret_cast<const ISC_TIME*>(p));
                    bytes += 12;
                    break;
                case SQL_TIMESTAMP: {
                    const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
                    // Built without a time zone, so Qt takes the value as local time.
                    v = QDateTime(DataFb(util, ts->timestamp_date), HoraFb(util, ts->timestamp_time));
                    bytes += 23;
                    break;
                }
                case SQL_BOOLEAN:
                    v = bool(*p);
                    bytes += 5;
                    break;
                default:
                    break;
                }
                linha[int(i)] = std::move(v);
            }
            if (opcoes.maxBytes > 0 && bytes > opcoes.maxBytes) {
                falha = QStringLiteral("O resultado passou do limite de %1 bytes.").arg(opcoes.maxBytes);
                throw 0;
            }
            r.tabela.linhas.append(std::move(linha));
        };
        const unsigned flags = stmt->getFlags(&st);
        // Only a statement with a cursor can be fetched from. One that has output columns but no
        // cursor is executed instead and puts its single row straight into the buffer.
        if (n > 0 && (flags & IStatement::FLAG_HAS_CURSOR)) {
            cursor = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
            while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK)
                leLinha();
            cursor->close(&st);
            // A successful close has already released the cursor, so the pointer is cleared to
            // keep the clean-up from touching it again. stmt and tra follow the same rule.
            cursor = nullptr;
        } else {
            stmt->execute(
                &st, tra, nullptr, nullptr, n > 0 ? meta : nullptr, n > 0 ? buffer.data() : nullptr);
            if (n > 0)
                leLinha(); // EXECUTE PROCEDURE and INSERT … RETURNING give one row of outputs
        }
        stmt->free(&st);
        stmt = nullptr;
        // Queries are committed too. A commit that fails throws, so the call then reports failure
        // although its rows were read.
        tra->commit(&st);
        tra = nullptr;
        ok = true;
    } catch (const FbException& e) {
        // A cancelled statement is reported as a time-out instead of with Firebird's own text. The
        // flag also covers a deadline that surfaced as some other error.
        if (disparou || Cancelada(e.getStatus()))
            falha = MensagemTimeout(opcoes.tempoLimiteMs);
        else
            falha = TextoErro(e.getStatus());
        if (ErroDeConexao(e.getStatus()))
            quebrada_ = true;
    } catch (int) {
        // falha holds the refusal or the limit
    }
    // Has to come before the clean-up, or a late deadline could cancel the rollback, and before
    // disparou goes out of scope, since the watcher holds its address.
    if (vigiaId)
        Vigia::instancia().remove(vigiaId);
    // Clean-up never throws: resources are released through a status that is only looked at.
    CheckStatusWrapper limpa(Mestre()->getStatus());
    // Released from the inside out: cursor, statement, transaction. A call that fails leaves the
    // reference held, so release drops it, and init clears the status so that one failure is not
    // taken for the next step's.
    if (cursor) {
        cursor->close(&limpa);
        if (limpa.getState() & IStatus::STATE_ERRORS)
            cursor->release();
        limpa.init();
    }
    if (meta)
        meta->release();
    if (stmt) {
        stmt->free(&limpa);
        if (limpa.getState() & IStatus::STATE_ERRORS)
            stmt->release();
        limpa.init();
    }
    // Reached on every failure after the transaction began, so a refused statement or an exceeded
    // limit leaves no change in the database.
    if (tra) {
        tra->rollback(&limpa);
        if (limpa.getState() & IStatus::STATE_ERRORS) {
            tra->release();
            if (ErroDeConexao(&limpa))
                quebrada_ = true;
        }
        limpa.init();
    }
    limpa.dispose();
    st.dispose();
    // A row or byte limit, or a refusal, may come up just as the deadline fires; the time-out then
    // replaces that message.
    if (!ok && !falha.isEmpty() && disparou && !falha.contains(QLatin1String("Timeout")))
        falha = MensagemTimeout(opcoes.tempoLimiteMs);
    if (erro)
        *erro = ok ? QString() : falha;
    // On failure only the statement's kind is passed on; the caller's other fields keep what they
    // held.
    if (ok && resultado)
        *resultado = std::move(r);
    else if (resultado)
        resultado->tipo = r.tipo;
    return ok;
}

} // namespace vendas::fb
