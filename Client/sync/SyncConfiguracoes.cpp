// Settings stage of the run: the back office's rules for order entry (discount limits, stock
// reservation, placeholder colour and size, barcode reading) and the level of its procedures.

#include "app/uDMConta.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/Descarga.h"
#include "sync/ProgressoSync.h"

#include <QLocale>
#include <cmath>

namespace vendas {

namespace {

// Downloads the order-entry settings from the back office and writes them over the local
// configuracoes table. The edition in BASE_DADOS picks one of two paths, each of which reads its
// rows with LeDescarga, checks the discount limits before any local write, and then updates the
// table. Along the way both set shared state in c.dm: the reservation flag and the procedure
// level, which the product stage reads later. Errors travel up as text, and an empty string means
// success.
const QString kCabecalho = QStringLiteral("Atualizando configurações \r\n\r\n");
// The product stage compares versao_store_procedure with this same date to decide whether
// ID_GLOBAL comes from the reply and whether production stock is read. An earlier date here would
// make it treat the back office as older.
const QDate kNivel2022(2022, 4, 10);

// Each parameter is a scalar subquery, so the reply has one row per row of agente, and a missing
// parameter gives NULL rather than no row. vstore_proc counts how many parameters of
// APP_PRODUTOS_SELECT are named ID_GLOBAL, which tells whether the back office has the newer
// procedure.
const char* const kSqlN
    = "select tam_antigos, cor_antigos,(select valor from parametros_div where ordem='1.80') limite_desc_orc,"
      "(select valor from parametros_div where ordem='1.80_1') limite_desc_ped, (select count(*) from "
      "RDB$PROCEDURE_PARAMETERS where RDB$PARAMETER_NAME='ID_GLOBAL' AND "
      "RDB$PROCEDURE_NAME='APP_PRODUTOS_SELECT') "
      "vstore_proc ,(select valor from parametros_div where ordem='2.05') empenho_ped ,(select valor from "
      "parametros_div where ordem='9.010') SUBST_LEIT_COD_BARRA ,(select valor from parametros_div where "
      "ordem='9.011') SUBST_LEIT_COD_B_TAM ,COALESCE((select valor from parametros_div where "
      "ordem='1.86'),'N') "
      "VENDER_SEM_COR_TAM ,COALESCE((select valor from parametros_div where ordem='1.72'),0) TAMCDANTIGO "
      ",CASE WHEN "
      "COALESCE((select valor from parametros_div where ordem='X1.10'),'')<>'' THEN 'S' ELSE 'N' END "
      "OUTROS_ESTOQUES "
      ",LEITURA_ANTIGOS  from agente";

// Reads the first row only, so callers check that there is one. NULL and empty text both come back
// as an empty string.
QString Texto(const TabelaResultado& t, const char* coluna)
{
    const QVariant v = t.valor(0, QString::fromLatin1(coluna));
    return v.isNull() ? QString() : v.toString();
}

// A discount limit as the back office keeps it: a number in the process format (decimal comma),
// NULL or empty counting as 0. A text that is not a number is refused: storing 0 in its place
// would change the sales rule without anyone noticing.
bool Limite(const TabelaResultado& t, const char* coluna, const char* parametro, double* valor, QString* erro)
{
    const QVariant v = t.valor(0, QString::fromLatin1(coluna));
    *valor = 0;
    if (v.isNull())
        return true;
    if (v.typeId() != QMetaType::QString) {
        bool ok = false;
        *valor = v.toDouble(&ok);
        return ok;
    }
    // Trimming comes first so that a value made only of spaces counts as empty, hence 0, and is
    // not refused as text.
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return true;
    bool ok = false;
    QLocale processo(QLocale::Portuguese, QLocale::Brazil);
    // With the point refused as a group separator, "7,5" gives 7.5 but "1.500" is an error;
    // otherwise it would be read as 1500.
    processo.setNumberOptions(QLocale::RejectGroupSeparator);
    const double d = processo.toDouble(s, &ok);
    // QLocale also accepts words such as "inf" and "nan", which are no use as a limit, so they
    // fall through to the error.
    if (ok && std::isfinite(d)) {
        *valor = d;
        return true;
    }
    *erro = kCabecalho
        + QStringLiteral("O limite de desconto do parâmetro %1 do sistema (\"%2\") não é um número.")
              .arg(QString::fromLatin1(parametro), s);
    return false;
}

// Default for a setting with no value. A NULL QVariant turns into an empty string, so it gets the
// default too.
QString Ou(const QString& valor, const QString& padrao)
{
    return valor.isEmpty() ? padrao : valor;
}

QString EdicaoN(ContextoSync& c)
{
    TabelaResultado t;
    QString erro = LeDescarga(c, QString::fromLatin1(kSqlN), 4500, kCabecalho, &t);
    if (!erro.isEmpty())
        return erro;
    // Both limits are parsed once, from the first row and before the transaction opens, so a
    // refused text returns with configuracoes untouched.
    double limPed = 0, limOrc = 0;
    if (!t.linhas.isEmpty()) {
        c.dm.estado.VAR_COR_ANTIGOS = Texto(t, "cor_antigos");
        c.dm.estado.VAR_TAM_ANTIGOS = Texto(t, "tam_antigos");
        // Any other count leaves the level as it was.
        if (t.valor(0, QStringLiteral("vstore_proc")).toInt() == 1)
            c.dm.versao_store_procedure = kNivel2022;
        if (!Limite(t, "limite_desc_orc", "1.80", &limOrc, &erro)
            || !Limite(t, "limite_desc_ped", "1.80_1", &limPed, &erro))
            return erro;
    }
    c.progresso.IniciaPasso(int(t.linhas.size()));
    c.progresso.RegistraContagem(QStringLiteral("Config: "), t.linhas.size(), Contagem::Atualizado);
    if (!t.linhas.isEmpty())
        c.dm.estado.empenha = Texto(t, "empenho_ped") == QLatin1String("S");

    Db& db = c.dm.db;
    Transaction tr(db);
    // The update has no WHERE, so each row received rewrites the whole table and the last one
    // stands, while the limits stay those of the first row. With no rows nothing is updated.
    for (int i = 0; i < t.linhas.size(); ++i) {
        Query q(db,
            QStringLiteral(
                "update configuracoes set imprime_obs_ped = :imprime_obs_ped, empenho_ped = :empenho_ped,"
                " tam_antigos = :tam_antigos, cor_antigos = :cor_antigos, limite_desc_ped = :limite_desc_ped,"
                " limite_desc_orc = :limite_desc_orc,"
                " CARACTER_SUBST_LEIT_COD_BARRA = :CARACTER_SUBST_LEIT_COD_BARRA,"
                " CARACTER_SUBST_LEIT_COD_B_TAM = :CARACTER_SUBST_LEIT_COD_B_TAM,"
                " NAO_DEIXA_VENDER_SEM_COR_TAM = :NAO_DEIXA_VENDER_SEM_COR_TAM,"
                " TAMCDANTIGO = :TAMCDANTIGO, OUTROS_ESTOQUES = :OUTROS_ESTOQUES,"
                " LEITURA_ANTIGOS = :LEITURA_ANTIGOS"));
        auto v = [&t, i](const char* col) { return t.valor(i, QString::fromLatin1(col)); };
        const QVariant cor = ConverteParametro(v("cor_antigos"), TipoParametro::Inteiro);
        const QVariant tamcd = ConverteParametro(v("TAMCDANTIGO"), TipoParametro::Inteiro);
        // This query does not read imprime_obs_ped, so it is fixed at "S". A TAMCDANTIGO that
        // converts to NULL is stored as 0.
        q.bind(QStringLiteral("imprime_obs_ped"), QStringLiteral("S"))
            .bind(QStringLiteral("empenho_ped"), Ou(v("empenho_ped").toString(), QStringLiteral("N")))
            .bind(QStringLiteral("tam_antigos"), ConverteParametro(v("tam_antigos"), TipoParametro::Texto))
            .bind(QStringLiteral("cor_antigos"), cor)
            .bind(QStringLiteral("limite_desc_ped"), limPed)
            .bind(QStringLiteral("limite_desc_orc"), limOrc)
            .bind(QStringLiteral("CARACTER_SUBST_LEIT_COD_BARRA"),
                ConverteParametro(v("SUBST_LEIT_COD_BARRA"), TipoParametro::Texto))
            .bind(QStringLiteral("CARACTER_SUBST_LEIT_COD_B_TAM"),
                ConverteParametro(v("SUBST_LEIT_COD_B_TAM"), TipoParametro::Texto))
            .bind(QStringLiteral("NAO_DEIXA_VENDER_SEM_COR_TAM"),
                Ou(v("VENDER_SEM_COR_TAM").toString(), QStringLiteral("N")))
            .bind(QStringLiteral("TAMCDANTIGO"), tamcd.isNull() ? QVariant(qint64(0)) : tamcd)
            .bind(QStringLiteral("OUTROS_ESTOQUES"),
                ConverteParametro(v("OUTROS_ESTOQUES"), TipoParametro::Texto))
            .bind(QStringLiteral("LEITURA_ANTIGOS"),
                ConverteParametro(v("LEITURA_ANTIGOS"), TipoParametro::Texto));
        if (!q.exec())
            return kCabecalho + q.error();
        c.progresso.AvancaPasso();
    }
    if (!tr.commit())
        return kCabecalho + tr.error();
    return {};
}

// Unlike EdicaoN, this sets the level without asking the back office, and does so before the
// download.
QString EdicaoSF(ContextoSync& c)
{
    c.dm.versao_store_procedure = kNivel2022;
    // OBS_PED_VEND is read as a column only for edition F; elsewhere an empty literal takes the
    // same alias, so the code below needs no second case.
    const QString sql
        = QStringLiteral("select (select valor from parametros_div where ordem='1.80_1') "
                         "limite_desc_ped,(select valor from parametros_div where ordem='2.05')  "
                         "empenho_ped,(select valor from parametros_div where ordem='S1.08_1')  "
                         "imprime_obs_ped ")
        + (c.dm.BASE_DADOS == u'F' ? QStringLiteral(", OBS_PED_VEND ") : QStringLiteral(", '' OBS_PED_VEND "))
        + QStringLiteral(" from agente");
    TabelaResultado t;
    QString erro = LeDescarga(c, sql, 4500, kCabecalho, &t);
    if (!erro.isEmpty())
        return erro;
    // No row is not an error: the local settings and the reservation flag keep their values.
    if (t.linhas.isEmpty())
        return {};
    double limite = 0;
    if (!Limite(t, "limite_desc_ped", "1.80_1", &limite, &erro))
        return erro;
    const QString empenho = Ou(Texto(t, "empenho_ped"), QStringLiteral("N"));
    c.dm.estado.empenha = empenho == QLatin1String("S");
    Query q(c.dm.db,
        QStringLiteral(
            "update configuracoes set imprime_obs_ped = :imprime_obs_ped, empenho_ped = :empenho_ped,"
            " limite_desc_ped = :limite_desc_ped, OBS_PED_VEND = :OBS_PED_VEND"));
    // The limit is rounded to two decimals: 7,456 becomes 745.6, then 746, and is stored as 7.46.
    q.bind(QStringLiteral("imprime_obs_ped"), Ou(Texto(t, "imprime_obs_ped"), QStringLiteral("S")))
        .bind(QStringLiteral("empenho_ped"), empenho)
        .bind(QStringLiteral("limite_desc_ped"), std::round(limite * 100.0) / 100.0)
        .bind(QStringLiteral("OBS_PED_VEND"), Texto(t, "OBS_PED_VEND"));
    if (!q.exec())
        return kCabecalho + q.error();
    return {};
}

} // namespace

QString AtualizaDadosConfiguracoes(ContextoSync& c)
{
    const QString erro = c.dm.BASE_DADOS == u'N' ? EdicaoN(c) : EdicaoSF(c);
    // The overall progress moves only when the stage succeeded.
    if (erro.isEmpty())
        c.progresso.AvancaGeral();
    return erro;
}

} // namespace vendas
