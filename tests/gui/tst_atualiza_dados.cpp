// The progress screen TFormAtualizaDados on a device that cannot reach the back office: the run
// works on its worker, the first stage fails, the error panel and then the dialog show the
// stage's heading and message, and the screen closes when the dialog is dismissed. The runs that
// reach the back office are tested with the stack (tests/stack); what the screen shows after a
// run that sent orders is tested here with a run that numbers the orders on the device itself.

#include "support/Ambiente.h"
#include "support/VerificaLayout.h"
#include "ui/uEstilo.h"
#include "sync/ui/uAtualizaDados.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

class TesteAtualizaDados : public QObject {
    Q_OBJECT
private slots:
    // The app's style and scrolling rules, as main() installs them.
    void initTestCase() { Estilo::Aplica(*qApp); }

    void falhaNaPrimeiraEtapaMostraPainelEDialogo();
    void teclaVoltarNaoFecha();
    void pedidosEnviadosFicamNaTelaAteFechar_data();
    void pedidosEnviadosFicamNaTelaAteFechar();
    void semPedidosEnviadosFechaSozinha();
};

namespace {

// Two orders of customer 45 waiting to be sent.
void DoisPedidosAEnviar(Ambiente& a)
{
    a.Banco();
    a.Provisiona();
    a.Sql(QStringLiteral(
        "insert into clientes (cliente_id, codigo, nome, cidade, uf, func_cadastro, mala_direta, status)"
        " values (3, 45, 'MARIA MODAS LTDA', 'X', 'PR', 1, 'N', 'S');"
        "insert into pedidos (pedido_id, data, valor, cod_cli, status, tipo) values"
        " (11, '2024-03-15', 10, 45, 'U', 'P'), (12, '2024-03-15', 20, 45, 'U', 'V')"));
}

// A run that sends the waiting orders as the upload does (each gets its number) and ends with
// `erro` (empty: success).
std::function<ResultadoAtualizacao(TDMConta&, ProgressoSync&)> RunQueEnvia(const QString& erro)
{
    return [erro](TDMConta& dm, ProgressoSync& p) {
        const QVector<int> ids = IdsSemNumero(dm.db);
        int numero = 500;
        for (const int id : ids)
            dm.db.exec(QStringLiteral("update pedidos set numero = %1, status = 'S' where pedido_id = %2")
                           .arg(++numero)
                           .arg(id));
        p.Registra(QStringLiteral("pedidos: 2 registros incluídos."));
        ResultadoAtualizacao r;
        r.enviados = PedidosEnviados(dm.db, ids);
        r.erro = erro;
        r.sucesso = erro.isEmpty();
        if (!erro.isEmpty())
            p.MostraErro(erro);
        return r;
    };
}

} // namespace

void TesteAtualizaDados::falhaNaPrimeiraEtapaMostraPainelEDialogo()
{
    Ambiente a;
    a.Banco();
    a.Provisiona();
    a.dm.estado.AtendenteNome = QStringLiteral("ANA VENDAS");
    bool sincronizou = false;
    QPointer<TFormAtualizaDados> tela = new TFormAtualizaDados(a.dm, [&sincronizou] { sincronizou = true; });
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->show();
    QVERIFY(tela->threading());
    QCOMPARE(tela->LabelAtendente->text(), QStringLiteral("ANA VENDAS"));
    QVERIFY(!tela->BtnVoltar->isEnabled() || !tela->LayoutErro->isHidden());

    // The dialog comes once the run has published its error; then the screen closes.
    QTRY_COMPARE_WITH_TIMEOUT(a.msgs.registros.size(), 1, 15000);
    const QString erro = a.msgs.Ultimo();
    QVERIFY2(erro.startsWith(QStringLiteral("Atualizando configurações \r\n\r\n")), qPrintable(erro));
    QVERIFY(erro.size() > QStringLiteral("Atualizando configurações \r\n\r\n").size());
    QTRY_VERIFY_WITH_TIMEOUT(tela.isNull(), 5000);
    QVERIFY(!sincronizou);
    // Nothing was completed: the last-run date did not move.
    QVERIFY(a.Valor(QStringLiteral("select data_alt_reg from configuracoes")).isNull());
}

void TesteAtualizaDados::teclaVoltarNaoFecha()
{
    Ambiente a;
    a.Banco();
    a.Provisiona();
    TFormAtualizaDados tela(a.dm);
    tela.show();
    // The error panel shows (with the back button enabled) before the result is published.
    QTRY_VERIFY_WITH_TIMEOUT(!tela.LayoutErro->isHidden(), 15000);
    QVERIFY(tela.BtnVoltar->isEnabled());
    QVERIFY(tela.Label2->text().startsWith(QStringLiteral("Atualizando configurações")));
    // Stop the result timer so that the dialog does not close the screen under the test.
    tela.Timer_erro->stop();
    QKeyEvent voltar(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(&tela, &voltar);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&tela, &esc);
    QVERIFY(tela.isVisible());
    QTest::mouseClick(tela.BtnVoltar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!tela.isVisible(), 5000);
}

void TesteAtualizaDados::pedidosEnviadosFicamNaTelaAteFechar_data()
{
    QTest::addColumn<QString>("erro");
    QTest::newRow("run succeeded -> the orders stay until closed") << QString();
    QTest::newRow("a later stage failed -> the message, then the orders stay")
        << QStringLiteral("Atualizando produtos \r\n\r\nTente novamente, conexão Indisponível.");
}

void TesteAtualizaDados::pedidosEnviadosFicamNaTelaAteFechar()
{
    QFETCH(QString, erro);
    Ambiente a;
    DoisPedidosAEnviar(a);
    QPointer<TFormAtualizaDados> tela = new TFormAtualizaDados(a.dm);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->Execucao = RunQueEnvia(erro);
    tela->resize(360, 640);
    tela->show();
    QTRY_VERIFY_WITH_TIMEOUT(
        tela->BtnVoltar->isEnabled() && tela->xErro().isEmpty() && !tela->Timer_erro->isActive(), 10000);
    // Well after the result: the screen is still there, with each order, its number and customer.
    QTest::qWait(2500);
    QVERIFY(tela);
    QVERIFY(tela->isVisible());
    QCOMPARE(a.msgs.Textos(), erro.isEmpty() ? QStringList() : QStringList { erro });
    QVERIFY(tela->LayoutEnviados->isVisible());
    QCOMPARE(tela->LabelEnviados->text(), QStringLiteral("2 pedidos enviados nesta atualização:"));
    QCOMPARE(tela->ListaEnviados->count(), 2);
    QCOMPARE(
        tela->ListaEnviados->item(0)->text(), QStringLiteral("Pedido 000501\n00000045-MARIA MODAS LTDA"));
    QCOMPARE(
        tela->ListaEnviados->item(1)->text(), QStringLiteral("Orc.Venda 000502\n00000045-MARIA MODAS LTDA"));
    // The run's log can be read.
    QVERIFY(tela->MemoLog->toPlainText().contains(QStringLiteral("pedidos: 2 registros incluídos.")));
    QCOMPARE(tela->BtnVoltar->text(), QStringLiteral("Fechar"));
    // Everything whole on a 360-pixel phone.
    const QStringList problemas = ProblemasDeLayout(*tela, ExcecoesPadrao());
    for (const QString& p : problemas)
        qWarning("%s", qPrintable(p));
    QVERIFY(problemas.isEmpty());
    QTest::mouseClick(tela->BtnVoltar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(tela.isNull(), 5000);
}

void TesteAtualizaDados::semPedidosEnviadosFechaSozinha()
{
    Ambiente a;
    a.Banco();
    a.Provisiona();
    QPointer<TFormAtualizaDados> tela = new TFormAtualizaDados(a.dm);
    tela->setAttribute(Qt::WA_DeleteOnClose);
    tela->Execucao = RunQueEnvia(QString());
    tela->show();
    QTRY_VERIFY_WITH_TIMEOUT(tela.isNull(), 10000);
    QVERIFY(a.msgs.Textos().isEmpty());
}

QTEST_MAIN(TesteAtualizaDados)
#include "tst_atualiza_dados.moc"
