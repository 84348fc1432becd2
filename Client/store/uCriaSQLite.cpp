/*
 * Creates, recognises and upgrades the SQLite schema of the local store. VerificaMigra ties it
 * together: Analisa classifies the file by its tables and version, a refused file ends in
 * MensagemRecusa, and one without a schema is built by CriaBanco from ScriptCriacao at version 1.
 * AplicaPassos then walks the steps of Passos, each of which ends by raising base_versao in
 * configuracoes. TabelasConhecidas replays the same scripts in memory, so Analisa needs no
 * separate list of names. An existing file must pass Analisa before CriaBanco runs on it, because
 * the creation script drops tables.
 */
#include "store/uCriaSQLite.h"

#include "order/BuscaNome.h"
#include "store/Db.h"

#include <QDir>
#include <functional>
#include <vector>

namespace vendas::uCriaSQLite {

// The schema of version 1 as a list of single statements, which CriaBanco runs in order. Later
// columns and tables come from Passos. A database already in use gets a change only from a step
// there, so a change made here alone would reach new files and leave existing ones without it.
const QStringList& ScriptCriacao()
{
    // The drops take children before parents (pedidos_cores, pedidos_itens, pedidos), because with
    // foreign keys enforced SQLite deletes a parent's rows as part of dropping it. The creates go
    // the other way, so produtos exists before cores_prod. grupo_prod is dropped here although
    // only step 16 creates it. The last statement inserts the settings row with base_versao 1, the
    // point from which the migration starts.
    static const QStringList script = {
        // Drops, in the order the tables depend on each other.
        "DROP TABLE IF EXISTS configuracoes",
        "DROP TABLE IF EXISTS conta_itens",
        "DROP TABLE IF EXISTS conta",
        "DROP TABLE IF EXISTS pedidos_cores",
        "DROP TABLE IF EXISTS pedidos_itens",
        "DROP TABLE IF EXISTS pedidos",
        "DROP TABLE IF EXISTS guias",
        "DROP TABLE IF EXISTS transportadora",
        "DROP TABLE IF EXISTS prazo",
        "DROP TABLE IF EXISTS class_prod",
        "DROP TABLE IF EXISTS grupo_prod",
        "DROP TABLE IF EXISTS forma_pagto",
        "DROP TABLE IF EXISTS cartao_parcelas",
        "DROP TABLE IF EXISTS bandeira",
        "DROP TABLE IF EXISTS parcelas",
        "DROP TABLE IF EXISTS cartao",
        "DROP TABLE IF EXISTS clientes",
        "DROP TABLE IF EXISTS cores_prod",
        "DROP TABLE IF EXISTS tamanho_prod",
        "DROP TABLE IF EXISTS estoque_detalhado",
        "DROP TABLE IF EXISTS produtos",
        "DROP TABLE IF EXISTS cores",

        "CREATE TABLE configuracoes ("
        " configuracao_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        " ip VARCHAR (50) NOT NULL,"
        " porta VARCHAR (5) NOT NULL,"
        " usuario VARCHAR (50),"
        " senha VARCHAR (50),"
        " usuario_login_ativo INTEGER,"
        " base_versao INTEGER,"
        " logo BLOB,"
        " md5logo VARCHAR (32),"
        " exibe_foto_produto BOOLEAN,"
        " empresa INTEGER,"
        " filial INTEGER,"
        " nome VARCHAR (50),"
        " descricao VARCHAR (8),"
        " tipo_usuario INTEGER,"
        " vendedor_id INTEGER,"
        " vendedor_nome VARCHAR (50),"
        " data_alt_reg DATE,"
        " tam_antigos VARCHAR(3),"
        " cor_antigos INTEGER,"
        " usuario_ultimo_login INTEGER,"
        " app_usuario VARCHAR(32),"
        " app_senha VARCHAR(32),"
        " cpf_representante varchar(18),"
        " existe_campo varchar(1),"
        " data_alt_reg_old DATE)",

        "CREATE TABLE clientes ("
        " cliente_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        " codigo INTEGER,"
        " nome VARCHAR (50) NOT NULL,"
        " fantasia VARCHAR (50),"
        " cnpj_cpf VARCHAR (18),"
        " insc_rg VARCHAR (20),"
        " endereco VARCHAR (50),"
        " numero INTEGER,"
        " compl VARCHAR (20),"
        " bairro VARCHAR (40),"
        " cep VARCHAR (9),"
        " cidade VARCHAR (40) NOT NULL,"
        " uf VARCHAR (2) NOT NULL,"
        " email VARCHAR (50),"
        " data_nasc DATE,"
        " telefone VARCHAR (30),"
        " celular VARCHAR (30),"
        " simples_nacional VARCHAR (1),"
        " func_cadastro INTEGER NOT NULL,"
        " mala_direta VARCHAR (1) NOT NULL,"
        " cod_prazo INTEGER,"
        " cod_transp INTEGER,"
        " guia INTEGER,"
        " forma INTEGER,"
        " opcao_preco VARCHAR(1),"
        " data_alt_reg DATE,"
        " status VARCHAR(1),"
        " data_cad DATE)",

        "CREATE UNIQUE INDEX clientes_codigo_idx ON clientes (codigo ASC)",

        "CREATE TABLE cores ("
        " NUMERO INTEGER NOT NULL,"
        " NOME VARCHAR(30) NOT NULL,"
        " COD_COR VARCHAR(15) NOT NULL,"
        " TOM INTEGER,"
        " COR_HTML VARCHAR(7),"
        " PRIMARY KEY (NUMERO))",

        "CREATE TABLE produtos ("
        " codigo VARCHAR (14) NOT NULL,"
        " cod_barra VARCHAR (14),"
        " nome VARCHAR (50) NOT NULL,"
        " unidade VARCHAR (6) NOT NULL,"
        " estoque_atual NUMERIC (15, 4) NOT NULL,"
        " preco_venda NUMERIC (15, 2) NOT NULL,"
        " preco_venda_lj NUMERIC (15, 2),"
        " inativo VARCHAR (1),"
        " data_alt_reg DATE,"
        " status VARCHAR (1),"
        " foto BLOB,"
        " classificacao INTEGER,"
        " grupo INTEGER,"
        " data_cad DATE,"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE cores_prod ("
        " cod_prod VARCHAR (14),"
        " cod_cor INTEGER,"
        " codigo_cor VARCHAR (16),"
        " cor_html VARCHAR (7),"
        " nome VARCHAR (30),"
        " status VARCHAR (1),"
        " PRIMARY KEY (cod_prod, cod_cor),"
        " FOREIGN KEY (cod_prod) REFERENCES produtos (codigo) ON DELETE CASCADE ON UPDATE NO ACTION)",

        "CREATE TABLE tamanho_prod ("
        " cod_prod VARCHAR (13),"
        " autoinc INTEGER,"
        " tamanho VARCHAR (3),"
        " preco_venda NUMERIC (15, 2),"
        " preco_venda_lj NUMERIC (15, 2),"
        " status VARCHAR (1),"
        " PRIMARY KEY (cod_prod, autoinc),"
        " FOREIGN KEY (cod_prod) REFERENCES produtos (codigo) ON DELETE CASCADE ON UPDATE NO ACTION)",

        "CREATE TABLE estoque_detalhado ("
        " cod_prod VARCHAR (14),"
        " cor INTEGER,"
        " tamanho VARCHAR (3),"
        " quant NUMERIC (15, 4),"
        " status VARCHAR (1),"
        " PRIMARY KEY (cod_prod, cor, tamanho),"
        " FOREIGN KEY (cod_prod) REFERENCES produtos (codigo) ON DELETE CASCADE ON UPDATE NO ACTION)",

        "CREATE TABLE conta ("
        " conta_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        " data DATE,"
        " data_entr DATE,"
        " cod_cli INTEGER,"
        " obs_ped VARCHAR (500),"
        " cod_prazo INTEGER,"
        " opcao_preco VARCHAR(1),"
        " guia INTEGER,"
        " frete INTEGER,"
        " cod_dig INTEGER,"
        " cod_vend INTEGER,"
        " cod_transp INTEGER,"
        " forma_pagto INTEGER,"
        " tipo VARCHAR(1),"
        " recebimento VARCHAR(1),"
        " cartao INTEGER,"
        " parcela INTEGER,"
        " autorizacao_cc VARCHAR(12),"
        " imei VARCHAR(100),"
        " pedido_id integer,"
        " compartilhar varchar(1))",

        "CREATE TABLE conta_itens ("
        " conta_itens_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        " cod_prod VARCHAR (14),"
        " nome VARCHAR (64),"
        " observacao VARCHAR (50),"
        " quant NUMERIC (15, 3),"
        " preco NUMERIC (15, 3),"
        " total NUMERIC (15, 2),"
        " origem INTEGER,"
        " quant_cancelar NUMERIC (15, 3),"
        " acrescimo NUMERIC (15, 2),"
        " desconto NUMERIC (15, 2),"
        " atendente INTEGER,"
        " foto BLOB,"
        " codigo_cor INTEGER,"
        " codigo_cor_forn VARCHAR (15),"
        " nome_cor VARCHAR (30),"
        " tamanho VARCHAR (3),"
        " autoinc INTEGER)",

        "CREATE TABLE pedidos ("
        " pedido_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
        " numero INTEGER,"
        " data DATE NOT NULL,"
        " valor NUMERIC(15,2),"
        " data_entr DATE,"
        " cod_cli INTEGER,"
        " obs_ped VARCHAR(500),"
        " cod_prazo INTEGER,"
        " opcao_preco VARCHAR(1),"
        " guia INTEGER,"
        " frete INTEGER,"
        " cod_dig INTEGER,"
        " cod_vend INTEGER,"
        " cod_transp INTEGER,"
        " forma_pagto INTEGER,"
        " data_alt_reg DATE,"
        " status VARCHAR(1),"
        " tipo VARCHAR(1),"
        " recebimento VARCHAR(1),"
        " cartao INTEGER,"
        " parcela INTEGER,"
        " autorizacao_cc VARCHAR(12),"
        " imei VARCHAR(100),"
        " compartilhar varchar(1))",

        "CREATE TABLE pedidos_itens ("
        " pedido_id INTEGER NOT NULL,"
        " cod_prod VARCHAR (14) NOT NULL,"
        " tamanho VARCHAR (3) NOT NULL,"
        " quant_ped NUMERIC (15, 3) NOT NULL,"
        " preco NUMERIC (15,2) NOT NULL,"
        " autoinc_tam INTEGER NOT NULL,"
        " obs VARCHAR (200),"
        " PRIMARY KEY (pedido_id, cod_prod, tamanho),"
        " FOREIGN KEY (pedido_id) REFERENCES pedidos (pedido_id) ON DELETE CASCADE ON UPDATE NO ACTION)",

        "CREATE TABLE pedidos_cores ("
        " pedido_id INTEGER NOT NULL,"
        " cod_prod VARCHAR(14) NOT NULL,"
        " cod_cor INTEGER NOT NULL,"
        " tamanho VARCHAR(3) NOT NULL,"
        " quant NUMERIC(15, 3) NOT NULL,"
        " autoinc_tam INTEGER,"
        " PRIMARY KEY (pedido_id, cod_prod, cod_cor, tamanho),"
        " FOREIGN KEY (pedido_id, cod_prod, tamanho) REFERENCES pedidos_itens (pedido_id, cod_prod, tamanho)"
        " ON DELETE CASCADE ON UPDATE NO ACTION)",

        "CREATE TABLE guias ("
        " nome VARCHAR(50) NOT NULL,"
        " endereco VARCHAR(50),"
        " codigo INTEGER NOT NULL,"
        " bairro VARCHAR(40),"
        " cep VARCHAR(9),"
        " cidade VARCHAR(40) NOT NULL,"
        " uf CHAR(2) NOT NULL,"
        " telefone VARCHAR(30),"
        " fax VARCHAR(30),"
        " email VARCHAR(40),"
        " site VARCHAR(40),"
        " data_cad DATE,"
        " observacao VARCHAR(1500),"
        " cpf VARCHAR(18),"
        " rg VARCHAR(18),"
        " comissao FLOAT NOT NULL,"
        " datanasc DATE,"
        " codfun INTEGER,"
        " flag VARCHAR(1),"
        " fantasia VARCHAR(50),"
        " tabela INTEGER,"
        " coluna INTEGER,"
        " numero INTEGER,"
        " compl VARCHAR(20),"
        " data_alt_reg DATE,"
        " senha_app VARCHAR(20),"
        " bloqueado VARCHAR(1),"
        " motivo VARCHAR(100),"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE transportadora ("
        " nome VARCHAR(50) NOT NULL,"
        " endereco VARCHAR(50),"
        " codigo INTEGER NOT NULL,"
        " bairro VARCHAR(40),"
        " cep VARCHAR(9),"
        " cidade VARCHAR(40) NOT NULL,"
        " uf CHAR(2) NOT NULL,"
        " telefone VARCHAR(30),"
        " fax VARCHAR(30),"
        " email VARCHAR(40),"
        " site VARCHAR(40),"
        " cnpj VARCHAR(18),"
        " insc_est VARCHAR(18),"
        " data_cad DATE,"
        " observacao VARCHAR(500),"
        " numero INTEGER,"
        " compl VARCHAR(20),"
        " data_alt_reg DATE,"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE prazo ("
        " codigo INTEGER NOT NULL,"
        " descricao VARCHAR(50) NOT NULL,"
        " tipo INTEGER NOT NULL,"
        " juros NUMERIC(15,2),"
        " data_alt_reg DATE,"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE class_prod ("
        " codigo INTEGER NOT NULL,"
        " descricao VARCHAR(50) NOT NULL,"
        " id_web_grupo INTEGER,"
        " data_alt_reg DATE,"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE forma_pagto ("
        " codigo INTEGER NOT NULL,"
        " descricao VARCHAR(15) NOT NULL,"
        " nao_gera_titulo VARCHAR(1),"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE bandeira ("
        " numero INTEGER NOT NULL,"
        " descricao VARCHAR(10) NOT NULL,"
        " PRIMARY KEY (numero))",

        "CREATE TABLE parcelas ("
        " numero INTEGER NOT NULL,"
        " descricao VARCHAR(8) NOT NULL,"
        " PRIMARY KEY (numero))",

        "CREATE TABLE cartao ("
        " codigo INTEGER NOT NULL,"
        " desconto NUMERIC(15,2) NOT NULL,"
        " descricao VARCHAR(30) NOT NULL,"
        " prazo INTEGER NOT NULL,"
        " bandeira INTEGER NOT NULL,"
        " conta INTEGER,"
        " parc VARCHAR(1),"
        " ativo VARCHAR(1),"
        " data_alt_reg DATE,"
        " PRIMARY KEY (codigo))",

        "CREATE TABLE cartao_parcelas ("
        " codigo INTEGER NOT NULL,"
        " parcela INTEGER NOT NULL,"
        " PRIMARY KEY (codigo, parcela))",

        "INSERT INTO configuracoes (descricao, nome, filial, empresa, exibe_foto_produto, base_versao, ip, "
        "porta)"
        " VALUES ('-', '-', NULL, NULL, 1, 1, '-', '211')",
    };
    return script;
}

// Runs the whole script as one transaction, so a failure halfway leaves the file as it was, old
// tables included. On success the rows of the dropped tables are gone, so the caller must know
// beforehand that there are none to keep.
bool CriaBanco(Db& db, QString* erro)
{
    Transaction tr(db);
    // Without a transaction each statement would commit on its own, and a failure after the drops
    // could not be undone.
    if (!tr.begun()) {
        if (erro)
            *erro = tr.error();
        return false;
    }
    for (const QString& sql : ScriptCriacao()) {
        if (!db.exec(sql, erro))
            return false; // the transaction rolls back
    }
    // The commit can fail by itself, for example on a full disk, and only its success makes the
    // new schema lasting.
    if (!tr.commit()) {
        if (erro)
            *erro = tr.error();
        return false;
    }
    return true;
}

// Gives back no result, so a migration step goes on after a failed schema statement. This lets an
// interrupted step run again: an ALTER TABLE for a column that is already there fails and is
// passed over. The sql must end in a semicolon, since COMMIT is appended right after it, and no
// transaction may be open, since SQLite refuses a BEGIN inside another.
void ExecutaScript(Db& db, const QString& sql)
{
    // The statement runs in a transaction of its own. The pragma name is kept as the
    // scripts have always carried it; SQLite ignores an unknown pragma, so foreign-key
    // enforcement stays on.
    db.exec(QStringLiteral("PRAGMA foreing_keys=off; BEGIN TRANSACTION; ") + sql
        + QStringLiteral(" COMMIT; PRAGMA foreing_keys=on;"));
    // A batch that failed after BEGIN would leave the transaction open: close it.
    if (db.inTransaction())
        db.exec(QStringLiteral("COMMIT"));
    // SQLite can refuse a COMMIT and keep the transaction open. Left that way, it would make the
    // BEGIN of the next script fail, so the rollback is the last resort.
    if (db.inTransaction())
        db.exec(QStringLiteral("ROLLBACK"));
}

// Reads the schema version. 0 stands both for a failed query and for no version, so a caller that
// must tell them apart passes ok and nulo. On an empty table max() still yields a row, with NULL
// as its value, and that sets nulo. erro is assigned on success too, so an earlier text in it does
// not survive.
int LeVersao(Db& db, bool* ok, bool* nulo, QString* erro)
{
    QString e;
    bool good = false;
    const QVariant v = db.scalar(QStringLiteral("select max(base_versao) from configuracoes"), &good, &e);
    if (ok)
        *ok = good;
    if (nulo)
        *nulo = good && v.isNull();
    if (erro)
        *erro = e;
    return good && !v.isNull() ? v.toInt() : 0;
}

namespace {

// One migration step: the schema statements go through the script runner; the data
// statements run directly and stop the migration when they fail.
struct Passo {
    // The version the step starts from; a step that succeeds leaves the database at de + 1.
    int de;
    std::function<bool(Db&, QString*)> executa;
};

bool Direto(Db& db, const QString& sql, QString* erro)
{
    return db.exec(sql, erro);
}

// Fills the base_dados column, which step 7 adds just before, from the older existe_campo mark.
// Only 'S' and 'N' are carried over; with another value or NULL the column is left as it is and
// the step still succeeds. It must run after the ALTER TABLE, or the update finds no such column.
bool CorrigeEdicao(Db& db, QString* erro)
{
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("select existe_campo from configuracoes"), &ok, erro);
    if (!ok)
        return false;
    const QString marca = v.toString();
    if (marca == QLatin1String("S"))
        return Direto(db, QStringLiteral("update configuracoes set base_dados = 'S'"), erro);
    if (marca == QLatin1String("N"))
        return Direto(db, QStringLiteral("update configuracoes set base_dados = 'N'"), erro);
    return true;
}

// The migration steps in ascending order of de, which AplicaPassos relies on because it goes
// through them once. In each step the update of base_versao comes last: a step cut short keeps the
// old version and starts again from its first item at the next connect, so its items must bear
// repeating. A new step goes at the end, sets base_versao to its own de + 1 and runs only when
// VersaoAtual is above its de.
const std::vector<Passo>& Passos()
{
    using R = QStringList;
    // Builds a step from a list of items: "runner:" + SQL goes through the script runner,
    // "direct:" + SQL runs directly, and "fixup:edicao" is the edition fix-up.
    auto passo = [](int de, R itens) {
        // The items are captured by value, since the function lives on in the static list after
        // this call to passo has returned.
        return Passo { de, [itens](Db& db, QString* erro) {
                          for (const QString& item : itens) {
                              if (item.startsWith(QLatin1String("runner:"))) {
                                  // Both prefixes are seven characters long, so mid(7) leaves the
                                  // bare SQL in either branch: "direct:update x" becomes "update
                                  // x".
                                  ExecutaScript(db, item.mid(7));
                              } else if (item == QLatin1String("fixup:edicao")) {
                                  // The fix-up must be matched before the last branch, which takes
                                  // whatever is left as direct SQL.
                                  if (!CorrigeEdicao(db, erro))
                                      return false;
                              } else if (!Direto(db, item.mid(7), erro)) {
                                  // A failed data statement ends the step before its base_versao
                                  // update, so the stored version does not move. It also brings
                                  // out some failures that the runner passed over: if step 6 could
                                  // not add empenho_ped, the update of that column fails here.
                                  return false;
                              }
                          }
                          return true;
                      } };
    };
    // Data items follow the schema item they depend on, as in step 6, where empenho_ped is added
    // and then set to 'N'. Step 16 copies grupo to vgrupo only where vgrupo is NULL, so a repeat
    // keeps the values already there; a grupo of 3 becomes '03', while 12 becomes '12'.
    static const std::vector<Passo> passos = {
        passo(1,
            { "runner:CREATE TABLE classif_ped ( codigo        INTEGER NOT NULL, descricao     VARCHAR(40) "
              "NOT "
              "NULL, data_alt_reg  DATE, PRIMARY KEY (codigo));",
                "runner:CREATE TABLE tipo_venda ( codigo INTEGER NOT NULL, descricao VARCHAR (20) NOT NULL, "
                "ind_pres "
                "INTEGER, data_alt_reg DATE, PRIMARY KEY (codigo));",
                "runner:ALTER TABLE conta  ADD COLUMN classif_ped INTEGER;",
                "runner:ALTER TABLE pedidos ADD COLUMN classif_ped INTEGER;",
                "runner:ALTER TABLE conta ADD COLUMN tipo_venda INTEGER;",
                "runner:ALTER TABLE pedidos ADD COLUMN tipo_venda INTEGER;",
                "direct:update configuracoes set base_versao = 2" }),
        passo(2,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN limite_desc_ped numeric(15,2);",
                "runner:ALTER TABLE configuracoes  ADD COLUMN limite_desc_orc numeric(15,2);",
                "direct:update configuracoes set base_versao = 3" }),
        passo(3,
            { "runner:ALTER TABLE produtos  ADD COLUMN md5_foto VARCHAR(50);",
                "runner:ALTER TABLE pedidos  ADD COLUMN desconto numeric(15,9);",
                "runner:ALTER TABLE pedidos  ADD COLUMN valor_frete numeric(15,2);",
                "runner:ALTER TABLE conta  ADD COLUMN desconto numeric(15,9);",
                "runner:ALTER TABLE conta  ADD COLUMN valor_frete numeric(15,2);",
                "direct:update configuracoes set base_versao = 4" }),
        passo(4,
            { "runner:ALTER TABLE produtos  ADD COLUMN tipo_preco VARCHAR(1);",
                "direct:update configuracoes set base_versao = 5" }),
        passo(5,
            { "runner:ALTER TABLE pedidos_cores  ADD COLUMN enviar integer;",
                "runner:ALTER TABLE pedidos_itens  ADD COLUMN enviar integer;",
                "runner:ALTER TABLE pedidos  ADD COLUMN enviar_receb varchar(1);",
                "direct:update configuracoes set base_versao = 6" }),
        passo(6,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN empenho_ped varchar(1);",
                "direct:update configuracoes set empenho_ped = 'N'",
                "runner:ALTER TABLE produtos  ADD COLUMN id_global varchar(30);",
                "runner:CREATE TABLE estoque_producao ( cod_prod     VARCHAR(14) NOT NULL, cor          "
                "INTEGER NOT "
                "NULL, tamanho      VARCHAR(3) NOT NULL, quant        NUMERIC(15, 3) NOT NULL, flag "
                "varchar(1), "
                "PRIMARY KEY (cod_prod,cor,tamanho));",
                "runner:CREATE TABLE pedido_pend ( cod_prod     VARCHAR(14) NOT NULL, cor          INTEGER "
                "NOT NULL, "
                "tamanho      VARCHAR(3) NOT NULL, quant        NUMERIC(15, 3) NOT NULL, flag varchar(1), "
                "PRIMARY "
                "KEY (cod_prod,cor,tamanho));",
                "direct:update configuracoes set base_versao = 7" }),
        passo(7,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN base_dados varchar(1);", "fixup:edicao",
                "direct:update configuracoes set base_versao = 8" }),
        passo(8,
            { "runner:ALTER TABLE clientes   ADD COLUMN bloqueado varchar(1);",
                "runner:ALTER TABLE clientes    ADD COLUMN motivo varchar(100);",
                "runner:ALTER TABLE tamanho_prod  ADD COLUMN detalhe varchar(10);",
                "direct:update configuracoes set base_versao = 9" }),
        passo(9,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN imprime_obs_ped varchar(1);",
                "direct:update configuracoes set imprime_obs_ped = 'S'",
                "direct:update configuracoes set base_versao = 10" }),
        passo(10,
            { "runner:CREATE TABLE CODIGO_BARRA_PROD (  COD_PROD VARCHAR(14) NOT NULL,  AUTOINC INTEGER NOT "
              "NULL, "
              " COD_COR INTEGER NOT NULL,  CODIGO_COR VARCHAR(15) NOT NULL,  TAMANHO VARCHAR(3) NOT NULL,  "
              "COD_BARRA VARCHAR(20) NOT NULL,  UNIDADE VARCHAR(6),  FLAG VARCHAR(1),  FLAG2 VARCHAR(1),  "
              "ENVIA_FISCAL VARCHAR(1),  EAN VARCHAR(1),  PRIMARY KEY (COD_PROD,AUTOINC));",
                "direct:update configuracoes set base_versao = 11" }),
        passo(11,
            { "runner:CREATE TABLE PROMOCAO (  AUTOINC INTEGER NOT NULL,  COD_PROD VARCHAR(14) NOT NULL,  "
              "DATA "
              "DATE NOT NULL,   PRECO_ORIGINAL NUMERIC(15,3) NOT NULL,   PRECO_PROMOCAO NUMERIC(15,3) NOT "
              "NULL,  "
              " DATA_INICIAL DATE NOT NULL,  DATA_FINAL DATE NOT NULL,   INICIO_AUTO VARCHAR(1) NOT NULL,  "
              "FINAL_AUTO VARCHAR(1) NOT NULL,  STATUS INTEGER NOT NULL,   DELETADO VARCHAR(1),   PRIMARY "
              "KEY "
              "(AUTOINC));",
                "runner:ALTER TABLE configuracoes  ADD COLUMN TAMCDANTIGO INTEGER;",
                "direct:update configuracoes set TAMCDANTIGO = 0",
                "runner:ALTER TABLE configuracoes  ADD COLUMN LEITURA_ANTIGOS VARCHAR(1);",
                "direct:update configuracoes set LEITURA_ANTIGOS = 'S'",
                "runner:ALTER TABLE produtos  ADD COLUMN PROMOCAO varchar(1);",
                "runner:ALTER TABLE produtos  ADD COLUMN DESCONTO_AUTO NUMERIC(15,2);",
                "runner:ALTER TABLE produtos  ADD COLUMN LOCALIZACAO VARCHAR(25);",
                "direct:update configuracoes set base_versao = 12" }),
        passo(12,
            { "runner:CREATE TABLE TAMANHO_ANTIGOS (  COD_PROD VARCHAR(14) NOT NULL,  CODIGO INTEGER NOT "
              "NULL,  "
              "TAMANHO VARCHAR(5),  TAMANHO2 VARCHAR(5),  FLAG2 VARCHAR(1),   PRIMARY KEY "
              "(COD_PROD,CODIGO));",
                "runner:ALTER TABLE configuracoes  ADD COLUMN CARACTER_SUBST_LEIT_COD_BARRA varchar(100);",
                "runner:ALTER TABLE configuracoes  ADD COLUMN CARACTER_SUBST_LEIT_COD_B_TAM varchar(100);",
                "runner:ALTER TABLE configuracoes  ADD COLUMN NAO_DEIXA_VENDER_SEM_COR_TAM varchar(1);",
                "direct:update configuracoes set NAO_DEIXA_VENDER_SEM_COR_TAM = 'N'",
                "runner:ALTER TABLE clientes  ADD COLUMN DESCONTO_ITENS numeric(15,2);",
                "direct:update clientes set DESCONTO_ITENS = 0",
                "direct:update configuracoes set base_versao = 13" }),
        passo(13,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN OUTROS_ESTOQUES varchar(1);",
                "direct:update configuracoes set OUTROS_ESTOQUES = 'N'",
                "direct:update configuracoes set base_versao = 14" }),
        passo(14,
            { "runner:ALTER TABLE PROMOCAO  ADD COLUMN FLAG2 varchar(1);",
                "direct:update configuracoes set base_versao = 15" }),
        passo(15,
            { "runner:ALTER TABLE configuracoes  ADD COLUMN OBS_PED_VEND varchar(1000);",
                "direct:update configuracoes set base_versao = 16" }),
        passo(16,
            { "runner:ALTER TABLE produtos  ADD COLUMN vgrupo varchar(6);",
                "runner:CREATE TABLE grupo_prod ( codigo        varchar(6) NOT NULL, descricao     "
                "VARCHAR(50) NOT "
                "NULL, id_web_grupo  INTEGER, data_alt_reg  DATE, PRIMARY KEY (codigo));",
                "direct:update PRODUTOS set vgrupo=(case when grupo='3' then '03' else grupo end) where "
                "vgrupo is "
                "null",
                "direct:update configuracoes set base_versao = 17" }),
        // The upload's own bookkeeping: each saved order's resend key (the back office recognises
        // a header sent again by it), and the stock-reservation ids of uploads that may have died
        // before releasing them (the next upload deletes their rows first).
        passo(17,
            { "runner:ALTER TABLE pedidos  ADD COLUMN chave_envio varchar(40);",
                "runner:CREATE TABLE reservas_envio ( guid varchar(40) NOT NULL, PRIMARY KEY (guid));",
                "direct:update configuracoes set base_versao = 18" }),
        // Why a saved order still waits to be sent: the last refusal of the back office, kept on
        // the device until the order is sent.
        passo(18,
            { "runner:ALTER TABLE pedidos ADD COLUMN motivo_envio varchar(1000);",
                "direct:update configuracoes set base_versao = 19" }),
    };
    return passos;
}

} // namespace

// Takes the database from version de towards ate and returns the version reached. erro is written
// only when a step fails, and the result then stays below ate. With de 17 and ate 19, steps 1 to
// 16 are skipped, 17 and 18 run and the result is 19.
int AplicaPassos(Db& db, int de, int ate, QString* erro)
{
    int versao = de;
    for (const Passo& p : Passos()) {
        // A step runs only if it starts at the version reached so far, so one pass in list order
        // chains them. A version that no step starts from runs nothing and is returned unchanged.
        if (versao != p.de || versao >= ate)
            continue;
        QString ep;
        if (!p.executa(db, &ep)) {
            if (erro)
                *erro = ep;
            break; // stays at the last completed version; the next connect resumes
        }
        // Follows the base_versao that the step has just written, without reading it back. The two
        // agree only as long as each step stores its own de + 1.
        versao = p.de + 1;
    }
    return versao;
}

const QStringList& TabelasConhecidas()
{
    // Built from the scripts themselves, so that a table added by a later step is known here too.
    static const QStringList nomes = [] {
        QStringList l;
        // A scratch database in memory takes the scripts, so the file being examined is not
        // touched. This happens on the first call only; later calls return the stored list.
        Db mem;
        if (!mem.open(QStringLiteral(":memory:")) || !CriaBanco(mem))
            return l;
        // CriaBanco leaves a version 1 schema, so the steps start from 1 and add the tables of the
        // later versions.
        AplicaPassos(mem, 1, VersaoAtual);
        // In LIKE a bare underscore matches any character, so it is escaped to stand for itself.
        // The filter leaves out SQLite's own tables, such as sqlite_sequence, which comes with
        // AUTOINCREMENT. The names are lowered because Analisa compares them in lower case.
        Query q(mem,
            QStringLiteral("select lower(name) from sqlite_schema where type = 'table'"
                           " and name not like 'sqlite\\_%' escape '\\'"));
        while (q.next())
            l << q.value(0).toString();
        return l;
    }();
    return nomes;
}

namespace {

// The name indexes are virtual tables with tables of their own (order/BuscaNome.h).
bool TabelaDoIndiceDeNomes(const QString& nome)
{
    // The creation script and the steps do not make these tables, so TabelasConhecidas does not
    // list them and Analisa has to ask here as well before it calls a table foreign.
    return TabelaDeIndiceDeNomes(nome);
}

// Quotes a table name for use inside SQL and doubles the quotes in it: a"b becomes "a""b". SQLite
// cannot bind a table name as a parameter, so the name has to go into the text.
QString Aspas(const QString& nome)
{
    QString n = nome;
    n.replace(u'"', QLatin1String("\"\""));
    return u'"' + n + u'"';
}

} // namespace

// Classifies the file with queries that only read, so a refusal leaves it untouched. A version
// that is not NULL decides by itself. Without one, a table unknown to the app gives Estranho, and
// a known table with rows gives SemVersaoComDados; if neither applies, the situation keeps its
// starting value. The result is false only when a query fails, and then out is not written.
bool Analisa(Db& db, Analise* out, QString* erro)
{
    auto falha = [&](const QString& e) {
        if (erro)
            *erro = e;
        return false;
    };
    Analise a;
    QStringList tabelas;
    {
        // The rowid order also settles which table a refusal names: the first one in this list
        // that fits.
        Query q(db,
            QStringLiteral("select name from sqlite_schema where type = 'table'"
                           " and name not like 'sqlite\\_%' escape '\\' order by rowid"));
        while (q.next())
            tabelas << q.value(0).toString();
        // The loop ends on an error as well as after the last row. Without this check a list that
        // was only half read could hide a foreign table or look like an empty file.
        if (!q.error().isEmpty())
            return falha(q.error());
    }
    // A file without tables has nothing to lose, so the Analise goes back as it was constructed.
    if (tabelas.isEmpty()) {
        *out = a;
        return true;
    }

    const QStringList& nossas = TabelasConhecidas();
    bool temVersao = false;
    // SQLite ignores case in table names, so CONFIGURACOES is the same table.
    if (tabelas.contains(QStringLiteral("configuracoes"), Qt::CaseInsensitive)) {
        bool ok = false;
        QString e;
        // The column is looked up first, because a configuracoes table of another program may lack
        // base_versao. Selecting it straight away would then end in a query error instead of a
        // classification.
        const bool temColuna
            = db.scalar(QStringLiteral("select count(*) from pragma_table_info('configuracoes')"
                                       " where lower(name) = 'base_versao'"),
                    &ok, &e)
                  .toInt()
            > 0;
        if (!ok)
            return falha(e);
        if (temColuna) {
            // typeof tells how the value is really stored, since SQLite lets a column declared
            // INTEGER hold text or a fraction. A stored 2.5 gives 'real' and is refused below,
            // although toLongLong would turn it into a plausible version.
            Query q(db,
                QStringLiteral("select typeof(v), v from (select max(base_versao) as v from configuracoes)"));
            // An aggregate without GROUP BY yields one row even for an empty table, so a missing
            // row means that the query failed.
            if (!q.next())
                return falha(q.error());
            const QString tipo = q.value(0).toString();
            const QVariant v = q.value(1);
            // NULL means an empty table or rows without a version. temVersao then stays false and
            // the tables themselves are examined further down.
            if (tipo != QLatin1String("null")) {
                temVersao = true;
                a.versaoTexto = v.toString();
                const qlonglong n = v.toLongLong();
                // The scripts start at version 1 and count up in whole numbers, so 0, a negative
                // number or another storage type cannot have come from them.
                if (tipo != QLatin1String("integer") || n < 1) {
                    a.situacao = Situacao::VersaoInvalida;
                } else if (n > VersaoAtual) {
                    a.situacao = Situacao::MaisNovo;
                    // Capped before the cast, because a 64-bit value such as 5000000000 does not
                    // fit an int. versaoTexto keeps the full number for the message.
                    a.versao = n > 1000000 ? 1000000 : int(n);
                } else {
                    a.situacao = Situacao::Nosso;
                    a.versao = int(n);
                }
            }
        }
    }
    // Only a file without a version is searched for foreign tables; with a version, extra tables
    // do not matter. The comparison uses lower case, while a.tabela keeps the spelling found in
    // the file.
    if (!temVersao) {
        for (const QString& t : std::as_const(tabelas)) {
            if (!nossas.contains(t.toLower()) && !TabelaDoIndiceDeNomes(t.toLower())) {
                a.situacao = Situacao::Estranho;
                a.tabela = t;
                break;
            }
        }
    }
    // The tables left here are known ones or belong to the name indexes, and the latter are
    // skipped. A single row in a known table is enough to refuse, which keeps VerificaMigra from
    // dropping data. configuracoes counts too, so a settings row with a NULL version is refused.
    if (!temVersao && a.situacao != Situacao::Estranho) {
        for (const QString& t : std::as_const(tabelas)) {
            if (!nossas.contains(t.toLower()))
                continue;
            bool ok = false;
            QString e;
            // exists stops at the first row, so a large table does not have to be counted.
            const bool linhas
                = db.scalar(QStringLiteral("select exists (select 1 from %1)").arg(Aspas(t)), &ok, &e).toInt()
                != 0;
            if (!ok)
                return falha(e);
            if (linhas) {
                a.situacao = Situacao::SemVersaoComDados;
                a.tabela = t;
                break;
            }
        }
    }
    *out = a;
    return true;
}

// The two situations in which VerificaMigra may go on to write: no schema with data to lose, or a
// version the app can use. MensagemRecusa returns an empty text for the same two, so the lists
// must change together.
bool Aceita(const Analise& a)
{
    return a.situacao == Situacao::SemEsquema || a.situacao == Situacao::Nosso;
}

// Builds the text shown for a refused file, with the path in the platform's own separators. The
// texts say that nothing in the file was changed, so a caller must refuse before its first write.
QString MensagemRecusa(const Analise& a, const QString& caminho)
{
    const QString arq = QDir::toNativeSeparators(caminho);
    switch (a.situacao) {
    case Situacao::SemEsquema:
    case Situacao::Nosso:
        return {};
    case Situacao::MaisNovo:
        return QStringLiteral(
            "O banco de dados %1 foi feito por uma versão mais nova do aplicativo (versão %2 do "
            "banco; esta versão do aplicativo vai até a %3). Atualize o Talvora Vendas; nada "
            "foi alterado no arquivo.")
            .arg(arq, a.versaoTexto)
            .arg(VersaoAtual);
    case Situacao::VersaoInvalida:
        // One arg call with both values replaces the markers in a single pass, so a path that
        // happens to contain "%2" is left as it is.
        return QStringLiteral(
            "O banco de dados %1 tem uma versão inválida (\"%2\") no registro de configurações. "
            "Para não perder os dados, nada foi alterado no arquivo; procure o suporte.")
            .arg(arq, a.versaoTexto);
    // The table named is the first known one in which Analisa found a row.
    case Situacao::SemVersaoComDados:
        return QStringLiteral(
            "O banco de dados %1 tem dados (tabela %2), mas não tem o registro de versão do "
            "Talvora Vendas (a tabela ou a linha de configurações falta, ou a versão está "
            "vazia): pode ser de outro programa ou estar incompleto. Para não perder os dados, "
            "nada foi alterado no arquivo; procure o suporte.")
            .arg(arq, a.tabela);
    case Situacao::Estranho:
        return QStringLiteral(
            "O arquivo %1 não é um banco de dados do Talvora Vendas (tem a tabela \"%2\", que o "
            "aplicativo não usa). Nada foi alterado no arquivo.")
            .arg(arq, a.tabela);
    }
    // Each case above returns, so only a value outside them gets here.
    return {};
}

// Creates, refuses or upgrades. With criar the creation script runs before any check and drops the
// tables it names, so criar is only for a file without data. The result is false when the creation
// or a query of Analisa fails and when the file is refused. It is true even when a migration step
// failed: erro then holds the reason and versaoFinal the version reached.
bool VerificaMigra(Db& db, bool criar, QString* erro, int* versaoFinal)
{
    if (criar && !CriaBanco(db, erro))
        return false;

    Analise a;
    // After criar this reads back the version 1 just inserted, so a new file and an existing one
    // share the path below.
    if (!Analisa(db, &a, erro))
        return false;
    // The refusal returns before the first write to an existing file, as its message says.
    if (!Aceita(a)) {
        if (erro)
            *erro = MensagemRecusa(a, db.path());
        return false;
    }
    int versao = a.versao;
    if (a.situacao == Situacao::SemEsquema) {
        // Nothing of ours with data: the creation script may drop what is there.
        if (!CriaBanco(db, erro))
            return false;
        // The version that the creation script has just inserted; a.versao was read before that
        // and no longer applies.
        versao = 1;
    }

    const int inicial = versao;
    // A failed step does not end the connect: the database stays at the last version completed,
    // and only erro and the version tell the caller.
    versao = AplicaPassos(db, versao, VersaoAtual, erro);
    // SQLite rolls back an open transaction when the connection closes, which could take the
    // raised version with it. One that is still open after progress is therefore committed.
    if (versao != inicial && db.inTransaction())
        db.exec(QStringLiteral("COMMIT"));
    // Written only on this path; after a false result the caller's variable keeps its old value.
    if (versaoFinal)
        *versaoFinal = versao;
    return true;
}

} // namespace vendas::uCriaSQLite
