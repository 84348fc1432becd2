#pragma once
// Opens the local database file the way the app does at start: creates it encrypted when it
// is missing, encrypts an older plaintext file in place, applies the connection settings and
// brings the schema up to date.

#include <QString>

namespace vendas {

class Db;

namespace LocalStore {

// Name of the database file in the working directory.
QString NomeArquivo();

enum class Cifra { Ausente, Cifrado, Texto, Ilegivel };

// Looks at the first bytes of the file: a plain SQLite header means an unencrypted file.
Cifra EstadoCifra(const QString& caminho);

struct ResultadoConexao {
    bool criado = false; // the file did not exist and was created
    bool cifradoAgora = false; // a plaintext file was encrypted in place
    int versao = 0; // schema version after the migrations
    QString avisoMigracao; // error of a data statement that stopped a migration step
};

// Opens the file with the key, without creating or migrating anything. Fails with a clear
// message when the key does not match or the file is not a database.
bool AbreCifrado(
    Db& db, const QString& caminho, const QString& fraseSenha, QString* erro, bool somenteLeitura = false);

// Full connect: create or encrypt, pragmas, check and migrate.
bool Conecta(Db& db, const QString& caminho, const QString& fraseSenha, QString* erro,
    ResultadoConexao* resultado = nullptr);

// The message for a file that cannot be opened with the configured key.
QString MensagemChaveInvalida();

} // namespace LocalStore
} // namespace vendas
