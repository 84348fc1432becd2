// Catalogue stage of the run: products, colours, the colours, sizes and stock of each product,
// barcodes, old size codes, promotions and production stock, by edition and procedure level.
//
// Products are updated in place (an upsert on the code), never deleted and inserted again: the
// local foreign keys cascade a product's deletion to its colours, sizes and stock, which would
// lose the children of every product the back office sends without them.
//
// The child blocks (a product's colours, sizes and stock) follow the back office whether it sends,
// for the last-run date, every child row of each changed product or only the child rows that
// changed: each row that comes is written over its own key and nothing else of the product is
// touched. Rows deleted in the back office are found as the barcode sweep finds them: the back
// office's table is counted, and when the device then holds another number of rows the block is
// read whole and the table replaced by what came. A child row whose product the device does not
// hold is skipped, not an error for the whole block.

#include "app/uDMConta.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/Descarga.h"
#include "sync/ProgressoSync.h"

#include <QDate>

namespace vendas {

namespace {

using T = TipoParametro;

const QDate kNivel2020(2020, 1, 24);
const QDate kNivel2022(2022, 4, 10);

// INSERT ... ON CONFLICT (chave) DO UPDATE over the given columns, parameters named after them.
QString Upsert(
    const QString& tabela, const QStringList& colunas, const QStringList& parametros, const QString& chave)
{
    QStringList atualiza;
    for (const QString& c : colunas)
        if (c.compare(chave, Qt::CaseInsensitive) != 0)
            atualiza << c + QStringLiteral(" = excluded.") + c;
    return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + parametros.join(QStringLiteral(", "))
        + QStringLiteral(") ON CONFLICT (") + chave + QStringLiteral(") DO UPDATE SET ")
        + atualiza.join(QStringLiteral(", "));
}

QString Produtos(ContextoSync& c)
{
    const QString cabecalho = QStringLiteral("Atualizando produtos \r\n\r\n");
    TabelaResultado t;
    t.adiaLinhas = true; // decoded a batch at a time while written
    QString erro = LeDescarga(
        c, SqlProcedimento(QStringLiteral("app_produtos_select"), c.data), 100000, cabecalho, &t);
    if (!erro.isEmpty())
        return erro;
    const bool edicaoF = c.dm.BASE_DADOS == u'F';
    const bool temLocal = t.coluna(QStringLiteral("LOCALIZACAO")) >= 0;
    QStringList colunas { "codigo", "cod_barra", "nome", "unidade", "estoque_atual", "preco_venda",
        "preco_venda_lj", "inativo", "data_alt_reg", "classificacao", edicaoF ? "vgrupo" : "grupo",
        "data_cad", "md5_foto", "tipo_preco", "id_global" };
    if (temLocal)
        colunas << "LOCALIZACAO"
                << "PROMOCAO"
                << "DESCONTO_AUTO";
    QStringList parametros;
    for (const QString& col : colunas)
        parametros << u':' + col.toUpper();
    Descarga d;
    d.cabecalho = cabecalho;
    d.rotulo = QStringLiteral("Produtos: ");
    d.bloco = BlocoDe(Upsert(QStringLiteral("produtos"), colunas, parametros, QStringLiteral("codigo")),
        { { "estoque_atual", T::Real }, { "preco_venda", T::Moeda }, { "preco_venda_lj", T::Moeda },
            { "data_alt_reg", T::Data }, { "classificacao", T::Inteiro }, { "grupo", T::Inteiro },
            { "data_cad", T::Data }, { "DESCONTO_AUTO", T::Moeda } });
    if (edicaoF)
        Origem(&d.bloco, QStringLiteral("VGRUPO"), QStringLiteral("grupo"));
    if (c.dm.versao_store_procedure < kNivel2020)
        Fixa(&d.bloco, QStringLiteral("TIPO_PRECO"), QStringLiteral("1"));
    if (c.dm.versao_store_procedure < kNivel2022)
        Fixa(&d.bloco, QStringLiteral("ID_GLOBAL"), QStringLiteral(""));
    erro = GravaDescarga(c, d, t);
    if (!erro.isEmpty())
        return erro;
    c.progresso.AvancaGeral();
    return {};
}

// The child statement: rows whose product is not on the device are skipped.
QString Filho(const QString& tabela, const QStringList& colunas, const QStringList& parametros)
{
    return QStringLiteral("INSERT OR REPLACE INTO ") + tabela + QStringLiteral(" (")
        + colunas.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ")
        + parametros.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE EXISTS (SELECT 1 FROM produtos WHERE codigo = :COD_PROD)");
}

// One child block: the back-office procedure that returns its rows, the back-office table it
// reads them from (counted to find deletions) and the local table.
struct BlocoFilho {
    QString procedimento;
    QString tabelaFB;
    QString tabela;
    QString cabecalho;
    QString rotulo;
    int timeoutMs = 120000;
    QStringList colunas;
    QVector<QPair<QString, T>> tipos;
    QVariant status; // fixed value of the local status/flag column, when the table has one
};

// How the rows of a child block are written: over their own key, skipping rows whose product the
// device does not hold.
Descarga DescargaFilho(const BlocoFilho& b, const TabelaResultado& t)
{
    QStringList colunas = b.colunas;
    if (b.tabela == QLatin1String("tamanho_prod") && t.coluna(QStringLiteral("DETALHE")) >= 0)
        colunas << QStringLiteral("detalhe");
    QStringList parametros;
    for (const QString& col : colunas)
        parametros << u':' + col.toUpper();
    Descarga d;
    d.cabecalho = b.cabecalho;
    d.rotulo = b.rotulo;
    d.bloco = BlocoDe(Filho(b.tabela, colunas, parametros), b.tipos);
    // :COD_PROD appears twice in the statement; one parameter, bound once.
    d.bloco.parametros.removeLast();
    if (b.status.isValid())
        Fixa(&d.bloco,
            colunas.contains(QStringLiteral("flag")) ? QStringLiteral("FLAG") : QStringLiteral("STATUS"),
            b.status);
    return d;
}

// The queries of the table reads, the same when read ahead (AntecipaProdutos).
QString SqlInteira(const QString& tabelaFB)
{
    return QStringLiteral("select * from ") + tabelaFB;
}
QString SqlContagem(const QString& tabelaFB)
{
    return QStringLiteral("select count(*) from ") + tabelaFB;
}
QString SqlFiltrada(const QString& tabelaFB, const QString& filtro)
{
    return SqlInteira(tabelaFB) + QStringLiteral(" where data_alt_reg>=") + u'\'' + filtro + u'\'';
}
const char* const kSqlProducao = "select * from ESTOQUE_DETALHADO_PROC_SO_OP('*') order by cod_prod,tamanho";

// The row count of a back-office table (read ahead with the stage's other reads when it was);
// -1 when it cannot be read.
qint64 ContagemRemota(ContextoSync& c, const QString& tabelaFB, int timeoutMs)
{
    TabelaResultado contagem;
    QString msg;
    LeAntecipada(c, SqlContagem(tabelaFB), timeoutMs, &contagem, &msg);
    if (!msg.isEmpty() || contagem.linhas.isEmpty())
        return -1;
    return contagem.linhas.first().value(0).toLongLong();
}

// The rows of a read filtered by date, written in one transaction that is kept only when the
// device then holds `remotas` rows of `tabelaLocal` (no row deleted in the back office went
// unnoticed); the log line is written then. False when the rows were not kept: a local failure in
// *erro, or counts that differ (*erro empty: the block is to be read whole).
bool GravaSeContagemConfere(ContextoSync& c, const TabelaResultado& t, const Bloco& b, const QString& rotulo,
    const QString& tabelaLocal, qint64 remotas, QString* erro)
{
    Db& db = c.dm.db;
    bool confere = false;
    c.progresso.IniciaPasso(int(t.total()));
    GravaBloco(db, t, b, c.progresso, erro, {}, [&](QString* e) {
        bool ok = false;
        const qint64 locais
            = db.scalar(QStringLiteral("select count(*) from ") + tabelaLocal, &ok, e).toLongLong();
        if (!ok)
            return false;
        confere = locais == remotas;
        if (!confere && e)
            e->clear();
        return confere; // a count that differs rolls the rows back
    });
    if (confere)
        c.progresso.RegistraContagem(rotulo, t.total(), Contagem::Atualizado);
    return confere;
}

// A child block: with a last-run date, the rows changed since then, kept only when the device then
// holds as many rows as the back office's table; otherwise (and on a first run) the whole block,
// which replaces the local table.
QString Filhos(ContextoSync& c, const BlocoFilho& b)
{
    Db& db = c.dm.db;
    TabelaResultado t;
    t.adiaLinhas = true;
    if (!c.data.isEmpty()) {
        // The back office's row count first: a row added there meanwhile only makes the counts
        // differ, and the whole read that follows brings it. A count that cannot be read is taken
        // as different.
        const qint64 remotas = ContagemRemota(c, b.tabelaFB, b.timeoutMs);
        QString erro = LeDescarga(c, SqlProcedimento(b.procedimento, c.data), b.timeoutMs, b.cabecalho, &t);
        if (!erro.isEmpty())
            return erro;
        if (GravaSeContagemConfere(c, t, DescargaFilho(b, t).bloco, b.rotulo, b.tabela, remotas, &erro))
            return {};
        if (!erro.isEmpty())
            return b.cabecalho + erro;
        t = {};
        t.adiaLinhas = true;
    }
    const QString erro
        = LeDescarga(c, SqlProcedimento(b.procedimento, QString()), b.timeoutMs, b.cabecalho, &t);
    if (!erro.isEmpty())
        return erro;
    return GravaDescarga(c, DescargaFilho(b, t), t,
        [&db, &b](QString* e) { return db.exec(QStringLiteral("DELETE FROM ") + b.tabela, e); });
}

// "mm/dd/yyyy" for the date filter of the table reads; empty when the last-run date is empty or
// not a date (the table is then read whole).
QString DataFiltro(const QString& data)
{
    const QDate d = QDate::fromString(data.trimmed(), QStringLiteral("dd.MM.yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

struct TabelaVarrida {
    QString tabelaFB; // read in the back office
    QString tabelaLocal; // written here
    QString rotulo;
    Bloco bloco;
};

// Barcodes, old sizes and promotions come from back-office tables; a row deleted there must
// disappear here. A row is deleted here only after a whole read of the table (mark every row,
// write what came, delete what was not written again): a read filtered by date says nothing about
// the rows it did not return. After a filtered read the two row counts are compared: when they
// differ something was deleted there (or never arrived here), and the table is read whole. A
// failed read leaves the table as it was, without a message.
void Varre(ContextoSync& c, const TabelaVarrida& v)
{
    Db& db = c.dm.db;
    const QString filtro = DataFiltro(c.data);
    const QString marca = QStringLiteral("update ") + v.tabelaLocal + QStringLiteral(" SET FLAG2='E' ");
    const QString varre
        = QStringLiteral("DELETE FROM ") + v.tabelaLocal + QStringLiteral(" WHERE FLAG2='E' ");
    const QString sqlInteira = SqlInteira(v.tabelaFB);
    Descarga d { sqlInteira, 120000, QString(), v.rotulo, v.bloco };

    TabelaResultado t;
    t.adiaLinhas = true;
    QString msg;
    if (!filtro.isEmpty()) {
        const qint64 remotas = ContagemRemota(c, v.tabelaFB, 120000);
        if (remotas < 0)
            return;
        LeAntecipada(c, SqlFiltrada(v.tabelaFB, filtro), 120000, &t, &msg);
        if (!msg.isEmpty())
            return;
        // The filtered rows, and the count they leave here, checked before anything is kept.
        QString erro;
        if (GravaSeContagemConfere(c, t, v.bloco, v.rotulo, v.tabelaLocal, remotas, &erro))
            return;
        if (!erro.isEmpty())
            return;
        t = {};
        t.adiaLinhas = true;
    }
    LeAntecipada(c, sqlInteira, 120000, &t, &msg);
    if (!msg.isEmpty())
        return;
    GravaDescarga(
        c, d, t, [&](QString* e) { return db.exec(marca, e); },
        [&](QString* e) { return db.exec(varre, e); });
}

QString Tabelas(ContextoSync& c)
{
    if (c.dm.BASE_DADOS == u'N') {
        Bloco barras = BlocoDe(
            QStringLiteral("INSERT OR REPLACE INTO CODIGO_BARRA_PROD (COD_PROD, AUTOINC, COD_COR, "
                           "CODIGO_COR, TAMANHO, COD_BARRA, UNIDADE, FLAG, FLAG2, ENVIA_FISCAL, EAN) "
                           "VALUES (:COD_PROD, :AUTOINC, :COD_COR, :CODIGO_COR, :TAMANHO, :COD_BARRA, "
                           ":UNIDADE, :FLAG, :FLAG2, :ENVIA_FISCAL, :EAN)"),
            { { "AUTOINC", T::Inteiro }, { "COD_COR", T::Inteiro } });
        Fixa(&barras, QStringLiteral("FLAG2"), QStringLiteral("X"));
        Varre(c,
            { QStringLiteral("CODIGO_BARRA_PROD"), QStringLiteral("CODIGO_BARRA_PROD"),
                QStringLiteral("Codigo de Barra dos Produtos: "), barras });
        Bloco antigos = BlocoDe(
            QStringLiteral("INSERT OR REPLACE INTO TAMANHO_ANTIGOS (COD_PROD, CODIGO, TAMANHO, "
                           "TAMANHO2, FLAG2) VALUES (:COD_PROD, :CODIGO, :TAMANHO, :TAMANHO2, :FLAG2)"),
            { { "CODIGO", T::Inteiro } });
        Fixa(&antigos, QStringLiteral("FLAG2"), QStringLiteral("X"));
        Varre(c,
            { QStringLiteral("tamanho_antigos"), QStringLiteral("tamanho_antigos"),
                QStringLiteral("Tamanho Antigos: "), antigos });
    } else if (c.dm.BASE_DADOS == u'S') {
        Bloco promo = BlocoDe(
            QStringLiteral(
                "INSERT OR REPLACE INTO PROMOCAO (AUTOINC, COD_PROD, DATA, PRECO_ORIGINAL, PRECO_PROMOCAO, "
                "DATA_INICIAL, DATA_FINAL, INICIO_AUTO, FINAL_AUTO, STATUS, DELETADO, FLAG2) VALUES "
                "(:AUTOINC, "
                ":COD_PROD, :DATA, :PRECO_ORIGINAL, :PRECO_PROMOCAO, :DATA_INICIAL, :DATA_FINAL, "
                ":INICIO_AUTO, "
                ":FINAL_AUTO, :STATUS, :DELETADO, :FLAG2)"),
            { { "AUTOINC", T::Inteiro }, { "DATA", T::Data }, { "PRECO_ORIGINAL", T::Real },
                { "PRECO_PROMOCAO", T::Real }, { "DATA_INICIAL", T::Data }, { "DATA_FINAL", T::Data },
                { "STATUS", T::Inteiro } });
        Fixa(&promo, QStringLiteral("FLAG2"), QStringLiteral("X"));
        Varre(c,
            { QStringLiteral("PROMOCAO"), QStringLiteral("PROMOCAO"),
                QStringLiteral("Codigo de Produtos em Promoção: "), promo });
    }
    c.progresso.AvancaGeral();
    return {};
}

// Production stock: read whole, marked and swept; a failed read is ignored.
void Producao(ContextoSync& c)
{
    TabelaResultado t;
    t.adiaLinhas = true;
    QString msg;
    LeAntecipada(c, QString::fromLatin1(kSqlProducao), 120000, &t, &msg);
    if (!msg.isEmpty())
        return;
    Descarga d;
    d.rotulo = QStringLiteral("Est.Produção: ");
    d.bloco = BlocoDe(
        QStringLiteral("INSERT OR REPLACE INTO estoque_producao (cod_prod, cor, tamanho, quant, flag)    "
                       "VALUES (:COD_PROD, :COR, :TAMANHO, :QUANT, :FLAG)"),
        { { "COR", T::Inteiro }, { "QUANT", T::Real } });
    Fixa(&d.bloco, QStringLiteral("FLAG"), QStringLiteral("S"));
    Db& db = c.dm.db;
    GravaDescarga(
        c, d, t,
        [&](QString* e) { return db.exec(QStringLiteral("update estoque_producao set flag = 'N' "), e); },
        [&](QString* e) {
            return db.exec(QStringLiteral("delete from estoque_producao where flag = 'N' "), e);
        });
}

} // namespace

void AntecipaProdutos(ContextoSync& c)
{
    const bool edicaoN = c.dm.BASE_DADOS == u'N';
    using L = Antecipacao::Leitura;
    QVector<L> l { { SqlProcedimento(QStringLiteral("app_produtos_select"), c.data), 100000 },
        { SqlProcedimento(QStringLiteral("app_cores_select"), c.data), 60000 } };
    // A child block read since a date is checked against its table's count (Filhos).
    const auto filho = [&l, &c](const QString& procedimento, const QString& tabelaFB) {
        if (!c.data.isEmpty())
            l << L { SqlContagem(tabelaFB), 120000, false };
        l << L { SqlProcedimento(procedimento, c.data), 120000 };
    };
    if (edicaoN)
        filho(QStringLiteral("app_cores_prod_select"), QStringLiteral("CORES_PROD"));
    // The table reads as Varre makes them: the count and the filtered rows, or the whole table.
    const QString filtro = DataFiltro(c.data);
    const QStringList tabelas = edicaoN
        ? QStringList { QStringLiteral("CODIGO_BARRA_PROD"), QStringLiteral("tamanho_antigos") }
        : c.dm.BASE_DADOS == u'S' ? QStringList { QStringLiteral("PROMOCAO") }
                                  : QStringList();
    for (const QString& tabela : tabelas) {
        if (filtro.isEmpty())
            l << L { SqlInteira(tabela), 120000 };
        else
            l << L { SqlContagem(tabela), 120000, false } << L { SqlFiltrada(tabela, filtro), 120000 };
    }
    if (edicaoN)
        filho(QStringLiteral("app_tamanho_prod_select"), QStringLiteral("TAMANHO_PROD"));
    filho(QStringLiteral("app_estoque_detalhado_select"), QStringLiteral("ESTOQUE_DETALHADO"));
    if (edicaoN && c.dm.versao_store_procedure >= kNivel2022)
        l << L { QString::fromLatin1(kSqlProducao), 120000 };
    // A first sync brings the whole catalogue: two large tables at a time. Since a date the
    // replies are mostly small and the time is the back office's scans: four at a time.
    Antecipa(c, l, c.data.isEmpty() ? DescargasGrandesSimultaneas : DescargasSimultaneas);
}

QString AtualizaDadosProdutos(ContextoSync& c)
{
    const bool edicaoN = c.dm.BASE_DADOS == u'N';
    QString erro = Produtos(c);
    if (!erro.isEmpty())
        return erro;

    erro = Baixa(c,
        Descarga { SqlProcedimento(QStringLiteral("app_cores_select"), c.data), 60000,
            QStringLiteral("Atualizando cores \r\n\r\n"), QStringLiteral("Cores: "),
            BlocoDe(
                QStringLiteral("INSERT OR REPLACE INTO cores (NUMERO,NOME,COD_COR,TOM,COR_HTML)    VALUES "
                               "(:NUMERO,:NOME,:COD_COR,:TOM,:COR_HTML)"),
                { { "NUMERO", T::Inteiro }, { "TOM", T::Inteiro } }) });
    if (!erro.isEmpty())
        return erro;
    c.progresso.AvancaGeral();

    if (edicaoN) {
        erro = Filhos(c,
            { QStringLiteral("app_cores_prod_select"), QStringLiteral("CORES_PROD"),
                QStringLiteral("cores_prod"), QStringLiteral("Atualizando cores dos produtos \r\n\r\n"),
                QStringLiteral("Cores dos Produtos: "), 120000,
                { "cod_prod", "cod_cor", "codigo_cor", "cor_html", "nome" }, { { "COD_COR", T::Inteiro } },
                {} });
        if (!erro.isEmpty())
            return erro;
    }

    Tabelas(c);

    if (edicaoN) {
        erro = Filhos(c,
            { QStringLiteral("app_tamanho_prod_select"), QStringLiteral("TAMANHO_PROD"),
                QStringLiteral("tamanho_prod"), QStringLiteral("Atualizando tamanho dos produtos \r\n\r\n"),
                QStringLiteral("Tamanhos: "), 120000,
                { "cod_prod", "autoinc", "tamanho", "preco_venda", "preco_venda_lj" },
                { { "AUTOINC", T::Inteiro }, { "PRECO_VENDA", T::Moeda }, { "PRECO_VENDA_LJ", T::Moeda } },
                {} });
        if (!erro.isEmpty())
            return erro;
    }
    c.progresso.AvancaGeral();

    erro = Filhos(c,
        { QStringLiteral("app_estoque_detalhado_select"), QStringLiteral("ESTOQUE_DETALHADO"),
            QStringLiteral("estoque_detalhado"), QStringLiteral("Atualizando estoque detalhado \r\n\r\n"),
            QStringLiteral("Estoque: "), 120000, { "cod_prod", "cor", "tamanho", "quant", "status" },
            { { "COR", T::Inteiro }, { "QUANT", T::Real } }, QStringLiteral("S") });
    if (!erro.isEmpty())
        return erro;
    if (edicaoN && c.dm.versao_store_procedure >= kNivel2022)
        Producao(c);
    c.progresso.AvancaGeral();
    return {};
}

} // namespace vendas
