#pragma once
// The settings record: the single row of the local table `configuracoes`. Reads the row into
// memory and writes the groups of columns that the settings page, the photo switch, the login
// and the logout own. Every update is written without a WHERE clause: the table holds one row.

#include <QChar>
#include <QString>
#include <QVariant>
#include <optional>

namespace vendas {

class Db;

struct RegistroConfiguracoes {
    bool existe = false; // the table holds a row

    // Print server
    QString ip, porta, usuario, senha;

    // Login
    QVariant usuario_login_ativo; // null or -1: nobody stays logged in
    QVariant vendedor_id;
    QString vendedor_nome;
    QString cpf_representante;

    // Provisioning
    QVariant empresa, filial;
    QString nome, descricao;
    int tipo_usuario = 0; // 0 = "Usuário", 1 = "Representante"
    bool exibe_foto_produto = true;
    QVariant base_dados;

    // Columns of later schema versions: absent when the file missed a migration, so that the
    // caller keeps the value it already had.
    std::optional<QString> empenho_ped;
    std::optional<QString> tam_antigos;
    std::optional<QString> cor_antigos;

    QString data_alt_reg, data_alt_reg_old;
};

namespace Configuracoes {

// Reads the first row. A table without rows is not an error: `existe` stays false.
bool Le(Db& db, RegistroConfiguracoes* out, QString* erro);

// Edition of the back office: 'S' or 'F' as stored, anything else (null, '', 'X') is 'N'.
QChar Edicao(const QVariant& base_dados);

// The logged-in user kept across restarts: null and -1 both mean nobody (-1).
int UsuarioAtivo(const QVariant& usuario_login_ativo);

// Print-server group of the settings page. The user is stored upper-cased.
struct Impressao {
    QString ip, porta, usuario, senha;
};
bool SalvaImpressao(Db& db, const Impressao& v, QString* erro);

// Provisioning group of the settings page, with the photo setting. Empty company or branch
// texts are stored as null.
struct Provisionamento {
    bool exibeFoto = true;
    QString empresa, filial, nome, descricao;
    int tipoUsuario = 0;
};
bool SalvaProvisionamento(Db& db, const Provisionamento& v, QString* erro);

// The product-photo switch.
bool SalvaExibeFoto(Db& db, bool exibe, QString* erro);

} // namespace Configuracoes
} // namespace vendas
