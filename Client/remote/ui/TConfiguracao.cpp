/*
 * Builds the dialog that ties the installation to a company's server and drives its set-up. The
 * user gives a company document and an access type, plus a representative's document for the
 * second type; each box checks its value when left, and Enter in the company box has a path of its
 * own. Confirming gathers the fields with the user and password given at construction, checks them
 * on the spot, then runs the provisioning in the background. The dialog accepts only when that run
 * succeeds; a failure leaves it open for another try. Two flags hold this together: ocupada_ while
 * provisioning runs and validando_ while a document message is pending or on screen.
 */
#include "remote/ui/TConfiguracao.h"

#include "app/uDMConta.h"
#include "common/Documentos.h"
#include "common/uUtil.h"
#include "remote/Provisionamento.h"
#include "remote/SegundoPlano.h"
#include "ui/Loading.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"
#include "ui/uOpenViewUrl.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

// A CPF or CNPJ box: digits (and the punctuation written back when leaving it), at most 18.
QLineEdit* EditDocumento(const QString& nome, const QString& prompt, QWidget* pai)
{
    // 18 is the length of a punctuated CNPJ such as 12.345.678/0001-90; a punctuated CPF needs 14.
    QLineEdit* e = CriaEdit(nome, prompt, pai, false, 18);
    e->setInputMethodHints(Qt::ImhDigitsOnly);
    // The pattern accepts an empty box and digits in any arrangement; whether the document is
    // valid is decided later, when the box is left or on Confirmar.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9./-]*")), e));
    return e;
}

} // namespace

TConfiguracao::TConfiguracao(TDMConta& dm, const QString& usuario, const QString& senha, const QString& imei,
    const QString& versao, QWidget* pai)
    : QDialog(pai)
    , dm_(dm)
    , usuario_(usuario)
    , senha_(senha)
{
    setObjectName(QStringLiteral("TConfiguracao"));
    setWindowTitle(QStringLiteral("Configuração do servidor"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Configuração do servidor"), this, &LabelTitulo));

    QWidget* area = nullptr;
    auto* corpo = TColunaLegivel::Centrada(this, &area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(24, 20, 24, 16);
    l->setSpacing(8);

    l->addWidget(Estilo::Rotulo(QStringLiteral("CNPJ da Empresa"), corpo, QStringLiteral("LabelCnpj")));
    EdtCnpjCpf = EditDocumento(QStringLiteral("EdtCnpjCpf"), QStringLiteral("CNPJ"), corpo);
    l->addWidget(EdtCnpjCpf);
    l->addWidget(Estilo::Rotulo(QStringLiteral("Tipo de Acesso"), corpo, QStringLiteral("LabelTipo")));
    CmbBoxTipo = new QComboBox(corpo);
    CmbBoxTipo->setObjectName(QStringLiteral("CmbBoxTipo"));
    CmbBoxTipo->addItems({ QStringLiteral("Usuário"), QStringLiteral("Representante") });
    l->addWidget(CmbBoxTipo);

    // Label and box share one container, so a single setVisible shows or hides both.
    LayoutRepresentante = new QWidget(corpo);
    LayoutRepresentante->setObjectName(QStringLiteral("LayoutRepresentante"));
    auto* lr = new QVBoxLayout(LayoutRepresentante);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(8);
    lr->addWidget(Estilo::Rotulo(
        QStringLiteral("CPF ou CNPJ do Representante"), LayoutRepresentante, QStringLiteral("LabelCpf")));
    Cpf = EditDocumento(QStringLiteral("Cpf"), QStringLiteral("CPF ou CNPJ"), LayoutRepresentante);
    lr->addWidget(Cpf);
    // Hidden by hand because the combo box already stands at index 0 and its signal is connected
    // only further down.
    LayoutRepresentante->hide();
    l->addWidget(LayoutRepresentante);

    l->addSpacing(12);
    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), corpo);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setProperty("papel", "primario");
    BtnConfirmar->setMinimumHeight(52);
    BtnVoltar = new QPushButton(QStringLiteral("Voltar"), corpo);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnVoltar->setMinimumHeight(52);
    l->addWidget(BtnConfirmar);
    l->addWidget(BtnVoltar);
    l->addSpacing(12);

    LabelPoliticaPrivacidade = new TRotuloClicavel(QStringLiteral("Política de Privacidade"), corpo);
    LabelPoliticaPrivacidade->setObjectName(QStringLiteral("LabelPoliticaPrivacidade"));
    LabelPoliticaPrivacidade->setProperty("papel", "link");
    LabelPoliticaPrivacidade->setCursor(Qt::PointingHandCursor);
    LabelPoliticaPrivacidade->setMinimumHeight(Estilo::kAlvoToque);
    l->addWidget(LabelPoliticaPrivacidade, 0, Qt::AlignLeft);
    LabelIMEI = new QLabel(imei, corpo);
    LabelIMEI->setObjectName(QStringLiteral("LabelIMEI"));
    LabelIMEI->setProperty("papel", "rotulo");
    LabelAppVersion = new QLabel(versao, corpo);
    LabelAppVersion->setObjectName(QStringLiteral("LabelAppVersion"));
    LabelAppVersion->setProperty("papel", "rotulo");
    l->addWidget(LabelIMEI);
    l->addWidget(LabelAppVersion);
    l->addStretch();
    raiz->addWidget(area, 1);

    Aguarde = new TAguarde(this);

    // Index 1 is "Representante". The order given to addItems matters twice: here, and in
    // BtnConfirmarClick, which passes the bare index on as dados.tipo.
    connect(CmbBoxTipo, &QComboBox::currentIndexChanged, this,
        [this](int i) { LayoutRepresentante->setVisible(i == 1); });
    connect(BtnConfirmar, &QPushButton::clicked, this, &TConfiguracao::BtnConfirmarClick);
    // Voltar is ignored while provisioning runs, so the dialog is not rejected before the result
    // arrives.
    connect(BtnVoltar, &QPushButton::clicked, this, [this] {
        if (!ocupada_)
            reject();
    });
    connect(LabelPoliticaPrivacidade, &TRotuloClicavel::clicked, this,
        [this] { AbrePoliticaPrivacidade(dm_.cfg); });
    AoSair(EdtCnpjCpf, [this] { EdtCnpjCpfExit(); });
    AoSair(Cpf, [this] { CpfExit(); });
    // Installed after the Enter-as-Tab filter of the box, so it sees Enter first.
    EdtCnpjCpf->installEventFilter(this);

    // A user field of digits only is a representative's document.
    const QString u = usuario.trimmed();
    // For example "12345678901" selects index 1, while "maria1" or an empty user stays at 0. This
    // has to come after the combo box is connected, since the index change is what makes
    // LayoutRepresentante visible.
    if (!u.isEmpty() && uUtil::SoNumeros(u) == u)
        CmbBoxTipo->setCurrentIndex(1);
}

void TConfiguracao::Foca(QLineEdit* e)
{
    // Selecting the whole text lets the next key typed replace the rejected value.
    e->setFocus();
    e->selectAll();
}

void TConfiguracao::EdtCnpjCpfExit()
{
    // A message takes the focus too, so without validando_ a second exit could queue a second
    // message for the same value.
    if (validando_ || ocupada_)
        return;
    QString texto = EdtCnpjCpf->text();
    if (ValidaCNPJ_CPF(texto)) {
        EdtCnpjCpf->setText(texto);
        return;
    }
    EdtCnpjCpf->setText(texto); // 11 or 14 digits come back punctuated even when wrong
    // The message waits until the focus change that got us here is over.
    validando_ = true;
    // With this as context object, the timer does not fire if the dialog is destroyed first. The
    // flag drops only after Mensagem returns.
    QTimer::singleShot(0, this, [this] {
        Mensagens().Mensagem(QStringLiteral("CNPJ inválido"));
        validando_ = false;
    });
}

void TConfiguracao::CpfExit()
{
    if (validando_ || ocupada_)
        return;
    QString texto = Cpf->text();
    const bool ok = ValidaCNPJ_CPF(texto);
    // The text is written back whether or not it is valid, so the box shows the form
    // ValidaCNPJ_CPF left it in.
    Cpf->setText(texto);
    if (ok)
        return;
    validando_ = true;
    QTimer::singleShot(0, this, [this] {
        Mensagens().Mensagem(QStringLiteral("CPF inválido"));
        validando_ = false;
    });
}

// Enter in the CNPJ box: a valid value moves on; an invalid one asks whether to type it again.
void TConfiguracao::EnterNoCnpj()
{
    QString texto = EdtCnpjCpf->text();
    if (ValidaCNPJ_CPF(texto)) {
        EdtCnpjCpf->setText(texto);
        focusNextChild();
        return;
    }
    // Raised before the question opens, so that leaving the box for it does not make
    // EdtCnpjCpfExit report the same error.
    validando_ = true;
    const bool denovo = Mensagens().SimNao(QStringLiteral("CNPJ inválido, digitar novamente?"));
    if (denovo) {
        Foca(EdtCnpjCpf);
        validando_ = false;
        return;
    }
    // Answering no keeps the invalid text and moves on. The flag is lowered after the move, so an
    // exit handler run by it returns at its guard.
    focusNextChild();
    validando_ = false;
}

bool TConfiguracao::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == EdtCnpjCpf && ev->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(ev)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            EnterNoCnpj();
            // Consuming the key keeps the box's other Enter filter from moving the focus a second
            // time, and keeps QDialog from pressing its default button.
            return true;
        }
    }
    return QDialog::eventFilter(obj, ev);
}

// The device's back key (Escape on a desktop) does nothing here: Voltar closes the screen.
void TConfiguracao::keyPressEvent(QKeyEvent* ev)
{
    // QDialog rejects on Escape, which would skip the ocupada_ check made for Voltar.
    if (!AceitaTeclaVoltar(ev))
        QDialog::keyPressEvent(ev);
}

void TConfiguracao::BtnConfirmarClick()
{
    if (ocupada_)
        return;
    Provisionamento::Dados dados;
    dados.cnpj = EdtCnpjCpf->text();
    dados.tipo = CmbBoxTipo->currentIndex();
    dados.cpf = Cpf->text();
    dados.usuario = usuario_;
    dados.senha = senha_;
    // Confere receives a pointer and may rewrite the fields; the CNPJ is copied back to its box
    // below, and the worker gets the resulting values.
    const Provisionamento::Resultado c = Provisionamento::Confere(&dados);
    if (!c.ok) {
        Mensagens().Mensagem(c.mensagem);
        if (c.foco == Provisionamento::Campo::Cnpj)
            Foca(EdtCnpjCpf);
        else if (c.foco == Provisionamento::Campo::Cpf)
            Foca(Cpf);
        return;
    }
    EdtCnpjCpf->setText(dados.cnpj);

    // The directory and the back office are reached from a worker; the overlay keeps the screen
    // alive and its controls out of reach meanwhile.
    ocupada_ = true;
    Aguarde->Mostra();
    // The worker's lambda captures this pointer and a copy of dados, not the dialog, so it touches
    // no widget. The TDMConta must outlive the task.
    TDMConta* dm = &dm_;
    SegundoPlano<Provisionamento::Resultado>(
        dm_.Trabalhos(), this, [dm, dados] { return Provisionamento::Executa(*dm, dados); },
        [this](Provisionamento::Resultado r) {
            // Released before the outcome is examined, so after a failure both buttons respond
            // again and the typed values are still there to correct.
            ocupada_ = false;
            Aguarde->Esconde();
            if (!r.ok) {
                Mensagens().Mensagem(r.mensagem);
                return;
            }
            accept();
        });
}

} // namespace vendas
