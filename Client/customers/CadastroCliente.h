#pragma once
// Data work of the customer registration (TIncluiCliente): the form's values, loading a customer
// to edit, the required fields, the already-registered check of a typed document and the save
// that marks the row for the next synchronisation (status 'I' for a new customer, 'U' for a
// changed one). The screen only moves values between its boxes and these functions.

#include <QString>
#include <QVariant>

namespace vendas {

class Db;
class TDMConta;

// The boxes of the form as typed.
struct FormCliente {
    bool pessoaJuridica = false; // "Pessoa Jurídica" selected
    QString documento, nome, fantasia, ieRg, endereco, numero, complemento, bairro, cep, cidade, uf, email,
        dataNasc, telefone, celular;
    bool simplesNacional = false;
    bool mei = false;
    bool malaDireta = true;
};

// Customer `clienteId` as the form shows it (date "dd/mm/yyyy"; company when the document is a
// punctuated CNPJ, 18 characters). False with a message when the row cannot be read.
bool CarregaCliente(Db& db, int clienteId, FormCliente* out, QString* erro);

// Required boxes, tested in this order; an empty box (nothing but spaces) stops the save.
enum class CampoCliente { Nenhum, Nome, Documento, Endereco, Numero, Cidade, UF, Celular };
struct CampoFaltando {
    CampoCliente campo = CampoCliente::Nenhum;
    QString mensagem;
};
CampoFaltando CampoObrigatorioFaltando(const FormCliente& f);

// Values as stored.
QString AspasSimplesEmDuplas(const QString& texto); // every ' becomes "
int NumeroEndereco(const QString& texto); // digits of "0" + text: "S/N" gives 0
QString CepGravado(const QString& texto); // 8 digits as 99999-999, any other count bare
// "dd/mm/yyyy" as a date: an empty box gives a null date (valid = true); anything else that is not
// a real date gives valid = false.
QVariant DataDoForm(const QString& texto, bool* valida);

struct ResultadoGravacao {
    bool ok = false;
    QString mensagem; // when not ok
    int idCliente = -1; // the new customer's local id after an insert; -1 after an update
    QString cpf; // document box as typed
    QString nome; // name as stored
};
inline constexpr const char* kMsgDataInvalida = "Data inválida: use dd/mm/aaaa.";

// Saves the form: a new customer (status 'I') when `codigoCliente` is -1, else changes that
// customer (status 'U'). Who registered it, the representative and the dates come from the
// session and the clock.
ResultadoGravacao GravaCliente(TDMConta& dm, const FormCliente& f, int codigoCliente);

// A registered customer with the typed document.
struct ClienteRegistrado {
    bool registrado = false; // the document is another customer's (not the one being edited)
    int clienteId = -1;
    QVariant codigo; // back-office code; null when not yet uploaded
    QString nome;
    QString cnpjCpf;
    bool bloqueado = false;
    QString motivo;
};
// Looks the document up among the device's customers by its digits (a mask typed or not makes no
// difference, as in the back office); a customer whose document has the same digits is reported,
// unless they are those of `documentoEditado` (the edited customer's own).
bool ProcuraDocumento(TDMConta& dm, const QString& documento, const QString& documentoEditado,
    ClienteRegistrado* out, QString* erro);

// "CLIENTE JÁ CADASTRADO!!" + line break + "No código " + the code with 8 digits + ".".
QString MensagemJaCadastrado(const QVariant& codigo);
// From an order: the question whether to take the registered customer.
QString PerguntaJaCadastrado();
// A blocked registered customer: "CLIENTE JÁ CADASTRADO!!", its name, "CLIENTE BLOQUADO!" and,
// when there is one, "MOTIVO: " and the reason, one per line.
QString MensagemJaCadastradoBloqueado(const QString& nome, const QString& motivo);

inline constexpr const char* kPerguntaDocumentoInvalidoCadastro = "CPF ou CNPJ inválido, digitar novamente?";
inline constexpr const char* kPerguntaSefaz = "Deseja pesquisar dados no Sefaz?";
inline constexpr const char* kPerguntaCancelarCadastro = "Deseja cancelar o cadastro?";

} // namespace vendas
