#pragma once
// Opens the local database file the way the app does at start: creates it encrypted when it
// is missing, encrypts an older plaintext file in place, applies the connection settings and
// brings the schema up to date.

#include <QString>
#include <memory>

class QLockFile;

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

// Full connect: create or encrypt, pragmas, check and migrate. Refuses, writing nothing, a
// read-only file or folder, a file that the key does not open, and a file that is not ours or
// whose version the app cannot use (uCriaSQLite::Analisa); the message names the file.
bool Conecta(Db& db, const QString& caminho, const QString& fraseSenha, QString* erro,
    ResultadoConexao* resultado = nullptr);

// The message for a file that cannot be opened with the configured key.
QString MensagemChaveInvalida(const QString& caminho);
// The messages for a database file, or its folder, that cannot be written.
QString MensagemArquivoSomenteLeitura(const QString& caminho);
QString MensagemPastaSomenteLeitura(const QString& pasta);

// Marks a database file as in use by this process while the object lives, with a lock file next
// to it ("<file>.lock"): a second copy of the app, or the support tool, on the same file then
// says so at once instead of failing later with the engine's lock error. The lock belongs to a
// process: one left by a process that has ended (a crash, a power cut) is taken over.
class TravaUso {
public:
    explicit TravaUso(const QString& caminhoBanco);
    ~TravaUso();
    TravaUso(const TravaUso&) = delete;
    TravaUso& operator=(const TravaUso&) = delete;

    enum class Resultado {
        Obtida,
        EmUso, // another running process holds it
        PastaSomenteLeitura, // the lock file cannot be made in the folder
        PastaAusente, // the folder does not exist: opening the file will say so
        Falhou,
    };
    Resultado obtem();
    void libera();
    const QString& caminho() const { return caminho_; } // the database file, absolute
    QString pasta() const;

private:
    QString caminho_;
    std::unique_ptr<QLockFile> trava_;
};

// The app's message for a database file that another running copy of the app holds.
QString MensagemEmUso(const QString& caminho);

} // namespace LocalStore
} // namespace vendas
