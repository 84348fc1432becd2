#pragma once
// A company of its own for each synchronisation test: a private copy of one demo back office,
// registered in the stack's directory under a fresh company number (so that the stack's
// middleware opens it), and a device database provisioned for that company, with the app's data
// module and the demo settings. The test changes the copy directly (embedded, beside the
// middleware) and runs the app's synchronisation through the real middleware.

#include "../common/QtPrinters.h"
#include "PilhaTeste.h"
#include "app/uDMConta.h"
#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace vendas::teste {

// The stack's app settings, with the directory values enciphered when the stack wrote them in
// the clear (a copy made once per run).
QString ConfigApp();

// Runs SQL on the stack's directory as its administrator (through the MariaDB socket).
bool SqlDiretorio(const QString& sql, QString* erro = nullptr);

class EmpresaTeste {
public:
    // `base`: n, n2020, s or f. `email`: the company's address for the new-order notice (empty:
    // none).
    explicit EmpresaTeste(
        const QString& base, const QString& email = QStringLiteral("pedidos@empresa-teste.example"));
    ~EmpresaTeste();
    EmpresaTeste(const EmpresaTeste&) = delete;
    EmpresaTeste& operator=(const EmpresaTeste&) = delete;

    bool ok() const { return erro_.isEmpty() && copia_.ok(); }
    QString erro() const { return erro_.isEmpty() ? copia_.erro() : erro_; }
    int empresa() const { return empresa_; }
    QChar edicao() const { return edicao_; }
    CopiaBase& base() { return copia_; }

    // Runs a statement on the copy; fails the test on error.
    void Executa(const QString& sql);
    // Makes the copy's procedure `nome` raise "falha de teste em <nome>" whenever it is called
    // (ALTER PROCEDURE with its own parameters, read from the system tables), and puts its own
    // body back. False with the database's text on failure.
    bool QuebraProcedimento(const QString& nome, QString* erro);
    bool RestauraProcedimento(const QString& nome, QString* erro);
    // The rows of a query on the copy as text lines, one per row, values joined by "|".
    QStringList Linhas(const QString& sql);

private:
    // "NOME (in…) RETURNS (out…)" as the system tables describe the procedure.
    bool Assinatura(const QString& nome, QString* assinatura, QString* erro);

    CopiaBase copia_;
    int empresa_ = 0;
    QChar edicao_;
    QString erro_;
    QHash<QString, QString> corpos_; // bodies of the procedures made to fail
};

class DispositivoTeste {
public:
    // A new device of `empresa` (back-office user, or representative with `representante`).
    explicit DispositivoTeste(const EmpresaTeste& empresa);
    ~DispositivoTeste();

    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }

    // One synchronisation run, as the progress screen runs it; the log is kept in `log`.
    ResultadoAtualizacao Sincroniza();
    QString log;

    // Local queries: rows as text lines ("|" between values), one value.
    QStringList Linhas(const QString& sql);
    QString Um(const QString& sql);
    void Sql(const QString& sql);

    TDMConta dm;
    QString caminho;

private:
    QTemporaryDir pasta_;
    QString erro_;
};

// ---- Orders saved on a device and checked in the back office

// A line of an order: product, size, colour number and quantity.
struct LinhaGrade {
    QString prod, tam;
    qint64 cor = 0;
    double quant = 0;
};

// Saves an order as the order screens do: the working order, then the save that empties it.
// Returns the local order id.
int SalvaPedido(
    DispositivoTeste& d, qint64 clienteId, const QString& imei, const QVector<LinhaGrade>& linhas);
// `n` product, size and colour rows of the copy (away from the demo's reservation product), their
// stock made ample so that no reservation of one unit is refused.
QVector<LinhaGrade> GradeFolgada(EmpresaTeste& e, int n);
// The local id of the first customer the device holds as registered in the back office.
QString ClienteSincronizado(DispositivoTeste& d);
// Checks that the device holds `pedidos` orders, every one sent (numbered, no line left to send)
// and held once by the back office (by device `imei` and by its resend key) with the device's
// lines and quantities, and that no reservation is left: the back office has `reservasAntes`
// reservation rows again and the device no reservation id to clean up.
void ConferePedidosEnviados(
    DispositivoTeste& d, EmpresaTeste& e, const QString& imei, int pedidos, const QString& reservasAntes);

// Messages the stack's mail server received since `desde` (how many there were before), as the
// server read them (from, to, subject, body, attachments…); waits up to `esperaMs` for `quantas`.
int MensagensRecebidas();
QList<QJsonObject> MensagensDesde(int desde, int quantas, int esperaMs = 10000);

} // namespace vendas::teste
