#pragma once
// One device of a sales force, driven as its user drives it but from a terminal: its own device
// file and identifier, each step a real `vendas-db` process (provisiona, sincroniza, pedido)
// through the company's server. Used by the fleet benchmark and by the stack test of several
// middleware instances.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>

namespace vendas::frota {

// The outcome of one program run.
struct Execucao {
    int codigo = -1; // exit code; -1 when the program did not end by itself
    QString saida, erros;
    qint64 ms = 0;
};

// Runs `programa` with `args`; `entrada` goes to its standard input. A run past `limiteMs` is
// killed (code -1).
Execucao Roda(
    const QString& programa, const QStringList& args, const QByteArray& entrada = {}, int limiteMs = 900000);

class Aparelho {
public:
    // `ferramenta`: the vendas-db program; `settings`: the device's deployment settings;
    // `identificador`: the device identifier its orders carry (each device of a fleet has its own,
    // as phones do).
    Aparelho(QString ferramenta, QString settings, QString banco, QString identificador);

    const QString& banco() const { return banco_; }
    const QString& identificador() const { return identificador_; }

    // The company set up and the user logged in online (vendas-db provisiona).
    bool Provisiona(const QString& cnpj, const QString& usuario, const QString& senha);
    // One synchronisation as the user makes it: when a run fails (its message kept among the
    // errors), the next one follows, up to `vezes` runs. True when one succeeded; *ms is the time
    // of all runs, *execucoes how many there were.
    bool Sincroniza(int vezes, qint64* ms = nullptr, int* execucoes = nullptr);
    // One order saved on the device (vendas-db pedido): items PRODUTO:COR:TAMANHO:QUANT.
    bool Pedido(const QString& documentoCliente, const QString& observacao, const QStringList& itens);
    // A read-only query on the device file (vendas-db sql): rows with tab-separated values,
    // without the header line.
    QStringList Consulta(const QString& sql);

    // Every failure seen, "etapa: mensagem", in order.
    QStringList erros() const;

private:
    Execucao Ferramenta(const QStringList& args, const QByteArray& entrada = {});
    void Anota(const QString& etapa, const Execucao& e);

    QString ferramenta_, settings_, banco_, identificador_;
    mutable std::mutex trava_;
    QStringList erros_;
};

} // namespace vendas::frota
