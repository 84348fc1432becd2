// Customer stage of the run: customers changed on the device go up, customers created on the
// device are registered in the back office (their orders then carry the new code), waiting
// orders go up, and the customers changed in the back office come down.

#include "app/uDMConta.h"
#include "common/SqlFB.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/Descarga.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"
#include "upload/EnviaPedidos.h"
#include "upload/RecusaEnvio.h"

#include <QDate>

namespace vendas {

namespace {

using T = TipoParametro;

// The stage's heading, before a download's message and before any failure on the device (a local
// read or write is reported with it, never with the database's text alone).
const QString kCabecalho = QStringLiteral("Atualizando clientes \r\n\r\n");

// Columns sent to app_clientes_insert, in order, followed by the constant 1 and `guia`; the
// update sends `codigo` first.
const char* const kColunasEnvio[] = { "nome", "fantasia", "cnpj_cpf", "insc_rg", "endereco", "numero",
    "compl", "bairro", "cep", "cidade", "uf", "email", "data_nasc", "telefone", "celular", "simples_nacional",
    "func_cadastro", "mala_direta" };

// One argument as a string literal: a birth date as 'dd.mm.yyyy' (the zero date when there is
// none), anything else as its text ('' for NULL).
QString Argumento(const Query& q, const char* coluna)
{
    const QVariant v = q.value(QString::fromLatin1(coluna));
    if (qstrcmp(coluna, "data_nasc") == 0) {
        QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (v.isNull() || !d.isValid())
            d = QDate(1899, 12, 30);
        return SqlTexto(d.toString(QStringLiteral("dd.MM.yyyy")));
    }
    if (v.isNull())
        return SqlTexto(QString());
    if (v.typeId() == QMetaType::Double) {
        const double x = v.toDouble();
        if (x == double(qint64(x)))
            return SqlTexto(QString::number(qint64(x)));
    }
    return SqlTexto(v.toString());
}

QString Argumentos(const Query& q, bool atualizacao)
{
    QStringList a;
    if (atualizacao)
        a << Argumento(q, "codigo");
    for (const char* c : kColunasEnvio)
        a << Argumento(q, c);
    a << SqlTexto(QStringLiteral("1")) << Argumento(q, "guia");
    return a.join(u',');
}

// The rows of a local query, so that the gateway calls run with no statement open.
struct LinhaCliente {
    qint64 clienteId = 0;
    QVariant codigo;
    QString argumentos;
};

bool LeClientes(Db& db, const QString& sql, bool atualizacao, QVector<LinhaCliente>* saida, QString* erro)
{
    Query q(db, sql);
    while (q.next())
        saida->append({ q.value(QStringLiteral("cliente_id")).toLongLong(), q.value(QStringLiteral("codigo")),
            Argumentos(q, atualizacao) });
    if (!q.error().isEmpty()) {
        *erro = kCabecalho + q.error();
        return false;
    }
    return true;
}

bool Executa(Query& q, QString* erro)
{
    if (q.exec())
        return true;
    *erro = q.error();
    return false;
}

// Registration of one new customer on the device: its back-office code, and the orders waiting
// for it ('I') take that code and become ready to send ('U'). One transaction, so that a crash
// cannot leave orders pointing at a local id that no longer stands for them. The order being
// edited (`conta`) keeps the local id: it always refers to customers by `cliente_id`.
//
// The back office answers a document it already knows with that customer's code. When another
// local row already holds the code (the same person, registered here again, the document typed
// another way), the two rows become one: the new row's waiting orders take the code, the order
// being edited moves to the kept row, and the new row goes; the kept row stays as the back office
// sent it.
bool Registra(Db& db, qint64 clienteId, const QVariant& codigo, QString* erro)
{
    Transaction t(db);
    if (!t.begun()) {
        *erro = t.error();
        return false;
    }
    QVariant mantido;
    {
        Query q(db,
            QStringLiteral("SELECT cliente_id FROM clientes WHERE codigo = :codigo AND cliente_id <> :id"));
        q.bind(QStringLiteral("codigo"), codigo).bind(QStringLiteral("id"), clienteId);
        if (q.next())
            mantido = q.value(0);
        else if (!q.error().isEmpty()) {
            *erro = q.error();
            return false;
        }
    }
    Query p(db,
        QStringLiteral("UPDATE pedidos SET cod_cli = :A, status = :B WHERE cod_cli = :C AND status = 'I';"));
    p.bind(QStringLiteral("A"), codigo)
        .bind(QStringLiteral("B"), QStringLiteral("U"))
        .bind(QStringLiteral("C"), clienteId);
    if (!Executa(p, erro))
        return false;
    if (mantido.isValid()) {
        Query c(db, QStringLiteral("UPDATE conta SET cod_cli = :A WHERE cod_cli = :B;"));
        c.bind(QStringLiteral("A"), mantido).bind(QStringLiteral("B"), clienteId);
        Query d(db, QStringLiteral("DELETE FROM clientes WHERE cliente_id = :C;"));
        d.bind(QStringLiteral("C"), clienteId);
        if (!Executa(c, erro) || !Executa(d, erro))
            return false;
    } else {
        Query a(db, QStringLiteral("UPDATE clientes SET codigo = :A, status = :B WHERE cliente_id = :C;"));
        a.bind(QStringLiteral("A"), codigo)
            .bind(QStringLiteral("B"), QStringLiteral("S"))
            .bind(QStringLiteral("C"), clienteId);
        if (!Executa(a, erro))
            return false;
    }
    if (!t.commit()) {
        *erro = t.error();
        return false;
    }
    return true;
}

// Customers changed in the back office. The row is updated in place by its code, so that a
// customer keeps its local id (orders being edited or waiting refer to it).
QString Download(ContextoSync& c)
{
    const QString& cabecalho = kCabecalho;
    TabelaResultado t;
    QString erro
        = LeDescarga(c, SqlProcedimento(QStringLiteral("app_clientes_select"), c.data), 60000, cabecalho, &t);
    if (!erro.isEmpty())
        return erro;
    const bool temDesconto = t.coluna(QStringLiteral("DESCONTO_ITENS")) >= 0;
    const bool temBloqueio = t.coluna(QStringLiteral("BLOQUEADO")) >= 0;
    QStringList colunas { "codigo", "nome", "fantasia", "cnpj_cpf", "insc_rg", "endereco", "numero", "compl",
        "bairro", "cep", "cidade", "uf", "email", "data_nasc", "telefone", "celular", "simples_nacional",
        "func_cadastro", "mala_direta", "cod_prazo", "cod_transp", "guia", "forma", "data_alt_reg", "status",
        "data_cad" };
    if (temBloqueio)
        colunas << "bloqueado"
                << "motivo";
    if (temDesconto)
        colunas << "DESCONTO_ITENS";
    QStringList valores, atualiza;
    for (const QString& col : colunas) {
        valores << u':' + col.toUpper();
        if (col != QLatin1String("codigo"))
            atualiza << col + QStringLiteral(" = excluded.") + col;
    }
    Descarga d;
    d.cabecalho = cabecalho;
    d.rotulo = QStringLiteral("Clientes: ");
    d.bloco = BlocoDe(QStringLiteral("INSERT INTO clientes (") + colunas.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", "))
            + QStringLiteral(") ON CONFLICT (codigo) DO UPDATE SET ") + atualiza.join(QStringLiteral(", ")),
        { { "codigo", T::Inteiro }, { "numero", T::Inteiro }, { "func_cadastro", T::Inteiro },
            { "cod_prazo", T::Inteiro }, { "cod_transp", T::Inteiro }, { "guia", T::Inteiro },
            { "forma", T::Inteiro }, { "data_nasc", T::Data }, { "data_alt_reg", T::Data },
            { "data_cad", T::Data }, { "DESCONTO_ITENS", T::Real } });
    Fixa(&d.bloco, QStringLiteral("STATUS"), QStringLiteral("S"));
    erro = GravaDescarga(c, d, t);
    if (!erro.isEmpty())
        return erro;
    c.progresso.AvancaGeral();
    return {};
}

} // namespace

QString AtualizaDadosClientes(ContextoSync& c, QString* pedidos_email)
{
    Db& db = c.dm.db;
    ProgressoSync& p = c.progresso;
    QString erro;

    // 1. Customers changed on the device.
    QVector<LinhaCliente> linhas;
    if (!LeClientes(db, QStringLiteral("SELECT * FROM clientes WHERE status = 'U' and (codigo is not null)"),
            true, &linhas, &erro))
        return erro;
    p.IniciaPasso(int(linhas.size()));
    p.RegistraContagem(QStringLiteral("Clientes: "), linhas.size(), Contagem::Atualizado);
    for (const LinhaCliente& l : linhas) {
        c.dm.SQLText
            = QStringLiteral("EXECUTE PROCEDURE app_clientes_update(") + l.argumentos + QStringLiteral(");");
        c.dm.vErro.clear();
        QString msg;
        remoto::ExecFB(c.dm, &msg, c.dm.SQLText, 5000);
        if (!msg.isEmpty()) {
            c.dm.vErro = msg;
            return msg;
        }
        Query q(db, QStringLiteral("UPDATE clientes SET status = :A WHERE codigo = :B;"));
        q.bind(QStringLiteral("A"), QStringLiteral("S")).bind(QStringLiteral("B"), l.codigo);
        if (!q.exec())
            return kCabecalho + q.error();
        p.AvancaPasso();
    }

    // 2. Customers created on the device.
    linhas.clear();
    if (!LeClientes(db, QStringLiteral("SELECT * FROM clientes WHERE status = 'I' or codigo is null"), false,
            &linhas, &erro))
        return erro;
    p.IniciaPasso(int(linhas.size()));
    p.RegistraContagem(QStringLiteral("Clientes: "), linhas.size(), Contagem::Incluido);
    for (const LinhaCliente& l : linhas) {
        c.dm.SQLText
            = QStringLiteral("select codigo from app_clientes_insert(") + l.argumentos + QStringLiteral(");");
        c.dm.vErro.clear();
        TabelaResultado t;
        QString msg;
        remoto::OpenFB(c.dm, &t, &msg, c.dm.SQLText, 60000);
        if (!msg.isEmpty()) {
            c.dm.vErro = msg;
            RegistraRecusaCliente(db, l.clienteId, msg); // its orders wait for it
            return msg;
        }
        const QVariant codigo = ConverteParametro(t.valor(0, QStringLiteral("codigo")), T::Inteiro);
        if (codigo.isNull())
            return QStringLiteral("O servidor não devolveu o código do cliente %1.").arg(l.clienteId);
        if (!Registra(db, l.clienteId, codigo, &erro))
            return kCabecalho + erro;
        p.AvancaPasso();
    }
    p.AvancaGeral();

    // 3. Orders waiting to be sent.
    bool ok = false;
    const int aEnviar
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM pedidos WHERE status <> 'S'"), &ok, &erro).toInt();
    if (!ok)
        return kCabecalho + erro;
    if (aEnviar > 0) {
        erro = EnviaPedidos(c.dm, pedidos_email, p);
        if (!erro.isEmpty())
            return QStringLiteral("Erro nos pedidos \r\n\r\n") + erro;
    }

    // 4. Customers changed in the back office.
    return Download(c);
}

} // namespace vendas
