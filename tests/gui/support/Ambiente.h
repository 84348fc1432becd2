#pragma once
// A main screen on a real encrypted vendas.db in a temporary folder, with scripted messages and
// a recording URL opener, for the screen tests.

#include "app/uDMConta.h"
#include "app/ui/uClientPrincipal.h"
#include "ui/uMensagens.h"
#include "ui/uOpenViewUrl.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <memory>

namespace vendas::teste {

inline const QString kFraseTeste = QStringLiteral("DemoTalvora#14");
inline const QString kSegredoTeste = QStringLiteral("segredo-gui");

class Ambiente {
public:
    Ambiente();
    ~Ambiente();

    // Opens (creating) the database, so that rows can be prepared before the screen starts.
    Db& Banco();
    // Runs SQL on the database; fails the test on error.
    void Sql(const QString& sql);
    QVariant Valor(const QString& sql);

    // Common fixtures.
    void Provisiona(int empresa = 1, int tipoUsuario = 0, const QString& cpfRepresentante = QString());
    void LoginOnlineAnterior(const QString& usuario, const QString& senha, int usuarioId = 7,
        const QString& vendedor = QStringLiteral("ANA VENDAS"));
    void Catalogo(); // one product
    void PedidoEmEdicao(bool reaberto = false); // a conta row (pedido_id set when reopened)

    // Creates the main screen and runs its start-up steps; fails the test when they fail.
    TFormPrincipal& Inicia(bool mostra = true);
    TFormPrincipal& F() { return *form; }

    template <typename T = QWidget> T* Filho(const char* nome)
    {
        return form->findChild<T*>(QString::fromLatin1(nome));
    }
    // Clicks a button by name (it must be visible); the tap guard is armed first when asked.
    void Clica(const char* nome, bool armaGuarda = true);
    int Pagina() const;

    QTemporaryDir dir;
    TDMConta dm;
    MensagensRoteiro msgs;
    AbridorUrlTeste urls;
    std::unique_ptr<TFormPrincipal> form;
};

// A secondary screen that closes on demand, for the close-callback rows.
QDialog* TelaQueFecha(QWidget* pai, int resultado, std::function<void()> antesDeFechar = {});

} // namespace vendas::teste
