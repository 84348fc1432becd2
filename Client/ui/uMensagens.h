#pragma once
// The one message service of the app. Every user message and every question goes through it:
// the app shows dialogs, the tests answer from a script, and a start with --smoke writes to the
// error output. No screen opens a message box of its own.

#include <QList>
#include <QString>
#include <QStringList>

namespace vendas {

enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Ok, Cancelar, Sim, Nao };

class MensagemServico {
public:
    virtual ~MensagemServico() = default;

    // A blocking message with an OK button.
    virtual void Mensagem(const QString& texto) = 0;
    // A question with the given buttons; returns the button chosen.
    virtual Resposta Pergunta(const QString& texto, Botoes botoes) = 0;

    bool OkCancelar(const QString& texto) { return Pergunta(texto, Botoes::OkCancelar) == Resposta::Ok; }
    bool SimNao(const QString& texto) { return Pergunta(texto, Botoes::SimNao) == Resposta::Sim; }
    Resposta SimNaoCancelar(const QString& texto) { return Pergunta(texto, Botoes::SimNaoCancelar); }
};

// The service in use. Until another is set it is the dialog service.
MensagemServico& Mensagens();
// Sets the service in use (not owned); nullptr puts the dialog service back.
void DefineMensagens(MensagemServico* servico);

// Touch-friendly dialogs over the active window.
class MensagensDialogo : public MensagemServico {
public:
    void Mensagem(const QString& texto) override;
    Resposta Pergunta(const QString& texto, Botoes botoes) override;
};

// Writes every message to the error output and answers every question with Cancel / No. Used
// where nobody can answer (a start with --smoke).
class MensagensConsole : public MensagemServico {
public:
    void Mensagem(const QString& texto) override;
    Resposta Pergunta(const QString& texto, Botoes botoes) override;
};

// Scripted answers for tests: answers are queued beforehand and every message and question is
// recorded. A question asked with no answer queued gets the cautious answer (Cancel / No) and
// is counted in semResposta, so a test can tell that an unexpected question came up.
// While it exists it is the service in use.
class MensagensRoteiro : public MensagemServico {
public:
    struct Registro {
        QString texto;
        Botoes botoes = Botoes::Ok;
        Resposta resposta = Resposta::Ok;
    };

    MensagensRoteiro();
    ~MensagensRoteiro() override;
    MensagensRoteiro(const MensagensRoteiro&) = delete;
    MensagensRoteiro& operator=(const MensagensRoteiro&) = delete;

    void Responde(Resposta r) { respostas_ << r; }
    QStringList Textos() const;
    QString Ultimo() const { return registros.isEmpty() ? QString() : registros.last().texto; }
    void Limpa()
    {
        registros.clear();
        respostas_.clear();
        semResposta = 0;
    }
    int Pendentes() const { return int(respostas_.size()); }

    void Mensagem(const QString& texto) override;
    Resposta Pergunta(const QString& texto, Botoes botoes) override;

    QList<Registro> registros;
    int semResposta = 0;

private:
    QList<Resposta> respostas_;
    MensagemServico* anterior_ = nullptr;
};

} // namespace vendas
