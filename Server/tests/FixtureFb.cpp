/*
 * Makes the throwaway Firebird databases that the tests attach to through the embedded engine. The
 * first database made in the process sets up a temporary area with the engine's private root, its
 * locks and a folder for databases; later ones reuse it. Each BancoFbTeste then creates its file
 * in a folder of its own there and runs the schema on it, and abre hands out new attachments to
 * that file. Errors are kept as text, not thrown, so a caller checks the object before using it.
 */
#include "FixtureFb.h"

#include <QDir>
#include <QProcess>

namespace vendas::teste {

namespace {

// Run one by one, in this order: a table or exception must exist before the trigger or procedure
// that names it. Adjacent literals join into one statement, and the comma ends it. The inserts
// with no column list, here and inside the procedure, go by position, so a new column must be
// added to them too.
const char* const kEsquema[] = {
    "create table tipos (id integer not null primary key, i smallint, n integer, g bigint,"
    " d4 numeric(15,4), d2 numeric(18,2), d3 decimal(9,3), ds numeric(4,1), f float, dp double precision,"
    " c char(5), v varchar(40), dt date, hr time, ts timestamp, bt blob sub_type text, bb blob sub_type "
    "binary,"
    " lg boolean, oc char(4) character set octets)",
    "create table nomes (id integer not null primary key, nome varchar(60))",
    "create exception e_negado 'PROC_NEGADO'",
    "create table reserva_estoque (id integer, cod_prod varchar(14), quant numeric(15,3))",
    "create trigger bi_reserva_estoque for reserva_estoque before insert as begin"
    " if (new.quant > 10) then exception e_negado 'PROC_NEGADO |' || new.id || '|' || new.cod_prod || "
    "'|M|2|AZUL|';"
    " end",
    "create procedure numeros (n integer) returns (k integer, dobro numeric(15,2)) as begin k = 1;"
    " while (k <= n) do begin dobro = k * 2; suspend; k = k + 1; end end",
    "create procedure conta_nomes returns (total integer) as begin select count(*) from nomes into total; "
    "end",
    "create generator g_teste",
    "create table itens_pedido (numero integer, cod_prod varchar(14), tamanho varchar(3), autoinc_tam "
    "integer,"
    " quant numeric(18,4), preco numeric(18,4), obs varchar(200), reserva varchar(40))",
    "create procedure app_itens_pedido_insert_V2 (numero integer, cod_prod varchar(14), tamanho varchar(3),"
    " autoinc_tam integer, quant numeric(18,4), preco numeric(18,4), obs varchar(200), reserva varchar(40))"
    " as begin insert into itens_pedido values (:numero, :cod_prod, :tamanho, :autoinc_tam, :quant, :preco, "
    ":obs,"
    " :reserva); end",
    "insert into tipos (id) values (1)",
    "insert into tipos values (2, -32768, 2147483647, 9223372036854775807, 0.1, -12345678901234.56, "
    "123456.789,"
    " -0.5, 1.5, 0.1, 'ab', 'ÇÃÉçº', '2024-02-29', '23:59:58.1230', '1999-12-31 00:00:01.0050',"
    " 'blob ÇÃÉ texto', x'00FF', true, x'01020304')",
};

} // namespace

namespace {

// The private root and the database area, once per process: the engine reads FIREBIRD when the
// client library starts, so this runs before the first attachment and is never changed after.
struct AreaFirebird {
    // Holds the root, the databases and the locks, and is removed with the static object at the
    // end of the process.
    QTemporaryDir pasta;
    // Empty means the area can be used. It is set once, and later callers get the same error
    // without a new attempt.
    QString erro;
    AreaFirebird()
    {
        if (!pasta.isValid()) {
            erro = QStringLiteral("sem pasta temporária");
            return;
        }
#ifdef VENDAS_SOURCE_DIR
        QProcess p;
        // Joins the script's error output to its normal output, so that readAll below brings both
        // into the message.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"),
            { QStringLiteral(VENDAS_SOURCE_DIR "/scripts/firebird-raiz.sh"), raiz(), bancos() });
        // waitForFinished is false both when bash did not start and when 60 s ran out. The exit
        // code means something only after a normal exit, hence the order of the checks.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            erro = QStringLiteral("firebird-raiz.sh falhou: ") + QString::fromLocal8Bit(p.readAll());
            return;
        }
        qputenv("FIREBIRD", raiz().toLocal8Bit());
#else
        // Built outside the server tests (a benchmark): the system's own engine settings.
        QDir().mkpath(bancos());
#endif
        // A failure here is left in erro, where AreaBancos looks for it.
        fb::PreparaEmbutido(pasta.filePath(QStringLiteral("travas")), &erro);
    }
    QString raiz() const { return pasta.filePath(QStringLiteral("raiz")); }
    QString bancos() const { return pasta.filePath(QStringLiteral("bancos")); }
};

// Built on the first call; C++ guarantees that threads arriving together wait for that one
// construction.
AreaFirebird& Area()
{
    static AreaFirebird a;
    return a;
}

} // namespace

// Returns an empty path when the area could not be set up. A null erro is accepted; otherwise it
// is overwritten on success too, with an empty text.
QString AreaBancos(QString* erro)
{
    if (erro)
        *erro = Area().erro;
    return Area().erro.isEmpty() ? Area().bancos() : QString();
}

// Stops at the first step that fails, leaving the reason in erro_. The attachment used for the
// schema closes on return, before a test opens its own.
BancoFbTeste::BancoFbTeste(const QString& nome)
{
    const QString area = AreaBancos(&erro_);
    if (area.isEmpty())
        return;
    // Inside the area, because the engine's settings refuse files elsewhere; the X's become a
    // unique suffix, so databases with the same name do not collide.
    pasta_ = std::make_unique<QTemporaryDir>(area + QStringLiteral("/banco-XXXXXX"));
    if (!pasta_->isValid()) {
        erro_ = QStringLiteral("sem pasta temporária");
        return;
    }
    arquivo_ = pasta_->filePath(nome + QStringLiteral(".fdb"));
    auto c = fb::Conexao::Cria(destino(), QStringLiteral("WIN1252"), &erro_);
    if (!c)
        return;
    for (const char* sql : kEsquema) {
        fb::Resultado r;
        if (!c->Executa(QString::fromUtf8(sql), &r, &erro_)) {
            // Puts the statement before the engine's message, to show which part of the schema
            // failed.
            erro_ = QString::fromUtf8(sql) + QStringLiteral(": ") + erro_;
            return;
        }
    }
}

fb::Destino BancoFbTeste::destino() const
{
    fb::Destino d;
    d.embutido = true;
    d.arquivo = arquivo();
    d.usuario = QStringLiteral("SYSDBA");
    return d;
}

// Opens a new attachment at each call, owned by the caller, which is how parallel threads avoid
// sharing one.
std::unique_ptr<fb::Conexao> BancoFbTeste::abre(QString* erro) const
{
    return fb::Conexao::Abre(destino(), erro);
}

} // namespace vendas::teste
