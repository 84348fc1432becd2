/*
 * Registers a new customer or edits the one whose code is in the session. FormShow fills the boxes
 * on the first showing; leaving the document box validates the number, looks for an existing
 * customer and may start a background company lookup that fills the form. Confirming collects the
 * boxes into a FormCliente, checks the required fields and saves. Each exit through Fecha
 * publishes IdCliente, cpf and nome as dynamic properties before the dialog ends. The flags
 * verificando_ and fechando_ keep focus changes caused by messages or by closing from starting the
 * document check again.
 */
#include "customers/ui/uIncluiCliente.h"

#include "app/ui/uClientPrincipal.h"
#include "common/Documentos.h"
#include "common/uUtil.h"
#include "customers/ConsultaCnpj.h"
#include "documents/ui/Tarefas.h"
#include "ui/uComponentes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vendas {

namespace {

// A caption over its box.
QWidget* Campo(const QString& rotulo, QWidget* caixa, QWidget* pai, QLabel** rotuloCriado = nullptr)
{
    auto* w = new QWidget(pai);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    QLabel* r = Estilo::Rotulo(rotulo, w);
    r->setWordWrap(true);
    l->addWidget(r);
    // Adding the box to the layout makes w its parent. AplicaForma depends on this when it hides a
    // whole field through parentWidget().
    l->addWidget(caixa);
    if (rotuloCriado)
        *rotuloCriado = r;
    return w;
}

// Forces the e-mail box to lower case while it is typed.
class ValidadorMinusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // QLineEdit takes over the text a validator rewrites, so capitals turn into small letters
        // in place. The result is always Acceptable, so no input is refused here.
        input = input.toLower();
        return Acceptable;
    }
};

// Applies `mascara` after every keystroke and leaves the cursor at the end.
void AplicaMascara(QLineEdit* box, std::function<QString()> mascara)
{
    // textEdited fires for the user's typing and not for setText, so the correction below does not
    // call this handler again and texts set by code bypass the mask. The mask is asked for on each
    // keystroke because it can change while the box exists.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, mascara](const QString& t) {
        const QString m = Mascara(t, mascara());
        if (m != t)
            box->setText(m);
        box->setCursorPosition(int(box->text().size()));
    });
}

} // namespace

TIncluiCliente::TIncluiCliente(TFormPrincipal& principal, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
{
    setObjectName(QStringLiteral("IncluiCliente"));
    setWindowTitle(QStringLiteral("Incluir Cliente"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Cadastro de Clientes - Incluir novo cadastro"), this));

    VertScrollBox = new QScrollArea(this);
    VertScrollBox->setObjectName(QStringLiteral("VertScrollBoxCadastro"));
    VertScrollBox->setWidgetResizable(true);
    VertScrollBox->setFrameShape(QFrame::NoFrame);
    VertScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form sits in a scroll area, while the waiting label and the buttons below are added
    // outside it and stay in view at any scroll position.
    auto* conteudo = new TConteudoRolavel(VertScrollBox);
    auto* lc = new QVBoxLayout(conteudo);
    lc->setContentsMargins(0, 0, 0, 0);
    LayoutForm = new TColunaLegivel(conteudo);
    LayoutForm->setObjectName(QStringLiteral("LayoutForm"));
    lc->addWidget(LayoutForm, 0, Qt::AlignHCenter | Qt::AlignTop);
    lc->addStretch();
    auto* l = new QVBoxLayout(LayoutForm);
    l->setContentsMargins(16, 8, 16, 12);
    l->setSpacing(8);

    LabelAtendente = new TRotuloElidido(LayoutForm);
    LabelAtendente->setObjectName(QStringLiteral("LabelAtendente"));
    LabelAtendente->setProperty("papel", "rotulo");
    l->addWidget(LabelAtendente);

    auto* tipos = new QWidget(LayoutForm);
    auto* lt = new QVBoxLayout(tipos);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(0);
    // Radio buttons with the same parent exclude each other, so these two need no button group.
    RadioButtonPF = new TRadio(QStringLiteral("Pessoa Física"), tipos);
    RadioButtonPF->setObjectName(QStringLiteral("RadioButtonPF"));
    RadioButtonPJ = new TRadio(QStringLiteral("Pessoa Jurídica"), tipos);
    RadioButtonPJ->setObjectName(QStringLiteral("RadioButtonPJ"));
    lt->addWidget(RadioButtonPF);
    lt->addWidget(RadioButtonPJ);
    l->addWidget(tipos);

    auto edit = [this](const char* nome, int tamanho, bool maiusculas = true) {
        return CriaEdit(QString::fromLatin1(nome), QString(), LayoutForm, maiusculas, tamanho);
    };
    // The limit of 14 fits a formatted CPF; AplicaForma raises it for a CNPJ.
    EdtCnpjCpf = edit("EdtCnpjCpf", 14, false);
    EdtCnpjCpf->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(Campo(QStringLiteral("*CNPJ / CPF"), EdtCnpjCpf, LayoutForm));
    EdtNome = edit("EdtNome", 50);
    l->addWidget(Campo(QStringLiteral("*Nome / Razão Social"), EdtNome, LayoutForm));
    EdtFantasia = edit("EdtFantasia", 50);
    EdtFantasia->setPlaceholderText(QStringLiteral("Fantasia"));
    QWidget* campoFantasia = Campo(QStringLiteral("Fantasia"), EdtFantasia, LayoutForm, &LabelFantasia);
    campoFantasia->setObjectName(QStringLiteral("LayoutFantasia"));
    l->addWidget(campoFantasia);
    EdtIERG = edit("EdtIERG", 20);
    EdtIERG->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(Campo(QStringLiteral("IE / RG"), EdtIERG, LayoutForm));
    EdtEndereco = edit("EdtEndereco", 50);
    EdtEndereco->setPlaceholderText(QStringLiteral("Endereço"));
    l->addWidget(Campo(QStringLiteral("*Endereço"), EdtEndereco, LayoutForm));
    EdtNumero = edit("EdtNumero", 9);
    EdtNumero->setPlaceholderText(QStringLiteral("Número"));
    EdtNumero->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(Campo(QStringLiteral("*Número (0 = S/N)"), EdtNumero, LayoutForm));
    EdtCompl = edit("EdtCompl", 20);
    EdtCompl->setPlaceholderText(QStringLiteral("Complemento"));
    l->addWidget(Campo(QStringLiteral("Complemento"), EdtCompl, LayoutForm));
    EdtBairro = edit("EdtBairro", 40);
    EdtBairro->setPlaceholderText(QStringLiteral("Bairro"));
    l->addWidget(Campo(QStringLiteral("Bairro"), EdtBairro, LayoutForm));
    EdtCep = edit("EdtCep", 9);
    EdtCep->setPlaceholderText(QStringLiteral("CEP"));
    EdtCep->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(Campo(QStringLiteral("CEP"), EdtCep, LayoutForm));
    EdtCidade = edit("EdtCidade", 40);
    EdtCidade->setPlaceholderText(QStringLiteral("Cidade"));
    l->addWidget(Campo(QStringLiteral("*Cidade"), EdtCidade, LayoutForm));
    EdtUF = edit("EdtUF", 2);
    EdtUF->setPlaceholderText(QStringLiteral("Estado"));
    l->addWidget(Campo(QStringLiteral("*Estado"), EdtUF, LayoutForm));
    EdtEmail = CriaEdit(QStringLiteral("EdtEmail"), QStringLiteral("E-mail"), LayoutForm, false, 50);
    // The box is created without the upper-case rule and this validator, which it owns, enforces
    // the opposite one.
    EdtEmail->setValidator(new ValidadorMinusculas(EdtEmail));
    EdtEmail->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    l->addWidget(Campo(QStringLiteral("E-mail"), EdtEmail, LayoutForm));
    EdtDataNasc = edit("EdtDataNasc", 12);
    EdtDataNasc->setInputMethodHints(Qt::ImhDigitsOnly);
    l->addWidget(Campo(QStringLiteral("Data Nasc."), EdtDataNasc, LayoutForm));
    EdtTelefone = edit("EdtTelefone", 13);
    EdtTelefone->setPlaceholderText(QStringLiteral("Telefone"));
    EdtTelefone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    l->addWidget(Campo(QStringLiteral("Telefone"), EdtTelefone, LayoutForm));
    EdtCelular = edit("EdtCelular", 14);
    EdtCelular->setPlaceholderText(QStringLiteral("Celular"));
    EdtCelular->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    l->addWidget(Campo(QStringLiteral("*Celular"), EdtCelular, LayoutForm));

    LayoutRegime = new QWidget(LayoutForm);
    LayoutRegime->setObjectName(QStringLiteral("LayoutRegime"));
    auto* lr = new QVBoxLayout(LayoutRegime);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(0);
    RadioButtonSimples = new TRadio(QStringLiteral("Simples Nacional"), LayoutRegime);
    RadioButtonSimples->setObjectName(QStringLiteral("RadioButtonSimples"));
    RadioButtonMEI = new TRadio(QStringLiteral("MEI"), LayoutRegime);
    RadioButtonMEI->setObjectName(QStringLiteral("RadioButtonMEI"));
    // Neither button starts checked, so both regime flags can be false in the collected form. Once
    // one is checked, the group keeps exactly one on.
    auto* regime = new QButtonGroup(this);
    regime->addButton(RadioButtonSimples);
    regime->addButton(RadioButtonMEI);
    lr->addWidget(RadioButtonSimples);
    lr->addWidget(RadioButtonMEI);
    l->addWidget(LayoutRegime);

    LayoutMalaDireta = new QWidget(LayoutForm);
    LayoutMalaDireta->setObjectName(QStringLiteral("LayoutMalaDireta"));
    auto* lm = new QHBoxLayout(LayoutMalaDireta);
    lm->setContentsMargins(0, 0, 0, 0);
    lm->addWidget(
        Estilo::Rotulo(QStringLiteral("Mala Direta"), LayoutMalaDireta, QStringLiteral("LabelMalaDireta")),
        1);
    SwitchMalaDireta = new TInterruptor(LayoutMalaDireta);
    SwitchMalaDireta->setObjectName(QStringLiteral("SwitchMalaDireta"));
    SwitchMalaDireta->setChecked(true);
    lm->addWidget(SwitchMalaDireta);
    l->addWidget(LayoutMalaDireta);

    QLabel* nota = Estilo::Rotulo(
        QStringLiteral("*Campos Obrigatórios"), LayoutForm, QStringLiteral("LabelObrigatorios"));
    l->addWidget(nota);
    VertScrollBox->setWidget(conteudo);
    raiz->addWidget(VertScrollBox, 1);

    LabelAguarde = new QLabel(QStringLiteral("Aguarde..."), this);
    LabelAguarde->setObjectName(QStringLiteral("LabelAguarde"));
    LabelAguarde->setAlignment(Qt::AlignCenter);
    LabelAguarde->hide();
    raiz->addWidget(LabelAguarde);

    auto* rodape = new QWidget(this);
    auto* lb = new QHBoxLayout(rodape);
    lb->setContentsMargins(8, 6, 8, 8);
    BtnVoltar = new QPushButton(Estilo::Icone(QStringLiteral("voltar")), QStringLiteral("Voltar"), rodape);
    BtnVoltar->setObjectName(QStringLiteral("BtnVoltar"));
    BtnConfirmar = new QPushButton(
        Estilo::Icone(QStringLiteral("confirmar"), Qt::white), QStringLiteral("Confirmar"), rodape);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setProperty("papel", "primario");
    for (QPushButton* b : { BtnVoltar, BtnConfirmar })
        lb->addWidget(b, 1);
    raiz->addWidget(rodape);

    // clicked fires for the user's action and not for setChecked, which is why FormShow calls
    // AplicaForma itself after setting a button.
    connect(RadioButtonPF, &QRadioButton::clicked, this, &TIncluiCliente::RadioButtonPFClick);
    connect(RadioButtonPJ, &QRadioButton::clicked, this, &TIncluiCliente::RadioButtonPJClick);
    // The mask follows the person type selected at the time of the keystroke.
    AplicaMascara(EdtCnpjCpf,
        [this] { return QString::fromLatin1(RadioButtonPF->isChecked() ? kMascaraCPF : kMascaraCNPJ); });
    AplicaMascara(EdtCep, [] { return QString::fromLatin1(kMascaraCEP); });
    AplicaMascara(EdtDataNasc, [] { return QString::fromLatin1(kMascaraData); });
    AoSair(EdtCnpjCpf, [this] { EdtCnpjCpfExit(); });
    // Phone numbers are formatted on leaving the box, unlike the masked boxes above, which change
    // with each keystroke.
    AoSair(EdtTelefone, [this] { EdtTelefone->setText(FormataTelefone(EdtTelefone->text())); });
    AoSair(EdtCelular, [this] { EdtCelular->setText(FormataTelefone(EdtCelular->text())); });
    connect(BtnConfirmar, &QPushButton::clicked, this, &TIncluiCliente::SpdBtnConfirmarCadastroClick);
    connect(BtnVoltar, &QPushButton::clicked, this, &TIncluiCliente::SpdBtnVoltarClick);

    timer_consulta_cnpj = new QTimer(this);
    timer_consulta_cnpj->setObjectName(QStringLiteral("timer_consulta_cnpj"));
    timer_consulta_cnpj->setSingleShot(true);
    // The short delay returns control to the event loop, so the waiting label can be painted
    // before the lookup starts.
    timer_consulta_cnpj->setInterval(100);
    connect(timer_consulta_cnpj, &QTimer::timeout, this, &TIncluiCliente::ConsultaCnpjTimer);
    Timer_Limpa = new QTimer(this);
    Timer_Limpa->setObjectName(QStringLiteral("Timer_Limpa"));
    Timer_Limpa->setSingleShot(true);
    Timer_Limpa->setInterval(100);
    // The clearing waits until the document check that started it has returned. By the time the
    // focus moves, the document box is empty, so leaving it ends the check at once.
    connect(Timer_Limpa, &QTimer::timeout, this, [this] {
        EdtCnpjCpf->clear();
        EdtNome->clear();
        EdtNome->setFocus();
    });
    // Until a customer is saved or picked, the opener reads -1 here.
    setProperty("IdCliente", -1);
}

void TIncluiCliente::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // A dialog can receive several show events; loading only on the first keeps later ones from
    // overwriting what was typed.
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TIncluiCliente::FormShow()
{
    // The opener must set this property before showing the dialog, as it is read only here.
    pedido = property("pedido").toBool();
    LabelAtendente->setText(principal_.estado.AtendenteNome);
    RadioButtonPF->setChecked(true);
    AplicaForma(false);
    BtnConfirmar->setEnabled(true);
    // This stays -1 even while an existing customer is being edited; only a save or the adoption
    // of a registered customer sets it.
    IdCliente = -1;
    const int codigo = principal_.estado.CodigoCliente;
    // A code other than -1 means editing. If loading fails, the message is shown and the form
    // stays as a blank one for a natural person.
    if (codigo != -1) {
        FormCliente f;
        QString erro;
        if (!CarregaCliente(principal_.dm.db, codigo, &f, &erro)) {
            Mensagens().Mensagem(erro);
        } else {
            (f.pessoaJuridica ? RadioButtonPJ : RadioButtonPF)->setChecked(true);
            // The form type must be applied before the document is set: under the CPF limit of 14
            // characters, "00.000.000/0000-00" would be cut to "00.000.000/000".
            AplicaForma(f.pessoaJuridica);
            EdtCnpjCpf->setText(f.documento);
            // The loaded document is kept so that the later search for duplicates receives it next
            // to the typed one.
            CNPJ_EDIT = f.documento;
            if (f.simplesNacional)
                RadioButtonSimples->setChecked(true);
            else if (f.mei)
                RadioButtonMEI->setChecked(true);
            EdtNome->setText(f.nome);
            EdtFantasia->setText(f.fantasia);
            EdtIERG->setText(f.ieRg);
            EdtEndereco->setText(f.endereco);
            EdtNumero->setText(f.numero);
            EdtCompl->setText(f.complemento);
            EdtBairro->setText(f.bairro);
            EdtCep->setText(f.cep);
            EdtCidade->setText(f.cidade);
            EdtUF->setText(f.uf);
            EdtEmail->setText(f.email);
            EdtDataNasc->setText(f.dataNasc);
            EdtTelefone->setText(f.telefone);
            EdtCelular->setText(f.celular);
            SwitchMalaDireta->setChecked(f.malaDireta);
        }
    }
    // Hiding the row does not change the switch, and Form() still reads its value.
    LayoutMalaDireta->setVisible(principal_.dm.BASE_DADOS != QLatin1Char('F'));
    Devolve();
}

// Switches hints, length limit and visible rows between a person and a company. It clears no
// field: a hidden trade name or regime keeps its value and is still collected by Form().
void TIncluiCliente::AplicaForma(bool juridica)
{
    EdtNome->setPlaceholderText(juridica ? QStringLiteral("Razão Social") : QStringLiteral("Nome"));
    EdtCnpjCpf->setPlaceholderText(juridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    // A CPF has 11 digits and 3 separators, 14 in all; a CNPJ has 14 digits and 4 separators, 18
    // in all. Lowering the limit truncates a longer text already in the box.
    EdtCnpjCpf->setMaxLength(juridica ? 18 : 14);
    EdtIERG->setPlaceholderText(juridica ? QStringLiteral("Insc. Estadual") : QStringLiteral("RG"));
    EdtDataNasc->setPlaceholderText(juridica ? QStringLiteral("Data Abert.") : QStringLiteral("Data Nasc."));
    EdtFantasia->parentWidget()->setVisible(juridica);
    LayoutRegime->setVisible(juridica);
}

void TIncluiCliente::RadioButtonPFClick()
{
    AplicaForma(false);
}

void TIncluiCliente::RadioButtonPJClick()
{
    AplicaForma(true);
}

// Copies the boxes as they are, with mask characters and surrounding spaces.
FormCliente TIncluiCliente::Form() const
{
    FormCliente f;
    f.pessoaJuridica = RadioButtonPJ->isChecked();
    f.documento = EdtCnpjCpf->text();
    f.nome = EdtNome->text();
    f.fantasia = EdtFantasia->text();
    f.ieRg = EdtIERG->text();
    f.endereco = EdtEndereco->text();
    f.numero = EdtNumero->text();
    f.complemento = EdtCompl->text();
    f.bairro = EdtBairro->text();
    f.cep = EdtCep->text();
    f.cidade = EdtCidade->text();
    f.uf = EdtUF->text();
    f.email = EdtEmail->text();
    f.dataNasc = EdtDataNasc->text();
    f.telefone = EdtTelefone->text();
    f.celular = EdtCelular->text();
    f.simplesNacional = RadioButtonSimples->isChecked();
    f.mei = RadioButtonMEI->isChecked();
    f.malaDireta = SwitchMalaDireta->isChecked();
    return f;
}

// "Voltar" stays usable while the form is locked. The disabled Confirmar button doubles as a
// state: SpdBtnVoltarClick then leaves without asking, and confirming does nothing.
void TIncluiCliente::HabilitaForm(bool sim)
{
    LayoutForm->setEnabled(sim);
    BtnConfirmar->setEnabled(sim);
}

void TIncluiCliente::Devolve()
{
    setProperty("IdCliente", IdCliente);
    setProperty("cpf", cpf);
    setProperty("nome", nome);
}

void TIncluiCliente::Fecha(int resultado)
{
    // Closing takes the focus from the current box; the flag must be set first, or that could
    // start the document check during the exit.
    fechando_ = true;
    // The properties have to be written before done(), because the opener may read them as soon as
    // the dialog ends.
    Devolve();
    done(resultado);
}

// ---------------------------------------------------------------- document check

void TIncluiCliente::EdtCnpjCpfExit()
{
    // The messages below move the focus too, so without verificando_ the check could start again
    // inside itself.
    if (fechando_ || verificando_)
        return;
    BtnConfirmar->setEnabled(true);
    QString doc = EdtCnpjCpf->text();
    if (doc.isEmpty())
        return;
    verificando_ = true;
    // The destructor resets the flag on each of the many returns below.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim { verificando_ };
    if (!ValidaCNPJ_CPF(doc)) {
        // OK goes back to the box with the number selected for retyping; Cancel empties it.
        if (Mensagens().OkCancelar(QString::fromUtf8(kPerguntaDocumentoInvalidoCadastro))) {
            EdtCnpjCpf->setFocus();
            EdtCnpjCpf->selectAll();
        } else {
            EdtCnpjCpf->clear();
        }
        return;
    }
    // The check receives doc as a modifiable string, and whatever it holds afterwards goes back
    // into the box.
    EdtCnpjCpf->setText(doc);
    ClienteRegistrado c;
    QString erro;
    if (!ProcuraDocumento(principal_.dm, doc, CNPJ_EDIT, &c, &erro)) {
        Mensagens().Mensagem(erro);
        return;
    }
    if (c.registrado) {
        EdtNome->setText(c.nome);
        // The form is locked as soon as the document turns out to be registered; the branches
        // below decide whether it opens again.
        HabilitaForm(false);
        if (c.bloqueado) {
            // A blocked customer takes no order and is not registered again: only "Voltar".
            Mensagens().Mensagem(MensagemJaCadastradoBloqueado(c.nome, c.motivo));
            return;
        }
        if (pedido) {
            // Yes adopts the registered customer for the order, in the session as well as in the
            // results. No leaves the screen without a further question, since Confirmar is
            // disabled at this point.
            if (Mensagens().SimNao(PerguntaJaCadastrado())) {
                IdCliente = c.clienteId;
                principal_.estado.CodigoCliente = c.clienteId;
                cpf = c.cnpjCpf;
                nome = c.nome;
                Fecha(QDialog::Accepted);
            } else {
                SpdBtnVoltarClick();
            }
            return;
        }
        Mensagens().Mensagem(MensagemJaCadastrado(c.codigo));
        // Unlocking comes before the timer because its handler puts the focus in the name box, and
        // a disabled box cannot take it.
        HabilitaForm(true);
        Timer_Limpa->start();
        return;
    }
    // Only a company number goes on to the lookup: "000.000.000-00" has 11 digits and ends here.
    if (uUtil::SoNumeros(doc).size() != 14)
        return;
    // With name and address both blank the lookup starts unasked; otherwise the user must agree,
    // as the answer can overwrite what is there.
    const bool preenchido = !EdtNome->text().trimmed().isEmpty() || !EdtEndereco->text().trimmed().isEmpty();
    if (!preenchido || Mensagens().SimNao(QString::fromUtf8(kPerguntaSefaz)))
        IniciaConsultaCnpj(doc);
}

// ---------------------------------------------------------------- company lookup

void TIncluiCliente::IniciaConsultaCnpj(const QString& cnpj)
{
    LabelAguarde->show();
    // The timer's slot takes no argument, so the number waits in this member.
    cnpjConsulta_ = cnpj;
    timer_consulta_cnpj->start();
}

void TIncluiCliente::ConsultaCnpjTimer()
{
    timer_consulta_cnpj->stop();
    const ServicoCnpj s = ServicoCnpjDe(principal_.dm.cfg);
    const QString cnpj = cnpjConsulta_;
    // The task works on copies of the settings and the number, not on the dialog. The QPointer
    // becomes null if the dialog is destroyed before the answer arrives, and the answer is then
    // dropped.
    QPointer<TIncluiCliente> guarda(this);
    EmSegundoPlano<RespostaCnpj>(
        this, QStringLiteral("Aguarde..."), [s, cnpj] { return ConsultaCnpj(s, cnpj); },
        [guarda](const RespostaCnpj& r) {
            if (!guarda)
                return;
            guarda->PreencheComConsulta(r);
        });
}

void TIncluiCliente::PreencheComConsulta(const RespostaCnpj& r)
{
    LabelAguarde->hide();
    // An answer carrying a message fills no box.
    if (!r.mensagem.isEmpty()) {
        Mensagens().Mensagem(r.mensagem);
    } else {
        const struct {
            const char* membro;
            QLineEdit* box;
        } mapa[] = { { "Nome", EdtNome }, { "Fantasia", EdtFantasia }, { "DataNasc", EdtDataNasc },
            { "Endereco", EdtEndereco }, { "Numero", EdtNumero }, { "Complemento", EdtCompl },
            { "Bairro", EdtBairro }, { "Cidade", EdtCidade }, { "UF", EdtUF }, { "CEP", EdtCep },
            { "Email", EdtEmail }, { "Telefone", EdtTelefone }, { "InscEstadual", EdtIERG } };
        for (const auto& m : mapa) {
            const auto it = r.campos.constFind(QString::fromLatin1(m.membro));
            // A field absent from the answer leaves its box alone, while one present with an empty
            // value clears it. The mobile number is not in the table, so it always has to be
            // typed.
            if (it == r.campos.constEnd())
                continue;
            // The boxes keep their own case rule and length.
            m.box->setText(m.box == EdtEmail ? it.value().toLower() : it.value().toUpper());
        }
    }
    // Emitted after an error message as well as after a successful fill, so a listener hears of
    // either ending.
    Q_EMIT consultaCnpjTerminou();
}

// ---------------------------------------------------------------- save and leave

void TIncluiCliente::SpdBtnConfirmarCadastroClick()
{
    if (!BtnConfirmar->isEnabled())
        return;
    const FormCliente f = Form();
    // One missing field is reported at a time; its box gets the focus and is scrolled into view,
    // and nothing is saved.
    const CampoFaltando falta = CampoObrigatorioFaltando(f);
    if (falta.campo != CampoCliente::Nenhum) {
        Mensagens().Mensagem(falta.mensagem);
        QLineEdit* box = nullptr;
        switch (falta.campo) {
        case CampoCliente::Nome:
            box = EdtNome;
            break;
        case CampoCliente::Documento:
            box = EdtCnpjCpf;
            break;
        case CampoCliente::Endereco:
            box = EdtEndereco;
            break;
        case CampoCliente::Numero:
            box = EdtNumero;
            break;
        case CampoCliente::Cidade:
            box = EdtCidade;
            break;
        case CampoCliente::UF:
            box = EdtUF;
            break;
        case CampoCliente::Celular:
        // Nenhum was excluded by the enclosing test and is listed only to complete the switch.
        case CampoCliente::Nenhum:
            box = EdtCelular;
            break;
        }
        // The focus moves without running the document check of the box it leaves.
        verificando_ = true;
        box->setFocus();
        verificando_ = false;
        VertScrollBox->ensureWidgetVisible(box);
        return;
    }
    // The session's code goes along with the form, and -1 there stands for no existing customer. A
    // failed save shows its message and keeps the form open with its contents.
    const ResultadoGravacao r = GravaCliente(principal_.dm, f, principal_.estado.CodigoCliente);
    if (!r.ok) {
        Mensagens().Mensagem(r.mensagem);
        return;
    }
    // These three must be set before Fecha, which copies them into the properties the opener
    // reads.
    IdCliente = r.idCliente;
    cpf = r.cpf;
    nome = r.nome;
    principal_.AtualizaContagensMenu();
    Fecha(QDialog::Accepted);
}

void TIncluiCliente::SpdBtnVoltarClick()
{
    bool vazio = true;
    for (QLineEdit* e : { EdtNome, EdtFantasia, EdtCnpjCpf, EdtIERG, EdtEndereco, EdtNumero, EdtCompl,
             EdtBairro, EdtCidade, EdtUF, EdtTelefone, EdtCelular, EdtEmail })
        vazio = vazio && e->text().isEmpty();
    // There is nothing to confirm when the listed boxes are all empty or the form is locked after
    // finding a registered customer. Otherwise the user is asked, and Cancel returns to the form.
    if (vazio || !BtnConfirmar->isEnabled()) {
        Fecha(QDialog::Rejected);
        return;
    }
    if (Mensagens().OkCancelar(QString::fromUtf8(kPerguntaCancelarCadastro)))
        Fecha(QDialog::Rejected);
}

void TIncluiCliente::keyPressEvent(QKeyEvent* ev)
{
    // Escape, the back key and Enter never close the screen by themselves.
    if (ev->key() == Qt::Key_Escape || ev->key() == Qt::Key_Back || ev->key() == Qt::Key_Return
        || ev->key() == Qt::Key_Enter) {
        // Passed on to QDialog, Escape would reject the dialog and Enter could press its default
        // button; accepting the event stops both.
        ev->accept();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void TIncluiCliente::keyReleaseEvent(QKeyEvent* ev)
{
    // With the on-screen keyboard closed, the release of the back key ends here. With it open, the
    // event goes on to the base class.
    if (ev->key() == Qt::Key_Back && !principal_.Teclado_aberto) {
        ev->accept();
        return;
    }
    QDialog::keyReleaseEvent(ev);
}

} // namespace vendas
