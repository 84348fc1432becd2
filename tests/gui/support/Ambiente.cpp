/*
 * Builds the world a screen test runs in. The constructor fills the settings of `dm`; `Banco`
 * opens the database on first use, and the fixture methods write rows through it. `Inicia` then
 * starts the main form on the same `dm`, and `Clica` and `Pagina` work on that form. Rows that
 * start-up must see have to be written before `Inicia`.
 */
#include "support/Ambiente.h"

#include "common/uCriptografia.h"
#include "store/LoginLocal.h"
#include "ui/uComponentes.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QTimer>

namespace vendas::teste {

Ambiente::Ambiente()
{
    dm.cfg.fraseSenhaBanco = kFraseTeste;
    dm.cfg.segredoTecnico = kSegredoTeste;
    dm.cfg.urlPrivacidade = QStringLiteral("http://127.0.0.1:8089/");
}

Ambiente::~Ambiente()
{
    // The form was built on `dm`, so it is closed and released here, while `dm` and the temporary
    // folder still exist.
    if (form)
        form->close();
    form.reset();
}

Db& Ambiente::Banco()
{
    // A failed open only warns and the closed database is returned, so the next call tries again.
    if (!dm.db.isOpen()) {
        QString erro;
        const bool ok = dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")));
        if (!ok)
            qWarning("Conecta: %s", qPrintable(erro));
    }
    return dm.db;
}

void Ambiente::Sql(const QString& sql)
{
    QString erro;
    // QFAIL marks the test as failed but returns from this function only; the caller carries on.
    if (!Banco().exec(sql, &erro))
        QFAIL(qPrintable(QStringLiteral("SQL falhou: %1 -- %2").arg(sql, erro)));
}

QVariant Ambiente::Valor(const QString& sql)
{
    return Banco().scalar(sql);
}

void Ambiente::Provisiona(int empresa, int tipoUsuario, const QString& cpfRepresentante)
{
    // An update without a where clause: it changes the settings row already there and would
    // succeed without effect on an empty table.
    Query q(Banco(),
        QStringLiteral("update configuracoes set empresa = :e, filial = 1, tipo_usuario = :t,"
                       " cpf_representante = :c"));
    q.bind(QStringLiteral(":e"), empresa)
        .bind(QStringLiteral(":t"), tipoUsuario)
        .bind(QStringLiteral(":c"), cpfRepresentante);
    QVERIFY2(q.exec(), qPrintable(q.error()));
}

void Ambiente::LoginOnlineAnterior(
    const QString& usuario, const QString& senha, int usuarioId, const QString& vendedor)
{
    LoginLocal::LoginOnline v;
    v.usuarioId = usuarioId;
    v.vendedorId = 3;
    v.vendedorNome = vendedor;
    v.usuarioDigitado = usuario;
    v.senhaDigitada = senha;
    QString erro;
    QVERIFY2(LoginLocal::GravaLoginOnline(Banco(), v, &erro), qPrintable(erro));
    // The online login stays remembered; these fixtures start logged out.
    Sql(QStringLiteral("update configuracoes set usuario_login_ativo = -1"));
}

void Ambiente::Catalogo()
{
    Sql(QStringLiteral("insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda)"
                       " values ('123', 'CAMISETA', 'UN', 10, 25.5)"));
}

void Ambiente::PedidoEmEdicao(bool reaberto)
{
    Sql(QStringLiteral(
        "insert into clientes (cliente_id, nome, cidade, uf, func_cadastro, mala_direta, cnpj_cpf)"
        " values (5, 'MARIA LTDA', 'MARINGA', 'PR', 1, 'N', '12.345.678/0001-95')"));
    // The argument goes in unquoted, so it becomes the number 41 or the SQL word null.
    Sql(QStringLiteral("insert into conta (cod_cli, pedido_id) values (5, %1)")
            .arg(reaberto ? QStringLiteral("41") : QStringLiteral("null")));
}

TFormPrincipal& Ambiente::Inicia(bool mostra)
{
    Banco();
    form = std::make_unique<TFormPrincipal>(dm);
    QString erro;
    // qFatal ends the process, so callers never receive a half-started form.
    if (!form->FormCreate(&erro))
        qFatal("FormCreate: %s", qPrintable(erro));
    if (mostra) {
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("janela não exposta");
    }
    return *form;
}

void Ambiente::Clica(const char* nome, bool armaGuarda)
{
    auto* b = Filho<QAbstractButton>(nome);
    QVERIFY2(b, nome);
    // isVisible is false while the window or the button's page is hidden, so call `Inicia` with
    // `mostra` true and open the right page first.
    QVERIFY2(b->isVisible(), nome);
    if (armaGuarda)
        form->Guarda->Arma();
    QTest::mouseClick(b, Qt::LeftButton);
}

int Ambiente::Pagina() const
{
    return form->TabControl1->currentIndex();
}

QDialog* TelaQueFecha(QWidget* pai, int resultado, std::function<void()> antesDeFechar)
{
    auto* d = new QDialog(pai);
    d->setObjectName(QStringLiteral("TelaTeste"));
    QObject::connect(d, &QDialog::finished, d, [] {});
    // The 50 ms count from creation, not from showing. With `d` as context, the timer is dropped
    // if the dialog is deleted first.
    QTimer::singleShot(50, d, [d, resultado, antesDeFechar] {
        if (antesDeFechar)
            antesDeFechar();
        d->done(resultado);
    });
    return d;
}

} // namespace vendas::teste
