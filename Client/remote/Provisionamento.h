#pragma once
// Provisioning of a device: from the company's CNPJ, the access type and, for a representative,
// the representative's document, the central directory gives the company and branch; the user of
// the login page is checked on that company's back office; the settings record then keeps the
// company, branch, type and bound representative. Used by the provisioning screen (TConfiguracao)
// and by the support tool (vendas-db provisiona), so both follow the same checks and messages.

#include <QString>

namespace vendas {

class TDMConta;

namespace Provisionamento {

struct Dados {
    QString cnpj; // the company's CNPJ as typed (written back formatted by Confere)
    int tipo = 0; // 0 "Usuário", 1 "Representante"
    QString cpf; // the representative's CPF or CNPJ as typed
    QString usuario; // the login page's user field
    QString senha; // the login page's password field, as typed
};

enum class Campo { Nenhum, Cnpj, Cpf };

struct Resultado {
    bool ok = false;
    QString mensagem; // shown to the user when not ok
    Campo foco = Campo::Nenhum; // the field that gets the focus with the message
    // What was stored (when ok).
    qint64 empresa = 0, filial = 0;
    bool comNome = false; // nome and descricao were stored (the branch has one address row)
    QString nome, descricao;
};

// The checks of the typed values (no network): the company's CNPJ, the type, the
// representative's document. Writes the CNPJ back in its punctuated form.
Resultado Confere(Dados* dados);

// The directory reads, the check on the company's back office and the write of the settings
// record. Blocks on the network: call it from a worker. Expects Confere to have passed.
Resultado Executa(TDMConta& dm, const Dados& dados);

} // namespace Provisionamento
} // namespace vendas
