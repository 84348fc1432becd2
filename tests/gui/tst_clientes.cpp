// Customer search, customer registration (with the company-data lookup against the real
// vendor-site stand-in) and the header's pick lists, driven as the user drives them.

#include "common/Clock.h"
#include "customers/ui/UPesquisaCliente.h"
#include "customers/ui/UPesquisaListas.h"
#include "customers/ui/uIncluiCliente.h"
#include "pages/ui/PaginaCliente.h"
#include "support/Ambiente.h"
#include "support/HttpServidorTeste.h"
#include "ui/AvisoVazio.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>

using namespace vendas;
using namespace vendas::teste;
using P = TFormPrincipal;

namespace {

// Every test runs as if it were this day at 10:30, because initTestCase freezes Clock here, so
// code that reads Clock gives the same result whatever the real date.
const QDate kHoje(2024, 3, 15);

// Seeds the rows that the expected values below are written against. Customers 1 and 3 belong to
// representative 7, customers 2 and 4 to representative 8; customer 1 alone carries carrier, term,
// payment form and price option, and customer 3 alone is blocked. Adding or renaming a customer
// here changes the expected name lists and the tests that count 4 rows in clientes.
void Cadastros(Ambiente& a)
{
    QString erro;
    // All the inserts go in one exec call, which reports failure through its result and leaves the
    // text in erro, so a broken statement shows its database message in the test log.
    QVERIFY2(a.Banco().exec(QStringLiteral(R"(
        insert into clientes (cliente_id, codigo, nome, fantasia, cnpj_cpf, cidade, uf, func_cadastro, mala_direta,
                              guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado, motivo)
        values (1, 100, 'ALFA CONFECCOES', 'ALFA', '11.222.333/0001-81', 'SAO PAULO', 'SP', 1, 'N', 7, 3, 2, 3, 'V', 'N', null),
               (2, 101, 'JOÃO DA SILVA MODAS', null, '111.444.777-35', 'CAMPINAS', 'SP', 1, 'N', 8, null, null, null, 'A', 'N', null),
               (3, 102, 'BLOQUEADA SEM PAGAR', null, '390.533.447-05', 'CURITIBA', 'PR', 1, 'N', 7, null, null, null, 'A',
                'S', 'Títulos em atraso'),
               (4, null, 'BETA MODAS', null, '529.982.247-25', 'CURITIBA', 'PR', 1, 'N', 8, null, null, null, null, null, null);
        insert into guias (codigo, nome, cidade, uf, comissao, cpf) values (7, 'JOAO REPRESENTANTE', 'SAO PAULO', 'SP', 5, '111.111.111-11'),
               (8, 'MARIA REPRESENTANTE', 'CURITIBA', 'PR', 5, null);
        insert into transportadora (codigo, nome, cidade, uf, cnpj) values (3, 'TRANSLOG', 'SAO PAULO', 'SP', '44.555.666/0001-81'),
               (4, 'RÁPIDO SUL', 'CURITIBA', 'PR', null);
        insert into prazo (codigo, descricao, tipo, juros) values (1, 'A VISTA', 0, 0), (2, '30/60 DIAS', 1, 2.5),
               (9, 'PRAZO ESPECIAL', 0, 0);
    )"),
                 &erro),
        qPrintable(erro));
}

// Seeding comes before Inicia so that the main screen starts on a filled database. The user data
// is then written straight into estado instead of passing through a login, and the header is
// cleared and shown, ready for the first click.
TFormPrincipal& AbreCabecalho(Ambiente& a, int tipoUsuario = 0)
{
    Cadastros(a);
    TFormPrincipal& f = a.Inicia();
    f.dm.BASE_DADOS = u'N';
    f.estado.tipo_usuario = tipoUsuario;
    // Same number as representative 8 of the seed. With tipo_usuario 1 the customer search is
    // expected to list only the customers whose guia is 8; with 0 it lists them all.
    f.estado.UsuarioLogin = 8;
    f.estado.AtendenteLogin = 31;
    f.estado.AtendenteNome = QStringLiteral("ANA ATENDENTE");
    // Later checks rely on this starting point: customer, representative, carrier and term codes
    // read -1 until something is chosen.
    f.LimpaCabecalho();
    f.MudaPagina(P::Cliente);
    // Qt gives keyboard focus only inside the active window, and the tests depend on focus moving
    // between boxes.
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    return f;
}

// The screen of type T opened by the main screen, once it is shown.
template <typename T> T* Aberta(TFormPrincipal& f)
{
    // Polls for up to 5 seconds, looking the child up again on each turn, so the pointer is never
    // one kept from an earlier lookup. A screen that exists but is still hidden does not count,
    // and a timeout gives null. findChild also accepts classes derived from T, so a base class can
    // be asked for.
    T* t = nullptr;
    if (!QTest::qWaitFor([&] { return (t = f.findChild<T*>()) && t->isVisible(); }, 5000))
        return nullptr;
    // The new screen becomes the active window and its pending events run before the caller starts
    // typing or checking focus in it.
    QApplication::setActiveWindow(t);
    QApplication::processEvents();
    return t;
}

// Reads the rows in table order, so comparing the result with a list checks the sorting as well as
// the contents.
QStringList Nomes(const TTelaPesquisa* t)
{
    QStringList l;
    for (int i = 0; i < t->Tabela.linhas(); ++i)
        l << t->Tabela.texto(i, QStringLiteral("nome"));
    return l;
}

// Replaces the search text and waits for the search to settle. The search hangs on
// TimerPesquisaCliente, so results read while the timer is still active could belong to the
// previous text. With an empty text no key is sent, and the wait covers only a search that is
// already pending.
void Digita(TTelaPesquisa* t, const QString& texto)
{
    t->EditCliente->clear();
    QTest::keyClicks(t->EditCliente, texto);
    QTRY_VERIFY(!t->TimerPesquisaCliente->isActive());
}

// Types in a box and leaves it, as the user does.
void DigitaESai(QLineEdit* box, const QString& texto, QWidget* proximo)
{
    // Events are processed after each focus change so that the box really receives its focus-in
    // and focus-out before the next step. The old content is not cleared first; callers use it on
    // empty boxes.
    box->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(box, texto);
    // Leaving the box is what sets off the work under test: formatting, document validation, the
    // duplicate check and the company lookup. Any answer to a message must therefore be queued
    // before this helper is called.
    proximo->setFocus();
    QApplication::processEvents();
}

// The vendor-site stand-in on a free port with the lookup's demo account; stopped at the end.
class Site {
public:
    // Writes the account file, starts the site process and returns once the port is known. The
    // test cannot choose a free port itself without a race, so the site picks one and reports it
    // through a file.
    Site()
    {
        QVERIFY(dir_.isValid());
        QFile ini(dir_.filePath(QStringLiteral("site.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[cnpj]\nusuario=teste\nsenha=s3nh@:8c\n");
        // Closing flushes the text to disk; the child process opens the file by name and must find
        // it complete.
        ini.close();
        const QString pronto = dir_.filePath(QStringLiteral("porta"));
        // Errors of the site appear among the test's own error output, while its normal output is
        // thrown away.
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.setStandardOutputFile(QProcess::nullDevice());
        // Port 0 leaves the choice to the site, and the file named after --pronto is where the
        // chosen number is read from below.
        p_.start(QStringLiteral(VENDAS_SITE),
            { QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pdf-config"), ini.fileName(),
                QStringLiteral("--pronto"), pronto });
        QVERIFY(p_.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        // Tries every 50 ms for at most 20 seconds and gives up early if the process ends. A file
        // that does not exist yet, or is still empty, leaves porta at 0 and leads to another turn.
        while (porta == 0 && t.elapsed() < 20000 && p_.state() == QProcess::Running) {
            QFile f(pronto);
            if (f.open(QIODevice::ReadOnly))
                porta = f.readAll().trimmed().toInt();
            if (porta == 0)
                QThread::msleep(50);
        }
        QVERIFY2(porta > 0, "vendas-site não subiu");
    }
    // Asks the process to end and waits 10 seconds, then kills it, so that no site is left running
    // after a test.
    ~Site()
    {
        p_.terminate();
        if (!p_.waitForFinished(10000)) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    // Points the lookup settings of dm at this process. User and password must equal those written
    // to site.ini in the constructor, so change both places together. Call it after the main
    // screen exists and before the lookup starts.
    void Configura(TDMConta& dm) const
    {
        dm.cfg.hostCnpj = QStringLiteral("127.0.0.1");
        dm.cfg.portaCnpj = porta;
        dm.cfg.protocoloCnpj = QStringLiteral("http");
        dm.cfg.usuarioCnpj = QStringLiteral("teste");
        dm.cfg.senhaCnpj = QStringLiteral("s3nh@:8c");
    }
    // Stays 0 until the site has reported its port; the constructor takes any value above 0 as
    // ready.
    int porta = 0;

private:
    // Declared before p_ and so destroyed after it: the folder with the ini and port files is
    // removed only when the process object is gone.
    QTemporaryDir dir_;
    QProcess p_;
};

} // namespace

// QTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Every test builds its own Ambiente and seeds it through AbreCabecalho, so
// none depends on the order in which they run. The main thing to keep is that expected values
// follow the rows in Cadastros.
class TstClientes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Clock::setFixed(QDateTime(kHoje, QTime(10, 30))); }
    void cleanupTestCase() { Clock::reset(); }

    // ---------------------------------------------------------------- customer search

    void pesquisaFormas_data()
    {
        // The values in each row must follow the order of these columns. tipo becomes the user
        // type of the header, and a row with an empty uf or cidade leaves that combo untouched.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("cidade");
        QTest::addColumn<QStringList>("esperado");
        // In name order, which is the order the search must return.
        const QStringList todos { "ALFA CONFECCOES", "BETA MODAS", "BLOQUEADA SEM PAGAR",
            "JOÃO DA SILVA MODAS" };
        QTest::newRow("nothing typed -> every customer by name") << 0 << ""
                                                                 << ""
                                                                 << "" << todos;
        // Both case and accents are ignored: "joao da" has to find the stored "JOÃO DA SILVA
        // MODAS".
        QTest::newRow("fragment without accents -> JOÃO") << 0 << "joao da"
                                                          << ""
                                                          << "" << QStringList { "JOÃO DA SILVA MODAS" };
        QTest::newRow("fragment in the middle -> both MODAS")
            << 0 << "MODAS"
            << ""
            << "" << QStringList { "BETA MODAS", "JOÃO DA SILVA MODAS" };
        QTest::newRow("exact document -> its customer") << 0 << "529.982.247-25"
                                                        << ""
                                                        << "" << QStringList { "BETA MODAS" };
        // Documents are compared as stored, punctuation included: the previous row finds BETA
        // MODAS with dots and dash, while the same digits alone find nothing.
        QTest::newRow("document without punctuation -> none") << 0 << "52998224725"
                                                              << ""
                                                              << "" << QStringList {};
        // An apostrophe would end a text literal if it were pasted into the SQL. The row expects
        // an empty list, and the closing check on messages proves that no error was shown either.
        QTest::newRow("quote is matched literally") << 0 << "D'A"
                                                    << ""
                                                    << "" << QStringList {};
        QTest::newRow("state PR -> its customers")
            << 0 << ""
            << "PR"
            << "" << QStringList { "BETA MODAS", "BLOQUEADA SEM PAGAR" };
        // A city can only be given together with a state, because the city row stays hidden until
        // a state is chosen.
        QTest::newRow("state SP and city -> one") << 0 << ""
                                                  << "SP"
                                                  << "CAMPINAS" << QStringList { "JOÃO DA SILVA MODAS" };
        // User type 1 with login 8 narrows an otherwise empty search to customers 2 and 4, whose
        // guia is 8.
        QTest::newRow("representative 8 -> only his")
            << 1 << ""
            << ""
            << "" << QStringList { "BETA MODAS", "JOÃO DA SILVA MODAS" };
    }
    // Opens the search by clicking the header's name box, sets state and city before the text, and
    // compares the names only after Digita has waited for the timer.
    void pesquisaFormas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        QFETCH(QString, uf);
        QFETCH(QString, cidade);
        QFETCH(QStringList, esperado);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a, tipo);
        QTest::mouseClick(f.TabItemCliente->EditClienteNome, Qt::LeftButton);
        TPesquisaCliente* t = Aberta<TPesquisaCliente>(f);
        QVERIFY(t);
        QCOMPARE(t->property("tipo").toInt(), tipo);
        QCOMPARE(t->LabelAtendente->text(), QStringLiteral("ANA ATENDENTE"));
        QVERIFY(!t->LayoutCidade->isVisible());
        if (!uf.isEmpty()) {
            t->ComboBoxUF->setCurrentText(uf);
            QVERIFY(t->LayoutCidade->isVisible());
            QVERIFY(t->ImageLimpaUF->isVisible());
        }
        if (!cidade.isEmpty())
            t->ComboBoxCidade->setCurrentText(cidade);
        Digita(t, texto);
        QCOMPARE(Nomes(t), esperado);
        // The visible list and the fetched table must hold the same number of rows.
        QCOMPARE(t->Modelo->rowCount(), esperado.size());
        if (!uf.isEmpty()) {
            // The blank state removes both filters and hides the city row.
            QTest::mouseClick(t->ImageLimpaUF, Qt::LeftButton);
            QVERIFY(!t->LayoutCidade->isVisible());
            QTRY_VERIFY(!t->TimerPesquisaCliente->isActive());
            // Dropping the filters while the text stays can only widen the result, so the count is
            // compared with "at least". For state PR it starts from 2 rows.
            QVERIFY(t->Tabela.linhas() >= esperado.size());
        }
        QVERIFY(a.msgs.registros.isEmpty());
        t->reject();
    }

    // With the 4 seeded customers and CLIENTE 00 to CLIENTE 59 there are 64 ordinary names, more
    // than the 50 rows the list may show.
    void pesquisaListaNoMaximo50()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        for (int i = 0; i < 60; ++i)
            a.Sql(
                QStringLiteral("insert into clientes (nome, cnpj_cpf, cidade, uf, func_cadastro, mala_direta)"
                               " values ('CLIENTE %1', null, 'X', 'SP', 1, 'N')")
                    .arg(i, 2, 10, QLatin1Char('0')));
        // A name made only of asterisks sorts ahead of the letters in character order, so it would
        // take the first row if the search did not leave it out. The checks below want ALFA
        // CONFECCOES first and this name absent.
        a.Sql(QStringLiteral(
            "insert into clientes (nome, cidade, uf, func_cadastro, mala_direta)"
            " values ('**************************************************', 'X', 'SP', 1, 'N')"));
        QTest::mouseClick(f.TabItemCliente->EditClienteNome, Qt::LeftButton);
        TPesquisaCliente* t = Aberta<TPesquisaCliente>(f);
        QCOMPARE(t->Tabela.linhas(), 50);
        QCOMPARE(Nomes(t).first(), QStringLiteral("ALFA CONFECCOES"));
        QVERIFY(!Nomes(t).contains(QString(50, u'*')));
        t->reject();
    }

    // Goes through a refused choice and then an accepted one on the same open screen, and follows
    // the accepted customer's related records into the header.
    void pesquisaEscolheEDevolveAoCabecalho()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        PaginaCliente* p = f.TabItemCliente;
        QTest::mouseClick(p->EditClienteNome, Qt::LeftButton);
        TPesquisaCliente* t = Aberta<TPesquisaCliente>(f);
        Digita(t, QStringLiteral("bloque"));
        // A blocked customer is refused with its reason, and the screen stays.
        t->ListView1ItemClick(0);
        // The message is built from the customer's name, a fixed line and the motivo column,
        // joined with carriage return and line feed.
        QCOMPARE(a.msgs.Ultimo(),
            QStringLiteral("BLOQUEADA SEM PAGAR\r\nCLIENTE BLOQUADO!\r\nMOTIVO: Títulos em atraso"));
        QVERIFY(t->isVisible());
        QCOMPARE(f.estado.CodigoCliente, -1);

        Digita(t, QStringLiteral("alfa"));
        // visualRect gives viewport coordinates and item views receive their mouse events on the
        // viewport, so the click is sent there. This covers the real mouse path, while the refusal
        // above calls the click handler directly.
        const QRect r = t->ListView1->visualRect(t->Modelo->index(0, 0));
        QTest::mouseClick(t->ListView1->viewport(), Qt::LeftButton, {}, r.center());
        // Waits until the screen is no longer a child of the main screen, not merely hidden. The
        // pointer t must not be used after this.
        QTRY_VERIFY(!f.findChild<TPesquisaCliente*>());
        // Customer 1 carries guia 7, cod_transp 3 and cod_prazo 2; the header must hold these
        // codes and show the names found for them in the other tables.
        QCOMPARE(f.estado.CodigoCliente, 1);
        QCOMPARE(p->EditClienteNome->text(), QStringLiteral("ALFA CONFECCOES"));
        QCOMPARE(p->EditClienteCPF->text(), QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(f.estado.CodigoRepresentante, 7);
        QCOMPARE(p->EdtRepresentante->text(), QStringLiteral("JOAO REPRESENTANTE"));
        QCOMPARE(f.estado.CodigoTransportadora, 3);
        QCOMPARE(p->EdtTransportadora->text(), QStringLiteral("TRANSLOG"));
        QCOMPARE(f.estado.CodigoPrazo, 2);
        QCOMPARE(p->EdtPrazo->text(), QStringLiteral("30/60 DIAS"));
        // The stored forma is 3 while the combo counts from 0, hence index 2.
        QCOMPARE(p->PopBoxFormaPagto->currentIndex(), 2);
        // This is the header's side of opcao_preco 'V' in the seed.
        QVERIFY(p->RadioButtonVarejo->isChecked());
        // The only message is still the refusal of the blocked customer; the accepted choice added
        // none.
        QCOMPARE(a.msgs.registros.size(), 1);
    }

    // ---------------------------------------------------------------- pick lists

    void listasEscolhemEDevolvem_data()
    {
        // caixa is the object name of the header box to click, and codigo is the code expected
        // after picking the first row of esperado.
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        QTest::addColumn<int>("codigo");
        QTest::newRow("representative by name -> MARIA")
            << "EdtRepresentante"
            << "maria" << QStringList { "MARIA REPRESENTANTE" } << 8;
        QTest::newRow("carrier by exact document -> TRANSLOG")
            << "EdtTransportadora"
            << "44.555.666/0001-81" << QStringList { "TRANSLOG" } << 3;
        QTest::newRow("carrier without accents -> RÁPIDO SUL")
            << "EdtTransportadora"
            << "rapido" << QStringList { "RÁPIDO SUL" } << 4;
        // Terms are listed by description, so "30/60 DIAS" comes before "A VISTA" and the first
        // row has code 2. PRAZO ESPECIAL, code 9, is in the table but must not be offered.
        QTest::newRow("every term but code 9") << "EdtPrazo"
                                               << "" << QStringList { "30/60 DIAS", "A VISTA" } << 2;
    }
    void listasEscolhemEDevolvem()
    {
        QFETCH(QString, caixa);
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        QFETCH(int, codigo);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        auto* box = f.TabItemCliente->findChild<QLineEdit*>(caixa);
        QVERIFY(box);
        // Points at the estado field that the chosen list should write, so the same checks serve
        // the three lists. Any box name other than the first two falls through to the payment
        // term.
        const int* alvo = caixa == QLatin1String("EdtRepresentante") ? &f.estado.CodigoRepresentante
            : caixa == QLatin1String("EdtTransportadora")            ? &f.estado.CodigoTransportadora
                                                                     : &f.estado.CodigoPrazo;
        // "Voltar" changes nothing.
        QTest::mouseClick(box, Qt::LeftButton);
        TPesquisaEscolha* t = Aberta<TPesquisaEscolha>(f);
        QTest::mouseClick(t->BtnVoltar, Qt::LeftButton);
        // The first screen has to be gone before the box is clicked again, otherwise Aberta could
        // return the old one.
        QTRY_VERIFY(!f.findChild<TPesquisaEscolha*>());
        QCOMPARE(*alvo, -1);
        QVERIFY(box->text().isEmpty());

        QTest::mouseClick(box, Qt::LeftButton);
        t = Aberta<TPesquisaEscolha>(f);
        Digita(t, texto);
        QCOMPARE(Nomes(t), esperado);
        // Row 0 is picked, so the first name in esperado and codigo must describe the same record.
        t->ListView1ItemClick(0);
        QTRY_VERIFY(!f.findChild<TPesquisaEscolha*>());
        QCOMPARE(*alvo, codigo);
        QCOMPARE(box->text(), esperado.first());
        QVERIFY(a.msgs.registros.isEmpty());
    }

    // An empty search says so, in the words of each list.
    void pesquisaSemResultadoDizQueNaoHa_data()
    {
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("customers") << "EditClienteNome"
                                   << "Nenhum cliente encontrado.";
        QTest::newRow("representatives") << "EdtRepresentante"
                                         << "Nenhum representante encontrado.";
        QTest::newRow("carriers") << "EdtTransportadora"
                                  << "Nenhuma transportadora encontrada.";
        QTest::newRow("payment terms") << "EdtPrazo"
                                       << "Nenhum prazo de pagamento encontrado.";
    }
    void pesquisaSemResultadoDizQueNaoHa()
    {
        QFETCH(QString, caixa);
        QFETCH(QString, aviso);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        auto* box = f.TabItemCliente->findChild<QLineEdit*>(caixa);
        QVERIFY(box);
        QTest::mouseClick(box, Qt::LeftButton);
        // Asking for the common base class lets one body serve both the customer search and the
        // pick lists.
        TTelaPesquisa* t = Aberta<TTelaPesquisa>(f);
        QVERIFY(t);
        // The notice has to be hidden at the start, so that its later appearance can only come
        // from the typed text.
        QVERIFY2(!t->LabelNenhum->isVisible(), "the opening search found rows");
        Digita(t, QStringLiteral("XQZW"));
        QCOMPARE(t->Modelo->rowCount(), 0);
        QVERIFY(t->LabelNenhum->isVisible());
        QCOMPARE(t->LabelNenhum->text(), aviso);
        // Emptying the box searches again; rows must come back and the notice must disappear with
        // them.
        t->EditCliente->clear();
        QTRY_VERIFY(!t->TimerPesquisaCliente->isActive());
        QVERIFY(t->Modelo->rowCount() > 0);
        QVERIFY(!t->LabelNenhum->isVisible());
        t->reject();
    }

    // ---------------------------------------------------------------- registration

    void cadastroNovoPeloCabecalhoVoltaEscolhido()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        a.Clica("SpeedButtonIncluirCliente");
        TIncluiCliente* t = Aberta<TIncluiCliente>(f);
        // Opening from the header marks the registration as part of an order; the same screen
        // opened from the menu has pedido false.
        QVERIFY(t->pedido);
        QVERIFY(t->RadioButtonPF->isChecked());
        // isVisibleTo asks whether the box would show when t is shown, so only hiding done inside
        // the form counts. The trade name belongs to companies and is hidden for a person.
        QVERIFY(!t->EdtFantasia->isVisibleTo(t));

        // Required fields, in order, with the focus in the box that is missing.
        QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Favor digitar o nome do cliente."));
        QVERIFY(t->EdtNome->hasFocus());
        // Letters turn upper case while typing and the apostrophe stays in the box; it changes
        // only when the record is saved.
        QTest::keyClicks(t->EdtNome, QStringLiteral("carla d'avila"));
        QCOMPARE(t->EdtNome->text(), QStringLiteral("CARLA D'AVILA"));
        QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("Favor digitar o CNPJ/CPF do cliente."));

        // An invalid document: "Cancel" empties the box.
        DigitaESai(t->EdtCnpjCpf, QStringLiteral("12345678901"), t->EdtIERG);
        // The last two digits of a CPF are check digits. For 123456789 they work out as 09, and
        // the typed number ends in 01, so it is refused. No answer was queued, and the message
        // then counts as cancelled.
        QCOMPARE(a.msgs.Ultimo(), QStringLiteral("CPF ou CNPJ inválido, digitar novamente?"));
        QVERIFY(t->EdtCnpjCpf->text().isEmpty());

        // Here the weighted sums are 222 and 285, which leave 2 and 10 modulo 11 and give check
        // digits 9 and 1, as typed. Leaving the box then adds the punctuation.
        DigitaESai(t->EdtCnpjCpf, QStringLiteral("32165498791"), t->EdtIERG);
        QCOMPARE(t->EdtCnpjCpf->text(), QStringLiteral("321.654.987-91"));
        QTest::keyClicks(t->EdtEndereco, QStringLiteral("rua das flores"));
        // A number that is not numeric is accepted and stored as 0, as the saved record shows
        // below.
        QTest::keyClicks(t->EdtNumero, QStringLiteral("S/N"));
        QTest::keyClicks(t->EdtCep, QStringLiteral("86010000"));
        QCOMPARE(t->EdtCep->text(), QStringLiteral("86010-000"));
        QTest::keyClicks(t->EdtCidade, QStringLiteral("londrina"));
        QTest::keyClicks(t->EdtUF, QStringLiteral("pr"));
        QTest::keyClicks(t->EdtEmail, QStringLiteral("Carla@Exemplo.COM"));
        QCOMPARE(t->EdtEmail->text(), QStringLiteral("carla@exemplo.com"));
        // The leading zero of the area code is dropped on leaving: 043 998765432 becomes
        // (43)99876-5432.
        DigitaESai(t->EdtCelular, QStringLiteral("043998765432"), t->EdtTelefone);
        QCOMPARE(t->EdtCelular->text(), QStringLiteral("(43)99876-5432"));
        // Forgets the three messages provoked above, so the next check sees only what confirming
        // brings up.
        a.msgs.Limpa();
        QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
        QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
        QTRY_VERIFY(!f.findChild<TIncluiCliente*>());
        const int id = a.Valor(QStringLiteral("select max(cliente_id) from clientes")).toInt();
        // One string covers several conversions: the apostrophe is stored as a double quote, the
        // blank trade name as a dash, S/N as 0, and a new record gets status I. In standard SQL a
        // null in any part makes the whole result null, so the comparison also proves that each
        // column was filled.
        QCOMPARE(a.Valor(QStringLiteral(
                             "select nome || '|' || fantasia || '|' || numero || '|' || cep || '|' || status"
                             " || '|' || uf || '|' || email from clientes where cliente_id = %1")
                             .arg(id))
                     .toString(),
            QStringLiteral("CARLA D\"AVILA|-|0|86010-000|I|PR|carla@exemplo.com"));
        // Handed back: the header has the new customer chosen.
        QCOMPARE(f.estado.CodigoCliente, id);
        // The header shows the name as stored, with the double quote, not as typed.
        QCOMPARE(f.TabItemCliente->EditClienteNome->text(), QStringLiteral("CARLA D\"AVILA"));
        QCOMPARE(f.TabItemCliente->EditClienteCPF->text(), QStringLiteral("321.654.987-91"));
        // And the search finds it by a fragment without accents.
        QTest::mouseClick(f.TabItemCliente->EditClienteNome, Qt::LeftButton);
        TPesquisaCliente* p = Aberta<TPesquisaCliente>(f);
        Digita(p, QStringLiteral("davila"));
        // Punctuation inside a name is not skipped by the search: "davila" misses the record,
        // while the same fragment with the double quote finds it.
        QCOMPARE(Nomes(p), QStringList {});
        Digita(p, QStringLiteral("d\"avila"));
        QCOMPARE(Nomes(p), QStringList { QStringLiteral("CARLA D\"AVILA") });
        p->reject();
    }

    void cadastroEdicaoGravaStatusU()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        // Gives customer 1 values that must be translated on loading: simples_nacional 'M' selects
        // the MEI button, and 1990-04-03 appears as 03/04/1990. Status 'S' is set so that the
        // change to 'U' can be seen after saving.
        a.Sql(QStringLiteral("update clientes set status = 'S', numero = 45, data_nasc = '1990-04-03',"
                             " simples_nacional = 'M', mala_direta = 'S' where cliente_id = 1"));
        // The choice is put straight into the header's state; the edit button loads the customer
        // from this code, without a search.
        f.estado.CodigoCliente = 1;
        f.TabItemCliente->EditClienteNome->setText(QStringLiteral("ALFA CONFECCOES"));
        a.Clica("SpeedButtonAlterarCliente");
        TIncluiCliente* t = Aberta<TIncluiCliente>(f);
        QVERIFY(t->RadioButtonPJ->isChecked());
        QVERIFY(t->RadioButtonMEI->isChecked());
        QCOMPARE(t->CNPJ_EDIT, QStringLiteral("11.222.333/0001-81"));
        QCOMPARE(t->EdtDataNasc->text(), QStringLiteral("03/04/1990"));
        // Its own document is not "already registered"; the name is filled, so the lookup asks.
        a.msgs.Responde(Resposta::Nao);
        // Nothing is typed: entering and leaving the document box is enough to start the check.
        // The answer was queued first because the question comes up while these events are
        // processed.
        t->EdtCnpjCpf->setFocus();
        QApplication::processEvents();
        t->EdtBairro->setFocus();
        QApplication::processEvents();
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Deseja pesquisar dados no Sefaz?") });
        // The seeded customer has neither phone nor address, so both are filled in before
        // confirming.
        t->EdtCelular->setText(QStringLiteral("(11)98765-4321"));
        t->EdtEndereco->setText(QStringLiteral("RUA A"));
        t->EdtNome->setText(QStringLiteral("ALFA CONFECÇÕES"));
        QTest::mouseClick(t->BtnConfirmar, Qt::LeftButton);
        QTRY_VERIFY(!f.findChild<TIncluiCliente*>());
        QCOMPARE(
            a.Valor(QStringLiteral(
                        "select nome || '|' || status || '|' || count(*) from clientes where cliente_id = 1"))
                .toString(),
            QStringLiteral("ALFA CONFECÇÕES|U|1"));
        // Still the 4 seeded rows, so saving changed the existing record instead of inserting
        // another.
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from clientes")).toInt(), 4);
        QCOMPARE(f.TabItemCliente->EditClienteNome->text(), QStringLiteral("ALFA CONFECÇÕES"));
    }

    void cadastroDocumentoJaCadastrado_data()
    {
        QTest::addColumn<bool>("pedido");
        // The answer travels as an int and is turned back into Resposta when it is queued.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("codigoFinal");
        // The message shows codigo, 100 padded to 00000100, whereas codigoFinal in these rows is
        // compared with the chosen cliente_id, which is 1 for the same customer.
        QTest::newRow("from the menu -> code with 8 digits, boxes emptied")
            << false << int(Resposta::Ok) << QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nNo código 00000100.")
            << -1;
        QTest::newRow("from an order, Yes -> that customer for the order")
            << true << int(Resposta::Sim)
            << QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nDESEJA ABRIR PEDIDO PARA ESTE CLIENTE? ") << 1;
        QTest::newRow("from an order, No -> screen closes, nothing chosen")
            << true << int(Resposta::Nao)
            << QStringLiteral("CLIENTE JÁ CADASTRADO!!\r\nDESEJA ABRIR PEDIDO PARA ESTE CLIENTE? ") << -1;
    }
    // Enters the document of customer 1 in a new registration, reached either from the menu or
    // from an order, and follows what each answer does to the form and to the header.
    void cadastroDocumentoJaCadastrado()
    {
        QFETCH(bool, pedido);
        QFETCH(int, resposta);
        QFETCH(QString, mensagem);
        QFETCH(int, codigoFinal);
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        if (pedido) {
            a.Clica("SpeedButtonIncluirCliente");
        } else {
            f.MudaPagina(P::Menu);
            a.Clica("BtnIncluirCliente");
        }
        TIncluiCliente* t = Aberta<TIncluiCliente>(f);
        QCOMPARE(t->pedido, pedido);
        QTest::mouseClick(t->RadioButtonPJ, Qt::LeftButton);
        QVERIFY(t->EdtFantasia->isVisibleTo(t));
        a.msgs.Responde(Resposta(resposta));
        DigitaESai(t->EdtCnpjCpf, QStringLiteral("11222333000181"), t->EdtIERG);
        QCOMPARE(a.msgs.Textos(), QStringList { mensagem });
        if (!pedido) {
            // From the menu the screen stays open for another try: boxes emptied, confirm button
            // enabled and focus back on the name. From an order either answer closes it.
            QTRY_VERIFY(t->EdtCnpjCpf->text().isEmpty());
            QVERIFY(t->EdtNome->text().isEmpty());
            QVERIFY(t->BtnConfirmar->isEnabled());
            QVERIFY(t->EdtNome->hasFocus());
            t->SpdBtnVoltarClick(); // everything empty: closes without a question
        }
        QTRY_VERIFY(!f.findChild<TIncluiCliente*>());
        // The duplicate notice is the only message, which also shows that closing the emptied form
        // asked nothing.
        QCOMPARE(a.msgs.registros.size(), 1);
        QCOMPARE(f.estado.CodigoCliente, codigoFinal);
        if (codigoFinal == 1 && pedido)
            QCOMPARE(f.TabItemCliente->EditClienteNome->text(), QStringLiteral("ALFA CONFECCOES"));
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from clientes")).toInt(), 4);
    }

    // One filled box is enough to make leaving ask first. With no answer queued the form stays
    // open; with Ok it closes and nothing is saved.
    void cadastroVoltarPerguntaQuandoHaDados()
    {
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        f.MudaPagina(P::Menu);
        a.Clica("BtnIncluirCliente");
        TIncluiCliente* t = Aberta<TIncluiCliente>(f);
        QTest::keyClicks(t->EdtBairro, QStringLiteral("centro"));
        QTest::mouseClick(t->BtnVoltar, Qt::LeftButton); // Cancel: stays
        QCOMPARE(a.msgs.Textos(), QStringList { QStringLiteral("Deseja cancelar o cadastro?") });
        QVERIFY(t->isVisible());
        a.msgs.Responde(Resposta::Ok);
        QTest::mouseClick(t->BtnVoltar, Qt::LeftButton);
        QTRY_VERIFY(!f.findChild<TIncluiCliente*>());
        QCOMPARE(a.Valor(QStringLiteral("select count(*) from clientes")).toInt(), 4);
    }

    // ---------------------------------------------------------------- company-data lookup

    void consultaCnpj_data()
    {
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<bool>("servicoNoAr");
        // mensagem is the beginning of the expected error. An empty one marks the successful row,
        // the only one for which nome is compared with a filled form.
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("nome");
        QTest::newRow("demo company -> form filled")
            << "55666777000181" << true << QString() << QStringLiteral("MODAS ESTRELA DO SUL LTDA");
        QTest::newRow("unknown company -> HTTP 500")
            << "77888999000181" << true << QStringLiteral("Erro: Código de resposta HTTP 500") << QString();
        QTest::newRow("service unreachable -> unexpected error")
            << "55666777000181" << false << QStringLiteral("Erro inesperado: ") << QString();
    }
    // Runs the lookup over HTTP against a real local process. Site is declared first and so
    // outlives the screens that talk to it.
    void consultaCnpj()
    {
        QFETCH(QString, cnpj);
        QFETCH(bool, servicoNoAr);
        QFETCH(QString, mensagem);
        QFETCH(QString, nome);
        Site site;
        Ambiente a;
        TFormPrincipal& f = AbreCabecalho(a);
        site.Configura(f.dm);
        PortaFechada fechada; // a port nobody listens on
        // The unreachable case swaps only the port, after Configura has set it; host, protocol and
        // account stay the same.
        if (!servicoNoAr)
            f.dm.cfg.portaCnpj = fechada.porta();
        f.MudaPagina(P::Menu);
        a.Clica("BtnIncluirCliente");
        TIncluiCliente* t = Aberta<TIncluiCliente>(f);
        QTest::mouseClick(t->RadioButtonPJ, Qt::LeftButton);
        // The spy is attached before the document is entered, since leaving the box starts the
        // lookup and its end must not be missed.
        QSignalSpy fim(t, &TIncluiCliente::consultaCnpjTerminou);
        // Name and address blank: the lookup runs without asking.
        DigitaESai(t->EdtCnpjCpf, cnpj, t->EdtIERG);
        // The waiting notice is already visible while the test goes on, so the lookup does not
        // hold up the screen; its end is announced by the signal awaited next.
        QVERIFY(t->LabelAguarde->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(fim.size(), 1, 15000);
        QVERIFY(!t->LabelAguarde->isVisible());
        if (mensagem.isEmpty()) {
            QVERIFY2(a.msgs.registros.isEmpty(), qPrintable(a.msgs.Textos().join(u'|')));
            QCOMPARE(t->EdtNome->text(), nome);
            QCOMPARE(t->EdtFantasia->text(), QStringLiteral("ESTRELA DO SUL"));
            QCOMPARE(t->EdtCidade->text(), QStringLiteral("MARINGÁ"));
            QCOMPARE(t->EdtUF->text(), QStringLiteral("PR"));
            QCOMPARE(t->EdtCep->text(), QStringLiteral("87013-000"));
            QCOMPARE(t->EdtEmail->text(), QStringLiteral("compras@estreladosul.com.br"));
            QCOMPARE(t->EdtIERG->text(), QStringLiteral("9012345678"));
            QCOMPARE(t->EdtDataNasc->text(), QStringLiteral("12/05/2009"));
        } else {
            QCOMPARE(a.msgs.registros.size(), 1);
            // Only the beginning is compared, because what follows "Erro inesperado: " depends on
            // the network error.
            QVERIFY2(a.msgs.Ultimo().startsWith(mensagem), qPrintable(a.msgs.Ultimo()));
            QVERIFY(t->EdtNome->text().isEmpty());
        }
        t->reject();
    }
};

// Creates the QApplication that the widgets need and runs the slots of TstClientes. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstClientes)
#include "tst_clientes.moc"
