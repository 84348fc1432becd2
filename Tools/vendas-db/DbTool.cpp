#include "DbTool.h"

#include "DbToolRemoto.h"
#include "Pedido.h"
#include "Sincroniza.h"
#include "store/CodigoTecnico.h"
#include "store/Db.h"
#include "store/DeploySettings.h"
#include "store/ErrosSqlite.h"
#include "store/LocalStore.h"
#include "store/uCriaSQLite.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace vendas::dbtool {

// Keeps one row per line: tabs and line breaks inside a value are escaped.
QString Campo(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(v.toByteArray().toHex().toUpper()) + u'\'';
    QString s = v.toString();
    s.replace(u'\\', QLatin1String("\\\\"));
    s.replace(u'\t', QLatin1String("\\t"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\r', QLatin1String("\\r"));
    return s;
}

namespace {

const char* const kUso
    = "uso: vendas-db [--settings ARQUIVO] COMANDO [BANCO] [SQL]\n"
      "  open BANCO        abre como o aplicativo (cria, cifra, migra) e mostra a versão\n"
      "  info BANCO        mostra versao=, cifrado= e integridade=\n"
      "  sql BANCO \"SQL\"   executa uma consulta somente de leitura\n"
      "  codigo-tecnico    mostra o código do técnico desta hora (horário UTC)\n"
      "  sincroniza BANCO  atualiza os dados do aparelho com o back office (como \"Atualizar dados\")\n"
      "  cifra             cifra o valor lido da entrada padrão (valores cifrados das configurações)\n"
      "  provisiona BANCO --cnpj CNPJ --tipo usuario|representante [--cpf CPF] --usuario USUARIO\n"
      "                    configura o dispositivo para a empresa e entra online (senha na entrada padrão)\n"
      "  remoto BANCO [--executa] \"SQL\"\n"
      "                    executa uma instrução no back office deste dispositivo\n"
      "  pedido BANCO --cliente CPF_CNPJ [--obs TEXTO] PRODUTO:COR:TAMANHO:QUANT|PRODUTO:QUANT...\n"
      "                    grava um pedido no dispositivo, como as telas de pedido\n"
      "A frase-senha vem das configurações (VENDAS_SETTINGS ou vendas.ini), nunca da linha de comando.\n";

// The app keeps a lock file next to the database while it has it open. `open` takes the lock
// for as long as it works on the file; `info` and `sql` only look whether the app holds it (they
// never write, and should not keep the app from starting). 0 when the command may go on.
int ConfereUso(LocalStore::TravaUso& trava, const QString& banco, bool grava, QTextStream& err)
{
    const LocalStore::TravaUso::Resultado r = trava.obtem();
    if (!grava)
        trava.libera();
    switch (r) {
    case LocalStore::TravaUso::Resultado::Obtida:
    case LocalStore::TravaUso::Resultado::PastaAusente: // opening the file says so, with the path
        return 0;
    case LocalStore::TravaUso::Resultado::EmUso:
        err << "vendas-db: o banco de dados " << QDir::toNativeSeparators(banco)
            << " está em uso pelo aplicativo Talvora Vendas; feche o aplicativo e tente de novo.\n";
        return 1;
    case LocalStore::TravaUso::Resultado::PastaSomenteLeitura:
        if (!grava)
            return 0; // a read-only folder cannot hold the app's lock either
        err << "vendas-db: " << LocalStore::MensagemPastaSomenteLeitura(trava.pasta()) << "\n";
        return 1;
    case LocalStore::TravaUso::Resultado::Falhou:
        if (!grava)
            return 0;
        err << "vendas-db: não foi possível marcar o banco de dados " << QDir::toNativeSeparators(banco)
            << " como em uso.\n";
        return 1;
    }
    return 1;
}

int ComandoOpen(const QString& banco, const DeploySettings& cfg, QTextStream& out, QTextStream& err)
{
    LocalStore::TravaUso trava(banco);
    if (const int rc = ConfereUso(trava, banco, true, err))
        return rc;
    Db db;
    QString erro;
    LocalStore::ResultadoConexao r;
    if (!LocalStore::Conecta(db, banco, cfg.fraseSenhaBanco, &erro, &r)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    if (!r.avisoMigracao.isEmpty())
        err << "vendas-db: migração interrompida: " << r.avisoMigracao << "\n";
    out << "versao=" << r.versao << "\n";
    return 0;
}

// The stored version as support staff should read it: the number, "ausente" when the file has
// none (no settings table, no row, or null), or the nonsense value that is stored.
QString VersaoLegivel(const uCriaSQLite::Analise& a)
{
    switch (a.situacao) {
    case uCriaSQLite::Situacao::Nosso:
    case uCriaSQLite::Situacao::MaisNovo:
        return a.versaoTexto;
    case uCriaSQLite::Situacao::VersaoInvalida:
        return QStringLiteral("invalida(%1)").arg(a.versaoTexto);
    default:
        return QStringLiteral("ausente");
    }
}

// "ok", "danificado" (the problems the check found go to the log), or why the check failed.
QString Integridade(Db& db)
{
    Query q(db, QStringLiteral("PRAGMA integrity_check(20)"));
    QStringList problemas;
    while (q.next())
        problemas << q.value(0).toString();
    if (!q.error().isEmpty())
        return db.lastErrorCode() == SQLITE_CORRUPT ? QStringLiteral("danificado") : q.error();
    if (problemas == QStringList { QStringLiteral("ok") })
        return QStringLiteral("ok");
    for (const QString& p : std::as_const(problemas))
        qCWarning(lcBanco).noquote() << "integridade de" << db.path() << ":" << p;
    return QStringLiteral("danificado");
}

int ComandoInfo(const QString& banco, const DeploySettings& cfg, QTextStream& out, QTextStream& err)
{
    Db db;
    QString erro;
    const bool cifrado = LocalStore::EstadoCifra(banco) != LocalStore::Cifra::Texto;
    if (!LocalStore::AbreCifrado(db, banco, cfg.fraseSenhaBanco, &erro, true)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    uCriaSQLite::Analise a;
    if (!uCriaSQLite::Analisa(db, &a, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    out << "versao=" << VersaoLegivel(a) << "\n";
    out << "cifrado=" << (cifrado ? "sim" : "nao") << "\n";
    out << "integridade=" << Integridade(db) << "\n";
    return 0;
}

int ComandoSql(
    const QString& banco, const QString& sql, const DeploySettings& cfg, QTextStream& out, QTextStream& err)
{
    Db db;
    QString erro;
    if (!LocalStore::AbreCifrado(db, banco, cfg.fraseSenhaBanco, &erro, true)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    // One statement only, and it must not write.
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* resto = nullptr;
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &stmt, &resto) != SQLITE_OK) {
        err << "vendas-db: " << db.lastError() << "\n";
        return 1;
    }
    const bool sobra = resto && !QByteArray(resto).trimmed().isEmpty() && QByteArray(resto).trimmed() != ";";
    if (!stmt || !sqlite3_stmt_readonly(stmt) || sobra) {
        sqlite3_finalize(stmt);
        err << "vendas-db: somente uma consulta de leitura é permitida (SELECT); nada foi executado.\n";
        return 2;
    }
    sqlite3_finalize(stmt);

    // The whole result is kept until the last row is read, so that an error halfway (a damaged
    // page) leaves nothing on stdout but the message on stderr.
    Query q(db, sql);
    QStringList cab;
    for (int i = 0; i < q.columnCount(); ++i)
        cab << q.columnName(i);
    QStringList linhas { cab.join(u'\t') };
    while (q.next()) {
        QStringList linha;
        for (int i = 0; i < q.columnCount(); ++i)
            linha << Campo(q.value(i));
        linhas << linha.join(u'\t');
    }
    if (!q.error().isEmpty()) {
        err << "vendas-db: " << q.error() << "\n";
        return 1;
    }
    for (const QString& l : std::as_const(linhas))
        out << l << "\n";
    return 0;
}

// The technician code of the moment, from the same secret and clock as the app. Only the
// settings file is read; no database is needed.
int ComandoCodigoTecnico(const QString& settings, QTextStream& out, QTextStream& err)
{
    DeploySettings cfg;
    QString erro;
    if (!DeploySettings::Carrega(settings, &cfg, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    const QString codigo = CodigoTecnico::DoMomento(cfg.segredoTecnico);
    if (codigo.isEmpty()) {
        err << "vendas-db: o segredo do código do técnico (suporte/segredo_tecnico) não está configurado.\n";
        return 1;
    }
    out << codigo << "\n";
    return 0;
}

} // namespace

int Executa(const QStringList& argsIn, QTextStream& in, QTextStream& out, QTextStream& err)
{
    QStringList args = argsIn;
    QString settings;
    if (args.size() >= 2 && args.first() == QLatin1String("--settings")) {
        settings = args.at(1);
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        err << kUso;
        return 64;
    }
    const QString cmd = args.first();
    if (cmd == QLatin1String("codigo-tecnico")) {
        if (args.size() != 1) {
            err << kUso;
            return 64;
        }
        return ComandoCodigoTecnico(settings, out, err);
    }
    if (cmd == QLatin1String("cifra")) {
        if (args.size() != 1) {
            err << kUso;
            return 64;
        }
        return ComandoCifra(settings, in, out, err);
    }
    if (cmd == QLatin1String("provisiona"))
        return ComandoProvisiona(settings, args.mid(1), in, out, err);
    if (cmd == QLatin1String("remoto"))
        return ComandoRemoto(settings, args.mid(1), out, err);
    if (cmd == QLatin1String("pedido"))
        return ComandoPedido(settings, args.mid(1), out, err);
    if (cmd == QLatin1String("sincroniza")) {
        if (args.size() != 2) {
            err << kUso;
            return 64;
        }
        return ComandoSincroniza(settings, args.at(1), out, err);
    }
    const bool precisaSql = cmd == QLatin1String("sql");
    if (!(cmd == QLatin1String("open") || cmd == QLatin1String("info") || precisaSql)
        || args.size() != (precisaSql ? 3 : 2)) {
        err << kUso;
        return 64;
    }
    DeploySettings cfg;
    QString erro;
    if (!DeploySettings::Carrega(settings, &cfg, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    const QString banco = args.at(1);
    if (cmd == QLatin1String("open"))
        return ComandoOpen(banco, cfg, out, err);
    const QFileInfo info(banco);
    if (!info.isFile()) {
        err << "vendas-db: arquivo não encontrado: " << banco << "\n";
        return 1;
    }
    if (info.size() == 0) {
        err << "vendas-db: o arquivo " << QDir::toNativeSeparators(banco)
            << " está vazio (0 bytes): não há banco de dados nele.\n";
        return 1;
    }
    LocalStore::TravaUso trava(banco);
    if (const int rc = ConfereUso(trava, banco, false, err))
        return rc;
    if (cmd == QLatin1String("info"))
        return ComandoInfo(banco, cfg, out, err);
    return ComandoSql(banco, args.at(2), cfg, out, err);
}

} // namespace vendas::dbtool
