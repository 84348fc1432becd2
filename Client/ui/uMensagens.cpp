#include "ui/uMensagens.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace vendas {

namespace {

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
    default:
        return Resposta::Cancelar;
    }
}

Resposta MostraDialogo(const QString& texto, Botoes botoes)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("DialogoMensagem"));
    dlg.setWindowTitle(QStringLiteral("Talvora Vendas"));
    dlg.setModal(true);
    auto* layout = new QVBoxLayout(&dlg);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(18);
    auto* label = new QLabel(texto, &dlg);
    label->setObjectName(QStringLiteral("LabelMensagem"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(260);
    layout->addWidget(label);
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    const QList<BotaoDef> defs = BotoesDe(botoes);
    Resposta resposta = Negativa(botoes);
    for (int i = 0; i < defs.size(); ++i) {
        const BotaoDef d = defs.at(i);
        auto* b = new QPushButton(QString::fromUtf8(d.texto), &dlg);
        b->setObjectName(QString::fromLatin1(d.nome));
        b->setProperty("papel", i == defs.size() - 1 ? "primario" : "secundario");
        b->setMinimumSize(96, 46);
        b->setAutoDefault(i == defs.size() - 1);
        b->setDefault(i == defs.size() - 1);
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

MensagensRoteiro::MensagensRoteiro()
    : anterior_(g_servico)
{
    g_servico = this;
}

MensagensRoteiro::~MensagensRoteiro()
{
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
    registros << Registro { texto, Botoes::Ok, Resposta::Ok };
}

Resposta MensagensRoteiro::Pergunta(const QString& texto, Botoes botoes)
{
    Resposta r;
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
