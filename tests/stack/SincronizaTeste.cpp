/*
 * Sets up throwaway companies and devices for synchronisation tests and compares what a device
 * holds with what reached the back office. An EmpresaTeste takes its own copy of a base database
 * and registers it in the central directory under a fresh number; a DispositivoTeste then
 * provisions a local database for that number and waits until the middleware serves it. The
 * company must therefore exist before the device and outlive its use. Constructors keep a failure
 * in erro_ instead of throwing, so a test has to look at it before going on. Rows from both sides
 * pass through the same text conversion, which lets them be compared as plain strings.
 */
#include "SincronizaTeste.h"

#include "app/uDMConta_Configuracoes.h"
#include "order/Pedido.h"
#include "remote/CifraCredencial.h"
#include "store/Configuracoes.h"
#include "store/Db.h"
#include "store/DeploySettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <tuple>

namespace vendas::teste {

namespace {

// Each company built in this process takes the next number, so several can be registered at once
// without clashing. The count starts at 900 again in every process, which is why the destructor
// has to clear the directory rows.
std::atomic<int> g_proximaEmpresa { 900 };

// Quotes a text for MariaDB, where a backslash escapes the next character by default: a\b'c
// becomes 'a\\b''c'. Firebird takes a backslash literally, so there this suits only texts without
// one, such as procedure names. Order texts go through Aspas instead.
QString Q(const QString& v)
{
    QString s = v;
    s.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString TextoDe(const QVariant& v)
{
    // A null gets its own mark, so it can be told apart from an empty text.
    if (v.isNull())
        return QStringLiteral("<null>");
    // Two fixed decimals give 10.5 the same text, 10.50, whichever database it came from.
    // Differences beyond the second decimal are rounded away.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// Gives the letter stored in the directory's fiscal column for the base that was copied; a base
// other than "s" or "f" counts as N.
QString Edicao(const QString& base)
{
    if (base == QLatin1String("s"))
        return QStringLiteral("S");
    if (base == QLatin1String("f"))
        return QStringLiteral("F");
    return QStringLiteral("N");
}

} // namespace

// Runs as root through the socket with central as the default database, so statements can name
// tables without a prefix. Several statements separated by semicolons can go in one call.
bool SqlDiretorio(const QString& sql, QString* erro)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("mariadb"),
        { QStringLiteral("--no-defaults"),
            QStringLiteral("--socket=") + Pilha::valor(QStringLiteral("SOCKET_MARIADB")),
            QStringLiteral("-u"), QStringLiteral("root"), QStringLiteral("central"), QStringLiteral("-e"),
            sql });
    p.waitForFinished(60000);
    // An exit code has meaning only after a normal exit, so a client that crashed must not be
    // judged by the code alone.
    const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The output is read only on failure, and a caller not interested in the reason may pass a
    // null erro.
    if (!ok && erro)
        *erro = QString::fromUtf8(p.readAll());
    return ok;
}

// Gives the path of a settings copy whose directory values are all enciphered. The copy is made
// once and lives in a static temporary folder until the process ends. When the original cannot be
// read or the copy cannot be opened, the original path is returned and not remembered, so the next
// call tries again.
QString ConfigApp()
{
    static QTemporaryDir pasta;
    static QString caminho;
    if (!caminho.isEmpty())
        return caminho;
    const QString origem = Pilha::valor(QStringLiteral("CONFIG_APP"));
    DeploySettings cfg;
    QFile f(origem);
    if (!DeploySettings::Carrega(origem, &cfg, nullptr) || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return origem;
    // The directory values are kept enciphered in the settings; a value the stack wrote in the
    // clear is enciphered here, as a deployment holds it.
    QStringList linhas;
    QString secao;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString t = l.trimmed();
        // The whole trimmed line is kept as the section name, so only a line reading exactly
        // [diretorio] opens the section handled below.
        if (t.startsWith(u'['))
            secao = t;
        QString claro;
        // A value that already deciphers with the phrase is copied as it stands; enciphering it
        // again would hide it under two layers. Everything after the first '=' is the value, so
        // "senha=a=b" gives a=b and an enciphered text ending in '=' stays whole.
        if (secao == QLatin1String("[diretorio]") && t.contains(u'=') && !t.startsWith(u';')
            && !descriptografa(t.section(u'=', 1).trimmed(), cfg.fraseCifra, &claro))
            linhas << t.section(u'=', 0, 0).trimmed() + u'='
                    + criptografa(t.section(u'=', 1).trimmed(), cfg.fraseCifra);
        else
            linhas << l;
    }
    const QString destino = pasta.filePath(QStringLiteral("vendas-demo.ini"));
    QFile d(destino);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Text))
        return origem;
    d.write(linhas.join(u'\n').toUtf8());
    d.close();
    // The path is remembered only once the file is closed, so later calls get a finished copy.
    caminho = destino;
    return caminho;
}

EmpresaTeste::EmpresaTeste(const QString& base, const QString& email)
    : copia_(base)
    , empresa_(g_proximaEmpresa++)
    , edicao_(Edicao(base).at(0))
{
    // Without a usable copy nothing is registered, and the directory never points to a missing
    // database.
    if (!copia_.ok())
        return;
    const QString e = QString::number(empresa_);
    // The back office's address as the stack's own rows give it: the embedded engine's host name,
    // or the stack's Firebird server when its instances are balanced.
    const QString host = Pilha::valor("FB_HOST"), porta = Pilha::valor("PORTA_FIREBIRD");
    // The arguments are filled in a single pass, so a percent sign inside a path is not taken for
    // a marker. Number 900 gives the name 'EMPRESA DE TESTE 900' and the CNPJ
    // '00.000.000/0900-00', distinct for each company. The same host serves as outside and local
    // address.
    QString sql = QStringLiteral(
        "INSERT INTO ips_filiais (empresa, filial, descricao, ip, arquivo, porta, fiscal, "
        "ip_local) VALUES (%1, 1, 'MATRIZ', %4, %2, %5, %3, %4);"
        "INSERT INTO export_produtos_notas_filiais (empresa, filial, nome, cnpj) VALUES "
        "(%1, 1, 'EMPRESA DE TESTE %1', '00.000.000/0%1-00');")
                      .arg(e, Q(copia_.caminho()), Q(QString(edicao_)), Q(host), Q(porta));
    // Both photo paths point to the stack's site, in the folder of the base that was copied. A
    // missing e-mail is stored as NULL rather than as an empty text.
    sql += QStringLiteral(
        "INSERT INTO aluguel (codigo, path_fotos, path_fotos_local, email) VALUES (%1, %2, %2, %3);")
               .arg(e,
                   Q(QStringLiteral("http://127.0.0.1:%1/fotos/%2/").arg(Pilha::valor("PORTA_SITE"), base)),
                   email.isEmpty() ? QStringLiteral("NULL") : Q(email));
    SqlDiretorio(sql, &erro_);
}

// Removes the rows by company number from the three tables the constructor fills. This also runs
// when the constructor stopped early, where the deletes simply find nothing.
EmpresaTeste::~EmpresaTeste()
{
    if (empresa_ > 0)
        SqlDiretorio(
            QStringLiteral("DELETE FROM ips_filiais WHERE empresa = %1; DELETE FROM "
                           "export_produtos_notas_filiais WHERE empresa = %1; DELETE FROM aluguel WHERE "
                           "codigo = %1;")
                .arg(empresa_));
}

void EmpresaTeste::Executa(const QString& sql)
{
    QString e;
    // A failed statement marks the test as failed but lets it go on, with the statement and the
    // database's message in the report.
    EXPECT_TRUE(copia_.executa(sql, nullptr, &e)) << sql.toStdString() << "\n" << e.toStdString();
}

namespace {

// A column or parameter type from RDB$FIELDS.
QString TipoSql(int tipo, int subtipo, int escala, int precisao, int caracteres)
{
    // Firebird stores NUMERIC as an integer with a negative scale: type 16 with scale -2 and
    // precision 18 gives NUMERIC(18,2). A scale of 0 gives the plain integer type, and a precision
    // of 0 falls back to 18.
    auto numerico = [&](const char* inteiro) {
        if (escala < 0)
            return QStringLiteral("NUMERIC(%1,%2)").arg(precisao > 0 ? precisao : 18).arg(-escala);
        return QString::fromLatin1(inteiro);
    };
    switch (tipo) {
    case 7:
        return numerico("SMALLINT");
    case 8:
        return numerico("INTEGER");
    case 16:
        return numerico("BIGINT");
    case 10:
        return QStringLiteral("FLOAT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 12:
        return QStringLiteral("DATE");
    case 13:
        return QStringLiteral("TIME");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(caracteres);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(caracteres);
    case 23:
        return QStringLiteral("BOOLEAN");
    case 261:
        return QStringLiteral("BLOB SUB_TYPE %1").arg(subtipo);
    }
    // An unknown type gives an empty text, which Assinatura turns into an error instead of
    // building a wrong declaration.
    return {};
}

} // namespace

// Rebuilds a procedure's declaration from the system tables, because ALTER PROCEDURE needs the
// parameters stated again along with the new body. One input and one output give, for example,
// NOME (A INTEGER) RETURNS (B VARCHAR(20)). A procedure without parameters gives just its name,
// and so does one that does not exist; QuebraProcedimento detects that case when it reads the
// source.
bool EmpresaTeste::Assinatura(const QString& nome, QString* assinatura, QString* erro)
{
    fb::Resultado r;
    if (!copia_.executa(
            QStringLiteral("select trim(p.rdb$parameter_name), p.rdb$parameter_type, f.rdb$field_type, "
                           "f.rdb$field_sub_type, f.rdb$field_scale, f.rdb$field_precision, "
                           "f.rdb$character_length from rdb$procedure_parameters p join rdb$fields f "
                           "on f.rdb$field_name = p.rdb$field_source where p.rdb$procedure_name = %1 "
                           "order by p.rdb$parameter_type, p.rdb$parameter_number")
                .arg(Q(nome.toUpper())),
            &r, erro))
        return false;
    QStringList entrada, saida;
    // Rows come with inputs (type 0) before outputs, each in declared order. That order must be
    // kept, since callers pass arguments by position.
    for (const auto& l : r.tabela.linhas) {
        const QString tipo = TipoSql(l[2].toInt(), l[3].toInt(), l[4].toInt(), l[5].toInt(), l[6].toInt());
        // The message is written without a null check, so erro must point to a string.
        if (tipo.isEmpty()) {
            *erro = QStringLiteral("tipo %1 não previsto em %2").arg(l[2].toInt()).arg(nome);
            return false;
        }
        (l[1].toInt() == 0 ? entrada : saida) << l[0].toString() + u' ' + tipo;
    }
    *assinatura = nome.toUpper();
    if (!entrada.isEmpty())
        *assinatura += QStringLiteral(" (") + entrada.join(QStringLiteral(", ")) + u')';
    if (!saida.isEmpty())
        *assinatura += QStringLiteral(" RETURNS (") + saida.join(QStringLiteral(", ")) + u')';
    return true;
}

// Swaps the body of a procedure for one that raises an exception, keeping its parameters so that
// existing callers still match. RestauraProcedimento undoes it and must be given the name in the
// same spelling, because the saved bodies are looked up by the text passed in.
bool EmpresaTeste::QuebraProcedimento(const QString& nome, QString* erro)
{
    QString assinatura;
    if (!Assinatura(nome, &assinatura, erro))
        return false;
    // The source is saved only the first time. A second call would otherwise read the failing body
    // and store it as the original.
    if (!corpos_.contains(nome)) {
        fb::Resultado r;
        if (!copia_.executa(QStringLiteral("select rdb$procedure_source from rdb$procedures where "
                                           "rdb$procedure_name = %1")
                                .arg(Q(nome.toUpper())),
                &r, erro))
            return false;
        if (r.tabela.linhas.isEmpty()) {
            *erro = QStringLiteral("procedimento %1 não existe").arg(nome);
            return false;
        }
        corpos_.insert(nome, r.tabela.linhas.first().first().toString());
    }
    // The exception may already exist from an earlier call. The procedure may raise it whoever
    // calls it (the app's account has no right on it), as a back office grants its own modules.
    copia_.executa(QStringLiteral("CREATE EXCEPTION E_FALHA_TESTE 'falha de teste'"));
    // SUSPEND is never reached, but its presence makes Firebird accept the procedure in a SELECT,
    // so callers of that kind meet the exception too. The grant follows only if the change of body
    // succeeded.
    return copia_.executa(
               QStringLiteral("ALTER PROCEDURE %1 AS BEGIN EXCEPTION E_FALHA_TESTE 'falha de teste em "
                              "%2'; SUSPEND; END")
                   .arg(assinatura, nome),
               nullptr, erro)
        && copia_.executa(QStringLiteral("GRANT USAGE ON EXCEPTION E_FALHA_TESTE TO PROCEDURE %1").arg(nome),
            nullptr, erro);
}

bool EmpresaTeste::RestauraProcedimento(const QString& nome, QString* erro)
{
    QString assinatura;
    // A procedure that was never broken has no saved body; the call then returns false and leaves
    // erro as it was.
    if (!corpos_.contains(nome) || !Assinatura(nome, &assinatura, erro))
        return false;
    // The body is appended after the marker is filled in, so percent signs in the source stay
    // untouched. It remains saved, and the procedure can be broken and restored again.
    return copia_.executa(
        QStringLiteral("ALTER PROCEDURE %1 AS ").arg(assinatura) + corpos_.value(nome), nullptr, erro);
}

QStringList EmpresaTeste::Linhas(const QString& sql)
{
    fb::Resultado r;
    QString e;
    // A failed query is reported and gives an empty list, which looks the same as a query without
    // rows; the recorded failure tells them apart.
    if (!copia_.executa(sql, &r, &e)) {
        ADD_FAILURE() << sql.toStdString() << "\n" << e.toStdString();
        return {};
    }
    QStringList linhas;
    for (const auto& l : r.tabela.linhas) {
        QStringList v;
        // Trimming removes the padding of CHAR columns. A row becomes one text such as
        // A|10.00|<null>, so a value that itself contains '|' cannot be told from two columns.
        for (const QVariant& c : l)
            v << TextoDe(c).trimmed();
        linhas << v.join(u'|');
    }
    return linhas;
}

// Each step needs the one before: settings, connection, provisioning, then loading the
// configuration. The first failure ends the constructor with the reason in erro_.
DispositivoTeste::DispositivoTeste(const EmpresaTeste& empresa)
{
    caminho = pasta_.filePath(QStringLiteral("vendas.db"));
    if (!dm.CarregaConfiguracao(&erro_, ConfigApp()) || !dm.Conecta(&erro_, caminho))
        return;
    Configuracoes::Provisionamento p;
    p.empresa = QString::number(empresa.empresa());
    p.filial = QStringLiteral("1");
    p.nome = QStringLiteral("MATRIZ");
    p.descricao = QStringLiteral("ONLINE");
    p.tipoUsuario = 0;
    if (!Configuracoes::SalvaProvisionamento(dm.db, p, &erro_))
        return;
    // The seller is written straight into the table, after provisioning and before the
    // configuration is loaded, so that the load runs on the complete row.
    dm.db.exec(QStringLiteral("update configuracoes set vendedor_id = 7, vendedor_nome = 'ANA TESTE'"));
    if (!CarregaConfiguracoes(dm, nullptr, &erro_))
        return;
    // The middleware reads its list of allowed back offices again at most every few seconds: a
    // company registered a moment ago may need that long to be accepted.
    QElapsedTimer t;
    t.start();
    QString msg;
    // Each round asks for the company's address again and then runs a small query through it. Both
    // must succeed, since getting the address alone does not show that the middleware accepts the
    // database.
    for (;;) {
        TabelaResultado tab;
        msg = dm.servidor->BuscarDadosFirebird(dm, p.empresa, p.filial);
        if (msg.isEmpty() && dm.OpenFB(&tab, &msg, QStringLiteral("select 1 from rdb$database"), 5000))
            break;
        // The limit is checked after an attempt, so at least one is made and the last may end
        // somewhat past 15 seconds. The message kept is that of the latest round.
        if (t.elapsed() > 15000) {
            erro_ = QStringLiteral("o middleware não aceitou a empresa de teste: ") + msg;
            return;
        }
        QThread::msleep(300);
    }
}

DispositivoTeste::~DispositivoTeste()
{
    // The destructor's body runs before the members are destroyed, so the local database is closed
    // before the folder object that holds its file goes away.
    dm.Desconecta();
}

ResultadoAtualizacao DispositivoTeste::Sincroniza()
{
    ProgressoSync p;
    ContaDoAplicativo conta(dm); // the app's own back-office account
    const ResultadoAtualizacao r = AtualizaDados(dm, p);
    // The progress text is kept whatever the result, so a test can show it when the
    // synchronisation fails.
    log = p.Texto();
    return r;
}

QStringList DispositivoTeste::Linhas(const QString& sql)
{
    Query q(dm.db, sql);
    QStringList linhas;
    while (q.next()) {
        QStringList v;
        for (int i = 0; i < q.columnCount(); ++i)
            v << TextoDe(q.value(i)).trimmed();
        linhas << v.join(u'|');
    }
    // An error while stepping also ends the loop, so it is checked afterwards; otherwise a partial
    // list would pass for a complete one.
    EXPECT_TRUE(q.error().isEmpty()) << sql.toStdString() << "\n" << q.error().toStdString();
    return linhas;
}

// Gives the first column of the first row. No row gives an empty text, while a null value gives
// <null>. A value containing '|' is cut at that point.
QString DispositivoTeste::Um(const QString& sql)
{
    const QStringList l = Linhas(sql);
    return l.isEmpty() ? QString() : l.first().section(u'|', 0, 0);
}

void DispositivoTeste::Sql(const QString& sql)
{
    QString e;
    EXPECT_TRUE(dm.db.exec(sql, &e)) << sql.toStdString() << "\n" << e.toStdString();
}

// ---- Orders saved on a device and checked in the back office

namespace {

// A quoted SQL text for the device and the back office.
QString Aspas(const QString& v)
{
    // Only the single quote is doubled. A backslash stays as it is, because neither the device's
    // SQL nor Firebird treats it as an escape, unlike MariaDB.
    return u'\'' + QString(v).replace(u'\'', QLatin1String("''")) + u'\'';
}

} // namespace

// Fills the open order in conta and conta_itens, then has SetPedido turn it into a saved one. The
// imei given here is what ConferePedidosEnviados later uses to find the orders in the back office.
int SalvaPedido(DispositivoTeste& d, qint64 clienteId, const QString& imei, const QVector<LinhaGrade>& linhas)
{
    d.Sql(
        QStringLiteral("INSERT INTO conta (data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia,"
                       " frete, cod_dig, cod_vend, cod_transp, forma_pagto, tipo, imei) VALUES (date('now'),"
                       " date('now', '+10 day'), %1, 'PEDIDO DE TESTE', 1, 'A', 1, 9, 1, 1, 1, 1, 'P', %2)")
            .arg(clienteId)
            .arg(Aspas(imei)));
    // Every line costs 10 a unit, so a quantity of 3 gives a total of 30. The product and size
    // must exist in the device's tamanho_prod; otherwise the subquery gives a null autoinc.
    for (const LinhaGrade& l : linhas)
        d.Sql(QStringLiteral(
            "INSERT INTO conta_itens (cod_prod, nome, quant, preco, total, origem, quant_cancelar,"
            " acrescimo, desconto, atendente, codigo_cor, tamanho, autoinc) VALUES (%1, %1, %2,"
            " 10, %2 * 10, 0, 0, 0, 0, 1, %3, %4, (SELECT max(autoinc) FROM tamanho_prod"
            " WHERE cod_prod = %1 AND tamanho = %4))")
                  .arg(Aspas(l.prod))
                  .arg(l.quant)
                  .arg(l.cor)
                  .arg(Aspas(l.tam)));
    ResultadoPedido r;
    // An empty text means success. A failure is recorded without stopping, so the returned number
    // is meaningful only if this check passed.
    EXPECT_EQ(SetPedido(d.dm, &r, true), QString());
    return r.pedidoId;
}

// Picks up to n product, size and colour combinations and raises their stock so that test orders
// do not run short. Each must have a row in tamanho_prod, which SalvaPedido looks up. Fewer are
// returned when the base has fewer, so callers should check the size.
QVector<LinhaGrade> GradeFolgada(EmpresaTeste& e, int n)
{
    QVector<LinhaGrade> g;
    for (const QString& l :
        e.Linhas(QStringLiteral("select first %1 e.cod_prod, e.tamanho, e.cor from estoque_detalhado e"
                                " where e.cor > 0 and e.cod_prod <> '10000' and exists (select 1 from"
                                " tamanho_prod t where t.cod_prod = e.cod_prod and t.tamanho = e.tamanho)"
                                " order by e.cod_prod, e.tamanho, e.cor")
                     .arg(n))) {
        const QStringList c = l.split(u'|');
        // Each line starts with quantity 1. The split relies on codes and sizes that contain no
        // '|'.
        g.append({ c[0], c[1], c[2].toLongLong(), 1 });
        e.Executa(
            QStringLiteral("update estoque_detalhado set quant = 100000 where cod_prod = %1 and tamanho = %2"
                           " and cor = %3")
                .arg(Aspas(c[0]), Aspas(c[1]), c[2]));
    }
    return g;
}

// Returns the device's own cliente_id, which SalvaPedido expects, not the back-office code.
// Ordering by code makes the choice repeatable; with no such client the text is empty.
QString ClienteSincronizado(DispositivoTeste& d)
{
    return d.Um(QStringLiteral("select cliente_id from clientes where status = 'S' and codigo is not null"
                               " order by codigo limit 1"));
}

void ConferePedidosEnviados(
    DispositivoTeste& d, EmpresaTeste& e, const QString& imei, int quantos, const QString& reservasAntes)
{
    const QStringList pedidos
        = d.Linhas(QStringLiteral("select pedido_id, numero, chave_envio from pedidos order by pedido_id"));
    // A wrong count ends only this function, and the calling test goes on.
    ASSERT_EQ(pedidos.size(), quantos);
    // The three counts are added so that one zero proves them all: no order unsent or without a
    // number, and no item or colour line still marked for sending.
    EXPECT_EQ(
        d.Um(QStringLiteral("select (select count(*) from pedidos where status <> 'S' or numero is null)"
                            " + (select count(*) from pedidos_itens where enviar is not null)"
                            " + (select count(*) from pedidos_cores where enviar is not null)")),
        "0");
    EXPECT_EQ(
        e.Linhas(QStringLiteral("select count(*) from pedido where imei = %1").arg(Aspas(imei))).value(0),
        QString::number(pedidos.size()))
        << "cada pedido uma vez no back office";
    for (const QString& p : pedidos) {
        const QStringList c = p.split(u'|');
        SCOPED_TRACE("pedido local " + c[0].toStdString());
        // The key the device sent must lead to the number it received. Comparing whole lists also
        // catches a missing order or two orders with the same key.
        EXPECT_EQ(e.Linhas(QStringLiteral("select numero from pedido where chave_app = %1").arg(Aspas(c[2]))),
            QStringList { c[1] });
        for (const auto& [local, remota, quant] :
            { std::tuple { "pedidos_itens", "itens_pedido", "quant_ped" },
                std::tuple { "pedidos_cores", "cores_pedido", "quant" } }) {
            // Line count and quantity are compared as one text, with the sum in whole thousandths
            // so that number formats do not matter: lines of 1.5 and 1 give 2/2500 on both sides.
            EXPECT_EQ(
                e.Linhas(QStringLiteral("select count(*) || '/' || cast(sum(%1) * 1000 as bigint) from %2"
                                        " where numero = %3")
                             .arg(QLatin1String(quant), QLatin1String(remota), c[1])),
                d.Linhas(
                    QStringLiteral("select count(*) || '/' || cast(round(sum(%1) * 1000) as integer) from %2"
                                   " where pedido_id = %3")
                        .arg(QLatin1String(quant), QLatin1String(local), c[0])))
                << remota;
        }
    }
    // The base may hold reservations of its own, so the total is compared with the one the caller
    // took beforehand, not with zero.
    EXPECT_EQ(e.Linhas(QStringLiteral("select count(*) from reserva_estoque")).value(0), reservasAntes)
        << "nenhuma reserva de uma rodada interrompida fica no back office";
    EXPECT_EQ(d.Um(QStringLiteral("select count(*) from reservas_envio")), "0");
}

// Taken before an action, this count is the starting point to pass to MensagensDesde afterwards.
int MensagensRecebidas()
{
    return int(QDir(Pilha::valor(QStringLiteral("PASTA_EMAILS")))
                   .entryList({ QStringLiteral("*.json") }, QDir::Files)
                   .size());
}

// Waits until enough files exist or the time runs out, then returns everything from position desde
// on. The list may therefore be shorter or longer than quantas, and the caller has to check its
// size.
QList<QJsonObject> MensagensDesde(int desde, int quantas, int esperaMs)
{
    QDir pasta(Pilha::valor(QStringLiteral("PASTA_EMAILS")));
    QElapsedTimer t;
    t.start();
    QStringList arquivos;
    do {
        // Messages are picked by position in name order, which works only while new files sort
        // after the older ones.
        arquivos = pasta.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        if (arquivos.size() >= desde + quantas)
            break;
        QThread::msleep(100);
    } while (t.elapsed() < esperaMs);
    QList<QJsonObject> r;
    for (int i = desde; i < arquivos.size(); ++i) {
        QFile f(pasta.filePath(arquivos[i]));
        // A file that cannot be opened is left out, while one whose content is not a JSON object
        // adds an empty object.
        if (f.open(QIODevice::ReadOnly))
            r << QJsonDocument::fromJson(f.readAll()).object();
    }
    return r;
}

} // namespace vendas::teste
