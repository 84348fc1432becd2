// The refusal of statements that can open another database, file, port or library from inside
// Firebird (AcessoExterno): every route written every way is refused, and nothing the app itself
// sends is (its statements as its own code builds them, and every text literal of its sources).

#include "AcessoExterno.h"

#include "MaiorInstrucao.h"
#include "lookups/FotosProduto.h"
#include "lookups/PedidosOnline.h"
#include "sync/Descarga.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vendas;
using middleware::AcessoExterno;
using middleware::MensagemAcessoExterno;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

TEST(AcessoExterno, CadaCaminhoParaForaERecusadoDeQualquerJeitoQueSejaEscrito)
{
    const char* recusadas[] = {
        // The read of another company's customers, as the app's own blocks are written.
        "execute block returns (t varchar(60)) as begin execute statement 'select first 1 nome from clientes'"
        " on external '/dados/empresa-s.fdb' as user 'SYSDBA' password 'x' into :t; suspend; end",
        "EXECUTE BLOCK RETURNS (T VARCHAR(60)) AS BEGIN EXECUTE STATEMENT 'SELECT 1 FROM RDB$DATABASE'"
        " ON EXTERNAL DATA SOURCE '10.0.0.5/3050:/dados/x.fdb' INTO :T; SUSPEND; END",
        // Split by a comment, a line break, a tab; written in small letters.
        "execute block as begin execute/**/statement 'delete from clientes'; end",
        "execute block as begin execute\r\n  statement 'delete from clientes'; end",
        "execute block as declare t int; begin for execute statement 'select 1 from rdb$database' on"
        "\texternal 'localhost:/etc/passwd' into :t do begin end end",
        "execute block as begin execute statement 'select 1 from rdb$database' on -- nota\nexternal 'x'; end",
        // Any EXECUTE STATEMENT, even on this database: what it runs is built while it runs (DDL
        // included), out of sight of any check of the text.
        "execute block as begin execute statement 'cre' || 'ate table t (a int)'; end",
        "execute block as begin execute statement ('select 1 from rdb$database') as user 'SYSDBA'; end",
        // Inside a string literal or a comment: refused all the same.
        "select 'on external' from rdb$database",
        "select 1 from rdb$database /* execute statement */",
        "update clientes set obs = 'ALTER DATABASE ADD FILE' where codigo = 1",
        // External tables, with or without FILE, and the rest of the routes.
        "create table e external file '/etc/hostname' (x char(10))",
        "recreate table e external '/etc/hostname' (x char(10))",
        "declare external function f cstring(80) returns cstring(80) entry_point 'f' module_name 'ib_udf'",
        "create function f (a int) returns int external name 'modulo!f' engine udr",
        "create procedure p returns (a int) external name 'modulo!p' engine udr",
        "declare filter f input_type 1 output_type -4 entry_point 'f' module_name 'filtro'",
        "create database '/tmp/nova.fdb'",
        "create schema '/tmp/nova.fdb'",
        "alter database add file '/tmp/segundo.fdb'",
        "alter database add difference file '/tmp/delta'",
        "alter database begin backup",
        "drop database",
        "create shadow 1 '/tmp/sombra.fdb'",
        "create user invasor password 'x'",
        "alter current user set password 'x'",
        "create or alter user invasor password 'x'",
        "alter external connections pool set size 10",
    };
    for (const char* sql : recusadas) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(AcessoExterno(QString::fromUtf8(sql)));
    }
    EXPECT_TRUE(MensagemAcessoExterno().startsWith(QStringLiteral("Instrução recusada")));
}

TEST(AcessoExterno, PalavrasSoltasEmNomesENoTextoDoUsuarioPassam)
{
    const char* aceitas[] = {
        "select first 1 nome from clientes where nome = 'EXTERNAL MODAS LTDA'",
        "select * from app_clientes_insert('STATEMENT CONFECCOES','RUA DA DATABASE, 12','FILE')",
        "select current_user, external_id from rdb$database",
        "select rdb$get_context('SYSTEM', 'DB_NAME') from rdb$database",
        "execute block returns (vnumero int) as begin select numero from app_pedido_insert_v2(1,'EXECUTE',2,"
        "'STATEMENT') into vnumero; suspend; end",
        "execute procedure app_clientes_update('ON', 'LINE')",
    };
    for (const char* sql : aceitas) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(AcessoExterno(QString::fromUtf8(sql)));
    }
}

// The app's statements as its own code builds them: downloads, histories, photos, the largest
// upload block. Every one of them passes.
TEST(AcessoExterno, InstrucoesDoAppPassam)
{
    QStringList sqls;
    for (const char* p : { "app_clientes_select", "app_produtos_select", "app_cores_select",
             "app_cores_prod_select", "app_tamanho_prod_select", "app_estoque_detalhado_select",
             "app_guias_select", "app_transportadora_select", "app_prazo_select", "app_class_prod_select",
             "app_grupo_prod_select", "app_classif_ped_select", "app_tipo_venda_select", "app_cartao_select",
             "app_cartao_parcelas_select" })
        sqls << SqlProcedimento(QString::fromLatin1(p), QStringLiteral("01.02.2024"));
    for (QChar edicao : { u'N', u'S', u'F' }) {
        for (int tipo : { 0, 1 })
            sqls << SqlPedidosOnline(edicao, tipo, 7, 12, QDate(2024, 1, 1), QDate(2024, 3, 1));
        sqls << SqlItensPedidoOnline(edicao, 123);
    }
    sqls << SqlClasseFotos(QStringLiteral("CAMISA'01")) << SqlFotosExtras(QStringLiteral("10000"))
         << teste::BlocoItensMaximo();
    for (const QString& sql : sqls) {
        SCOPED_TRACE(S(sql.left(120)));
        EXPECT_FALSE(AcessoExterno(sql));
    }
}

// Every text literal written in the app's sources (the back-office SQL is made of them: sync
// stages, upload, reservation, histories, login, photos, provisioning), alone and joined with the
// literals written next to it. A statement that needs one of the refused constructs shows here
// before a device meets the refusal.
TEST(AcessoExterno, NenhumTextoDasFontesDoAppERecusado)
{
    static const QRegularExpression literais(QStringLiteral(R"re((?:"(?:[^"\\\n]|\\.)*"\s*)+)re"));
    static const QRegularExpression um(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    int arquivos = 0;
    QDirIterator it(QStringLiteral(VENDAS_SOURCE_DIR "/Client"),
        { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << S(f.fileName());
        const QString texto = QString::fromUtf8(f.readAll());
        ++arquivos;
        for (auto m = literais.globalMatch(texto); m.hasNext();) {
            const QRegularExpressionMatch grupo = m.next();
            QString junto;
            for (auto n = um.globalMatch(grupo.captured(0)); n.hasNext();)
                junto += n.next().captured(1);
            EXPECT_FALSE(AcessoExterno(junto))
                << S(f.fileName()) << " linha " << texto.left(grupo.capturedStart()).count(u'\n') + 1 << ": "
                << S(junto.left(200));
        }
    }
    EXPECT_GT(arquivos, 50) << "as fontes do app foram lidas";
}

} // namespace
