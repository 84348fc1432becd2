// vendas_fb against a real embedded Firebird 3 database made by the test (see FixtureFb.h).

#include "FixtureFb.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vendas;
using vendas::fb::TipoInstrucao;

namespace {

// gtest streams std::string into a failure message as plain text, which it does not do for
// QString.
std::string S(const QString& t)
{
    return t.toStdString();
}

// The suite shares one database, made once, while a test gets its own attachment from SetUp. Rows
// and tables left by one test are therefore there for the next: a test that counts rows deletes
// the old ones first, and one that creates objects drops them at its end.
class Fb : public ::testing::Test {
protected:
    // A failure while making the database is not reported here. It stays in the object until
    // SetUp, which stops the test with its message.
    static void SetUpTestSuite() { banco_ = new teste::BancoFbTeste; }
    static void TearDownTestSuite()
    {
        delete banco_;
        banco_ = nullptr;
    }
    // A fatal failure in SetUp makes gtest skip the test's body, so the tests use con_ without
    // looking at it for null.
    void SetUp() override
    {
        ASSERT_TRUE(banco_->ok()) << S(banco_->erro());
        QString erro;
        con_ = banco_->abre(&erro);
        ASSERT_TRUE(con_) << S(erro);
    }
    // For statements that must work. EXPECT records a failure but does not stop the test, so the
    // result may come back without rows; callers that go on to index a row assert the row count
    // first.
    fb::Resultado roda(const QString& sql)
    {
        fb::Resultado r;
        QString erro;
        EXPECT_TRUE(con_->Executa(sql, &r, &erro)) << S(sql) << ": " << S(erro);
        return r;
    }
    // The opposite of roda: the statement must fail, and its message goes back to the caller,
    // which looks for the fragment that tells one cause from another. Limits such as the time-out
    // or the number of rows go in through op.
    QString falha(const QString& sql, const fb::Opcoes& op = {})
    {
        fb::Resultado r;
        QString erro;
        EXPECT_FALSE(con_->Executa(sql, op, &r, &erro)) << S(sql);
        return erro;
    }

    // Static, so it outlives the fixture object of a test. con_ is closed with that object, before
    // TearDownTestSuite deletes the database under it.
    static teste::BancoFbTeste* banco_;
    std::unique_ptr<fb::Conexao> con_;
};
teste::BancoFbTeste* Fb::banco_ = nullptr;

// Row 1 of tipos was inserted with its id alone and row 2 with a value in each column, so ordering
// by id puts the nulls at index 0 and the values at index 1.
TEST_F(Fb, TodosOsTiposComValoresENulos)
{
    const fb::Resultado r = roda("select * from tipos order by id");
    EXPECT_EQ(r.tipo, TipoInstrucao::Select);
    ASSERT_EQ(r.tabela.linhas.size(), 2);
    const TabelaResultado& t = r.tabela;
    // Decimals are expected as text with as many digits after the point as the column's scale: 0.1
    // stored in numeric(15,4) comes back as "0.1000". The char(5) value 'ab' loses its padding,
    // and a char in character set octets counts as binary. The byte arrays carry an explicit
    // length because one of them starts with a zero byte, where a C string would end.
    struct Caso {
        const char* coluna;
        TipoColuna tipo;
        int escala;
        QVariant valor;
    } casos[] = {
        { "I", TipoColuna::Inteiro, 0, qint64(-32768) },
        { "N", TipoColuna::Inteiro, 0, qint64(2147483647) },
        { "G", TipoColuna::InteiroGrande, 0, qint64(9223372036854775807LL) },
        { "D4", TipoColuna::Decimal, 4, QStringLiteral("0.1000") },
        { "D2", TipoColuna::Decimal, 2, QStringLiteral("-12345678901234.56") },
        { "D3", TipoColuna::Decimal, 3, QStringLiteral("123456.789") },
        { "DS", TipoColuna::Decimal, 1, QStringLiteral("-0.5") },
        { "F", TipoColuna::Flutuante, 0, 1.5 },
        { "DP", TipoColuna::Flutuante, 0, 0.1 },
        { "C", TipoColuna::Texto, 0, QStringLiteral("ab") },
        { "V", TipoColuna::Texto, 0, QStringLiteral("ÇÃÉçº") },
        { "DT", TipoColuna::Data, 0, QDate(2024, 2, 29) },
        { "HR", TipoColuna::Hora, 0, QTime(23, 59, 58, 123) },
        { "TS", TipoColuna::DataHora, 0, QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1, 5)) },
        { "BT", TipoColuna::TextoLongo, 0, QStringLiteral("blob ÇÃÉ texto") },
        { "BB", TipoColuna::Binario, 0, QByteArray("\x00\xff", 2) },
        { "LG", TipoColuna::Logico, 0, true },
        { "OC", TipoColuna::Binario, 0, QByteArray("\x01\x02\x03\x04", 4) },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.coluna);
        // A name that is not in the result gives a negative index; the assertion stops the test
        // before it is used on the lists below.
        const int i = t.coluna(QString::fromLatin1(c.coluna));
        ASSERT_GE(i, 0);
        EXPECT_EQ(t.colunas[i].tipo, c.tipo);
        EXPECT_EQ(t.colunas[i].escala, c.escala);
        EXPECT_TRUE(t.linhas[0][i].isNull()) << "linha 1 só tem nulos";
        EXPECT_EQ(t.linhas[1][i], c.valor);
    }
    // The JSON form keeps the decimal exact.
    EXPECT_TRUE(TabelaJson(t).contains("\"0.1000\""));
}

// Runs the same statement twice, once into a table and once straight to JSON, and wants the same
// bytes from both. The last query has no rows, which leaves just the opening and closing parts to
// compare.
TEST_F(Fb, LinhasEmJsonDiretoDoBufferIguaisAoFormatoDaTabela)
{
    for (const char* sql : { "select * from tipos order by id", "select * from numeros(3)",
             "select cast(null as integer) a, 'x' b from rdb$database where 1 = 0" }) {
        SCOPED_TRACE(sql);
        const fb::Resultado guardado = roda(QString::fromLatin1(sql));
        QByteArray linhas;
        fb::Opcoes op;
        // Setting this buffer diverts the rows to it. The result then keeps the columns but no
        // lines, and the columns are what the JSON header is built from.
        op.linhasJson = &linhas;
        fb::Resultado r;
        QString erro;
        ASSERT_TRUE(con_->Executa(QString::fromLatin1(sql), op, &r, &erro)) << S(erro);
        EXPECT_TRUE(r.tabela.linhas.isEmpty());
        QByteArray json;
        // The order matters: header from the columns, then the rows as the engine's buffer gave
        // them, then the closing part.
        AbreTabelaJson(r.tabela.colunas, &json);
        json.append(linhas);
        FechaTabelaJson(&json);
        EXPECT_EQ(json, TabelaJson(guardado.tabela));
    }
}

// The text goes in as a literal and is read back. Comparing only the text would not reveal a wrong
// conversion made the same way in both directions, so the database's own counts of letters and
// bytes are checked too: in WIN1252 they are equal, while in UTF-8 a 'ç' alone would take two
// bytes.
TEST_F(Fb, AcentosWin1252NosDoisSentidos)
{
    const QString texto = teste::TextoAcentuado();
    roda(QStringLiteral("delete from nomes where id = 1"));
    // The text is pasted between apostrophes, so it must not contain one itself. The delete before
    // this keeps the primary key 1 free.
    roda(QStringLiteral("insert into nomes (id, nome) values (1, '%1')").arg(texto));
    const fb::Resultado r = roda(
        "select nome, char_length(nome) c, octet_length(cast(nome as varchar(60) character set win1252)) o"
        " from nomes where id = 1");
    ASSERT_EQ(r.tabela.linhas.size(), 1);
    EXPECT_EQ(r.tabela.valor(0, "NOME").toString(), texto);
    EXPECT_EQ(r.tabela.valor(0, "C").toLongLong(), texto.size());
    EXPECT_EQ(r.tabela.valor(0, "O").toLongLong(), texto.size()) << "guardado em WIN1252: um byte por letra";
    // Found by an accented literal in the condition too.
    EXPECT_EQ(
        roda(QStringLiteral("select id from nomes where nome = '%1'").arg(texto)).tabela.linhas.size(), 1);
}

TEST_F(Fb, ResultadoVazioProcedimentoSelecionavelEExecuteBlock)
{
    fb::Resultado vazio = roda("select * from tipos where id < 0");
    // temLinhas tells that the statement can return rows, not that some came: it is true for this
    // empty select and false for the update at the end of the test.
    EXPECT_TRUE(vazio.temLinhas);
    EXPECT_EQ(vazio.tabela.linhas.size(), 0);
    // The id plus the 18 columns checked in the test of the types. A column added to tipos in the
    // schema changes this number.
    EXPECT_EQ(vazio.tabela.colunas.size(), 19);

    fb::Resultado proc = roda("select * from numeros(3)");
    ASSERT_EQ(proc.tabela.linhas.size(), 3);
    // The procedure gives k from 1 to 3 and dobro = k * 2 in numeric(15,2), so index 2 holds k = 3
    // and "6.00".
    EXPECT_EQ(proc.tabela.valor(2, "DOBRO").toString(), "6.00");

    fb::Resultado bloco = roda("execute block returns (vnumero int, texto varchar(10)) as begin"
                               " vnumero = 41; texto = 'Ç'; suspend; vnumero = 42; suspend; end");
    // An execute block that returns values and suspends is reported as a select; one with no
    // returns is reported as a procedure, as the list of statement types below shows.
    EXPECT_EQ(bloco.tipo, TipoInstrucao::Select);
    ASSERT_EQ(bloco.tabela.linhas.size(), 2);
    EXPECT_EQ(bloco.tabela.valor(1, "VNUMERO").toLongLong(), 42);

    fb::Resultado exec = roda("execute procedure conta_nomes");
    EXPECT_EQ(exec.tipo, TipoInstrucao::ExecProcedure);
    EXPECT_EQ(exec.tabela.linhas.size(), 1) << "os valores de saída formam uma linha";

    // No row has this id, so the data shared with the other tests stays as it is.
    fb::Resultado semCursor = roda("update nomes set nome = nome where id = -1");
    EXPECT_EQ(semCursor.tipo, TipoInstrucao::Update);
    EXPECT_FALSE(semCursor.temLinhas);
}

// The trigger refuses quantities above 10: the first insert, with 1, passes, and the second, with
// 99, raises the exception. The name, the text built from the row (8 and CAMISA) and the position
// in the trigger must all reach the caller in the one message.
TEST_F(Fb, ExcecaoDeTriggerChegaInteiraESemEfeito)
{
    // Starts from an empty table, so that the count of 0 after the failure proves the first insert
    // was undone.
    roda("delete from reserva_estoque");
    const QString erro = falha("execute block as begin"
                               " insert into reserva_estoque values (7, 'ABC', 1);"
                               " insert into reserva_estoque values (8, 'CAMISA', 99); end");
    EXPECT_TRUE(erro.contains("E_NEGADO")) << S(erro);
    EXPECT_TRUE(erro.contains("PROC_NEGADO |8|CAMISA|M|2|AZUL|")) << S(erro);
    EXPECT_TRUE(erro.contains("At trigger 'BI_RESERVA_ESTOQUE'")) << S(erro);
    // One transaction per call: the first insert of the failed block was rolled back.
    EXPECT_EQ(roda("select * from reserva_estoque").tabela.linhas.size(), 0);
    // The attachment stays usable.
    EXPECT_EQ(roda("select 1 from rdb$database").tabela.linhas.size(), 1);
}

TEST_F(Fb, TiposDeInstrucaoInformadosPeloBanco)
{
    // deDados is the answer expected from TipoDeDados: true for queries, changes of rows and
    // procedures, false for changes of structure, generators and transaction control. The two ways
    // to reset a generator differ in type: alter sequence is Ddl, set generator has its own.
    struct Caso {
        const char* sql;
        TipoInstrucao tipo;
        bool deDados;
    } casos[] = {
        { "select 1 from rdb$database", TipoInstrucao::Select, true },
        { "select id from nomes for update", TipoInstrucao::SelectForUpdate, true },
        { "insert into nomes values (-1, 'x')", TipoInstrucao::Insert, true },
        { "update nomes set nome = 'y' where id = -1", TipoInstrucao::Update, true },
        { "delete from nomes where id = -1", TipoInstrucao::Delete, true },
        { "execute procedure conta_nomes", TipoInstrucao::ExecProcedure, true },
        { "execute block as begin end", TipoInstrucao::ExecProcedure, true },
        { "create table x_nova (a integer)", TipoInstrucao::Ddl, false },
        { "drop table nomes", TipoInstrucao::Ddl, false },
        { "grant select on nomes to public", TipoInstrucao::Ddl, false },
        { "revoke select on nomes from public", TipoInstrucao::Ddl, false },
        { "alter sequence g_teste restart with 5", TipoInstrucao::Ddl, false },
        { "set generator g_teste to 5", TipoInstrucao::SetGenerator, false },
        { "commit", TipoInstrucao::Commit, false },
        { "rollback", TipoInstrucao::Rollback, false },
        { "set transaction", TipoInstrucao::StartTrans, false },
        { "savepoint s1", TipoInstrucao::Savepoint, false },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        fb::Opcoes op;
        // Starts as a type no case expects, so a callback that was not called shows up in the
        // comparison below.
        TipoInstrucao visto = TipoInstrucao::Desconhecido;
        // Executa hands the type reported by the engine to this callback. Returning false refuses
        // the statement, and the text left in motivo becomes the call's error. Since the list
        // includes drop table nomes, a refusal that came after running would take the table away
        // from the other tests.
        op.aceita = [&visto](TipoInstrucao t, QString* motivo) {
            visto = t;
            *motivo = QStringLiteral("recusada");
            return false;
        };
        fb::Resultado r;
        QString erro;
        EXPECT_FALSE(con_->Executa(QString::fromLatin1(c.sql), op, &r, &erro));
        EXPECT_EQ(erro, "recusada");
        EXPECT_EQ(S(fb::NomeTipoInstrucao(visto)), S(fb::NomeTipoInstrucao(c.tipo)));
        EXPECT_EQ(fb::TipoDeDados(visto), c.deDados);
    }
    // Refused before running: the table is still there and nothing was created.
    EXPECT_EQ(roda("select count(*) from rdb$relations where rdb$relation_name = 'X_NOVA'")
                  .tabela.linhas[0][0]
                  .toLongLong(),
        0);
    roda("select count(*) from nomes");
}

TEST_F(Fb, CanceladaNoTempoLimite)
{
    // A statement with a long time-out first: the watch then sleeps towards its deadline, and the
    // short one below must still wake it.
    fb::Opcoes longo;
    longo.tempoLimiteMs = 60000;
    fb::Resultado r0;
    QString e0;
    ASSERT_TRUE(con_->Executa("select 1 from rdb$database", longo, &r0, &e0)) << S(e0);
    fb::Opcoes op;
    op.tempoLimiteMs = 300;
    QElapsedTimer relogio;
    relogio.start();
    // Joining the table to itself four times gives the fourth power of its row count, far too much
    // work to end within 300 ms. The 5 s bound below only has to tell a cancelled statement from
    // one left running.
    const QString erro
        = falha("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d", op);
    EXPECT_TRUE(erro.contains("Timeout")) << S(erro);
    EXPECT_LT(relogio.elapsed(), 5000);
    // The attachment is usable afterwards, and a quick statement under a time-out is not hit.
    fb::Resultado r;
    QString e2;
    EXPECT_TRUE(con_->Executa("select 1 from rdb$database", op, &r, &e2)) << S(e2);
}

// Passing a limit is an error, not a shortened result: numeros(5) would give five rows and two are
// accepted.
TEST_F(Fb, LimiteDeLinhasDesfazATransacao)
{
    fb::Opcoes op;
    op.maxLinhas = 2;
    EXPECT_TRUE(falha("select * from numeros(5)", op).contains("limite de 2 linhas"));
    // Zero lifts the row limit, so the error that follows has to come from the five-byte one.
    op.maxLinhas = 0;
    op.maxBytes = 5;
    EXPECT_TRUE(falha("select v from tipos", op).contains("bytes"));
}

TEST_F(Fb, ErrosDeSintaxeEDeAnexacao)
{
    EXPECT_TRUE(falha("selec 1").contains("Token unknown"));
    // A copy of the good destination with a file name that does not exist: opening must give no
    // connection and a message, and must leave the attachment already open alive.
    fb::Destino d = banco_->destino();
    d.arquivo += QStringLiteral(".nao-existe");
    QString erro;
    EXPECT_FALSE(fb::Conexao::Abre(d, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_TRUE(con_->Viva());
}

// Six threads, each with its own attachment, ask for different counts, 10 to 60, so an answer that
// reached the wrong thread would not match. The threads add to an atomic counter and the assertion
// is made after the joins.
TEST_F(Fb, ChamadasParalelasEmConexoesProprias)
{
    std::vector<std::thread> linhas;
    std::atomic<int> certos { 0 };
    for (int i = 1; i <= 6; ++i)
        linhas.emplace_back([i, &certos] {
            QString erro;
            auto c = banco_->abre(&erro);
            fb::Resultado r;
            // value() gives a default for a missing row or column, so an empty result counts as a
            // miss instead of indexing out of range.
            if (c && c->Executa(QStringLiteral("select count(*) from numeros(%1)").arg(i * 10), &r, &erro)
                && r.tabela.linhas.value(0).value(0).toLongLong() == i * 10)
                ++certos;
        });
    for (auto& t : linhas)
        t.join();
    EXPECT_EQ(certos.load(), 6);
}

// Below the middleware's refusal, the engine's own settings (the private root of FixtureFb.h)
// close the routes out of the database a second time: no database file outside its folder, no
// network from inside the engine (an open port and a closed one give the same error, and nothing
// reaches the open one), no external table, no UDR engine, no UDF library.
TEST_F(Fb, MotorNaoSaiDaPropriaPastaNemParaARedeNemParaBibliotecas)
{
    // Non-blocking, so that the accept at the end returns at once with an error when no connection
    // is waiting; a blocking one would hang exactly when the test should pass.
    const int escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tam = sizeof(a);
    // The port is still zero here, which makes the system choose a free one; getsockname then
    // reads it back. Once listening, the system queues incoming connections by itself, so an
    // attempt made by the engine would still be found by the accept at the end.
    ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(escuta, 4), 0);
    ::getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &tam);
    const int aberta = ntohs(a.sin_port);
    int fechada = 0;
    {
        // Gets the number of a port where nobody listens: the system picks a free one, and the
        // socket is closed without listen. It differs from the open port, which is still held.
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in b = a;
        b.sin_port = 0;
        ::bind(s, reinterpret_cast<sockaddr*>(&b), sizeof(b));
        ::getsockname(s, reinterpret_cast<sockaddr*>(&b), &tam);
        fechada = ntohs(b.sin_port);
        ::close(s);
    }
    QTemporaryDir fora;
    // Template of a block that asks the engine to open another database from the inside; %1 takes
    // the file or the network address to try.
    const QString le = QStringLiteral(
        "execute block returns (t varchar(60)) as begin execute statement 'select first 1 nome from nomes'"
        " on external '%1' as user 'SYSDBA' password 'x' into :t; suspend; end");
    struct Caso {
        const char* nome;
        QString sql;
        // The fragment shows which barrier answered: the folder rule, the closed network or the
        // absent engine. Both ports expect the same text, so the message does not tell an open one
        // from a closed one.
        const char* trecho;
    } casos[] = {
        { "arquivo do sistema -> fora da pasta", le.arg("/etc/passwd"),
            "not allowed by server configuration" },
        { "banco em outra pasta -> fora da pasta", le.arg(fora.filePath("x.fdb")),
            "not allowed by server configuration" },
        { "porta aberta -> sem rede", le.arg(QStringLiteral("127.0.0.1/%1:x.fdb").arg(aberta)),
            "unavailable database" },
        { "porta fechada -> o mesmo erro", le.arg(QStringLiteral("127.0.0.1/%1:x.fdb").arg(fechada)),
            "unavailable database" },
        { "rotina UDR -> sem o motor",
            "create function f_udr (a int) returns int external name 'm!f' engine udr",
            "External engine UDR not found" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString erro = falha(c.sql);
        EXPECT_TRUE(erro.contains(QString::fromLatin1(c.trecho))) << S(erro);
    }
    // An external table may be declared, but its file is never opened.
    roda("create table externa external file '/etc/hostname' (x char(10))");
    QString erroTabela = falha("select * from externa");
    EXPECT_TRUE(erroTabela.contains("not allowed by server configuration")) << S(erroTabela);
    // The declaration was committed in its own call and the database is shared, so it has to be
    // dropped here.
    roda("drop table externa");
    // A UDF may be declared, but its library is never loaded.
    roda("declare external function f_udf cstring(80) returns cstring(80) free_it entry_point 'IB_UDF_lower'"
         " module_name 'ib_udf'");
    const QString erro = falha("select f_udf('A') from rdb$database");
    EXPECT_TRUE(erro.contains("could not be found")) << S(erro);
    roda("drop external function f_udf");
    // Must come after the cases above, since it looks for a connection that any of them may have
    // left in the queue.
    EXPECT_LT(::accept(escuta, nullptr, nullptr), 0) << "nenhuma conexão chegou à porta aberta";
    ::close(escuta);
}

} // namespace
