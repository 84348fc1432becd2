/*
 * Shows messages and questions through one replaceable service, held in a file-wide pointer that
 * Mensagens() reads on each call. The dialog service hands both kinds to MostraDialogo, which dims
 * the window in use, runs a modal dialog and returns the button pressed. The console and script
 * services open no window. What they share is Negativa, the answer given when nobody chose one.
 */
#include "ui/uMensagens.h"

#include "ui/Loading.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>

namespace vendas {

namespace {

// Not owned. Null stands for the dialog service, so whoever sets an object here must reset the
// pointer before that object is destroyed.
MensagemServico* g_servico = nullptr;

MensagensDialogo& Dialogo()
{
    static MensagensDialogo d;
    return d;
}

struct BotaoDef {
    const char* texto;
    const char* nome;
    Resposta resposta;
};

// Buttons run from left to right with the affirmative one last. MostraDialogo relies on that
// order: it makes the last entry the primary and default button.
QList<BotaoDef> BotoesDe(Botoes b)
{
    switch (b) {
    case Botoes::OkCancelar:
        return { { "Cancelar", "BtnCancelar", Resposta::Cancelar }, { "OK", "BtnOk", Resposta::Ok } };
    case Botoes::SimNao:
        return { { "Não", "BtnNao", Resposta::Nao }, { "Sim", "BtnSim", Resposta::Sim } };
    case Botoes::SimNaoCancelar:
        return { { "Cancelar", "BtnCancelar", Resposta::Cancelar }, { "Não", "BtnNao", Resposta::Nao },
            { "Sim", "BtnSim", Resposta::Sim } };
    case Botoes::Ok:
        break;
    }
    return { { "OK", "BtnOk", Resposta::Ok } };
}

// The cautious answer: the one that changes nothing.
Resposta Negativa(Botoes b)
{
    switch (b) {
    case Botoes::Ok:
        return Resposta::Ok;
    case Botoes::SimNao:
        return Resposta::Nao;
    // Both sets that have a Cancel button land here, so SimNaoCancelar falls back to Cancelar and
    // not to Nao.
    default:
        return Resposta::Cancelar;
    }
}

// While a message is open the window behind it is dimmed, the same on every page, so that the
// white box stands out from the white boxes of the page. A busy overlay on that window steps
// aside meanwhile (two dark layers would make one page darker than another) and comes back when
// the message is answered.
class Escurecimento : public QWidget {
public:
    explicit Escurecimento(QWidget* janela)
        : QWidget(janela)
    {
        setObjectName(QStringLiteral("FundoMensagem"));
        setAttribute(Qt::WA_NoSystemBackground);
        // The search covers all descendants, but only overlays visible now are taken, so the
        // destructor never shows one that was already hidden.
        for (QWidget* w : janela->findChildren<QWidget*>())
            if (w->isVisible()
                && (w->inherits("vendas::TAguarde") || w->inherits("vendas::SobreposicaoCarregando"))) {
                // The mark says this message hid the overlay. The destructor shows it again only
                // while the mark is set, so clearing it during the message keeps the overlay
                // hidden.
                w->setProperty(kAfastadaPelaMensagem, true);
                w->hide();
                ocultas_ << w;
            }
        setGeometry(janela->rect());
        show();
        raise();
    }
    ~Escurecimento() override
    {
        // An overlay may be destroyed while the message is open; its QPointer is then null and is
        // skipped.
        for (const QPointer<QWidget>& w : ocultas_)
            if (w && w->property(kAfastadaPelaMensagem).toBool()) {
                w->setProperty(kAfastadaPelaMensagem, false);
                w->show();
            }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 128));
    }

private:
    QList<QPointer<QWidget>> ocultas_;
};

// The window the message belongs over: the screen being used. With no active window (the focus
// went nowhere after another dialog closed) it is the visible application window.
QWidget* JanelaDaMensagem()
{
    // A modal dialog comes first, because a message raised from it must have it as parent to
    // appear above it.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

Resposta MostraDialogo(const QString& texto, Botoes botoes)
{
    QWidget* janela = JanelaDaMensagem();
    // Declared before the dialog, so it is destroyed after it: the dimming lifts and the overlays
    // return only once the dialog is gone.
    std::unique_ptr<Escurecimento> fundo;
    if (janela && janela->isVisible())
        fundo = std::make_unique<Escurecimento>(janela);
    QDialog dlg(janela);
    dlg.setObjectName(QStringLiteral("DialogoMensagem"));
    dlg.setWindowTitle(QStringLiteral("Talvora Vendas"));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(18);
    auto* label = new QLabel(texto, &dlg);
    label->setObjectName(QStringLiteral("LabelMensagem"));
    label->setWordWrap(true);
    // Plain text keeps characters such as < and & in a message from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(260);
    layout->addWidget(label);
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    const QList<BotaoDef> defs = BotoesDe(botoes);
    // Starts at the cautious answer, which stands if the dialog closes without a button. Esc on a
    // SimNao question therefore returns Nao.
    Resposta resposta = Negativa(botoes);
    for (int i = 0; i < defs.size(); ++i) {
        const BotaoDef d = defs.at(i);
        auto* b = new QPushButton(QString::fromUtf8(d.texto), &dlg);
        b->setObjectName(QString::fromLatin1(d.nome));
        b->setProperty("papel", i == defs.size() - 1 ? "primario" : "secundario");
        b->setMinimumSize(96, 46);
        // With auto-default off on the other buttons, Enter triggers the last one unless another
        // default is set.
        b->setAutoDefault(i == defs.size() - 1);
        b->setDefault(i == defs.size() - 1);
        // Every button calls accept(), so the result of exec() says nothing about the choice; the
        // answer travels through resposta. The reference is good because exec() returns before
        // resposta goes out of scope, while d is copied since it ends with each loop pass.
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &resposta, d] {
            resposta = d.resposta;
            dlg.accept();
        });
        linha->addWidget(b);
    }
    layout->addLayout(linha);
    dlg.exec();
    return resposta;
}

} // namespace

MensagemServico& Mensagens()
{
    return g_servico ? *g_servico : Dialogo();
}

void DefineMensagens(MensagemServico* servico)
{
    g_servico = servico;
}

void MensagensDialogo::Mensagem(const QString& texto)
{
    MostraDialogo(texto, Botoes::Ok);
}

Resposta MensagensDialogo::Pergunta(const QString& texto, Botoes botoes)
{
    return MostraDialogo(texto, botoes);
}

void MensagensConsole::Mensagem(const QString& texto)
{
    std::fprintf(stderr, "vendas: %s\n", texto.toLocal8Bit().constData());
    std::fflush(stderr);
}

Resposta MensagensConsole::Pergunta(const QString& texto, Botoes botoes)
{
    Mensagem(texto);
    return Negativa(botoes);
}

// The service in use is saved before this object takes its place, so scripts can be nested and
// each gives way to the one before it.
MensagensRoteiro::MensagensRoteiro()
    : anterior_(g_servico)
{
    g_servico = this;
}

MensagensRoteiro::~MensagensRoteiro()
{
    // Restores only if this script is still in use; a service set later through DefineMensagens is
    // left in place.
    if (g_servico == this)
        g_servico = anterior_;
}

QStringList MensagensRoteiro::Textos() const
{
    QStringList r;
    for (const Registro& reg : registros)
        r << reg.texto;
    return r;
}

void MensagensRoteiro::Mensagem(const QString& texto)
{
    // A plain message is recorded but takes no queued answer, so the queue stays in step with the
    // questions alone.
    registros << Registro { texto, Botoes::Ok, Resposta::Ok };
}

Resposta MensagensRoteiro::Pergunta(const QString& texto, Botoes botoes)
{
    Resposta r;
    // Answers leave in the order they were queued. With only Sim queued, two SimNao questions get
    // Sim and then Nao, and semResposta becomes 1.
    if (respostas_.isEmpty()) {
        r = Negativa(botoes);
        ++semResposta;
    } else {
        r = respostas_.takeFirst();
    }
    registros << Registro { texto, botoes, r };
    return r;
}

} // namespace vendas
