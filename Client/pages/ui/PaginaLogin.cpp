/*
 * Builds the login page: a header with the settings button, and below it a centred column with the
 * user box, the password box, the access type and the login button. It checks no credentials and
 * connects no signals directly; other code does that through the public pointers once the
 * constructor has run.
 */
#include "pages/ui/PaginaLogin.h"

#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

PaginaLogin::PaginaLogin(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemLogin"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Talvora Vendas"), this);
    SpeedButtonConfig = new QToolButton(cab);
    SpeedButtonConfig->setObjectName(QStringLiteral("SpeedButtonConfig"));
    SpeedButtonConfig->setProperty("papel", "cabecalho");
    SpeedButtonConfig->setIcon(Estilo::Icone(QStringLiteral("engrenagem"), Qt::white));
    SpeedButtonConfig->setIconSize(QSize(28, 28));
    SpeedButtonConfig->setToolTip(QStringLiteral("Configurações"));
    // The header arrives with its layout already set, so the button is appended after what is
    // there. This relies on layout() not being null.
    cab->layout()->addWidget(SpeedButtonConfig);
    raiz->addWidget(cab);

    // The form keeps a readable width on a wide screen, centred.
    QWidget* area = nullptr;
    // Two widgets come back: the column that receives the form, and through the second argument
    // the outer area that centres it. The area, not the column, goes into the page layout at the
    // end.
    auto* corpo = TColunaLegivel::Centrada(this, &area);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(24, 28, 24, 24);
    l->setSpacing(8);
    auto* boasVindas = new QLabel(QStringLiteral("Bem-vindo"), corpo);
    boasVindas->setProperty("papel", "secao");
    boasVindas->setStyleSheet(QStringLiteral("font-size: 22px;"));
    l->addWidget(boasVindas);
    l->addSpacing(12);

    LabelUsuario = Estilo::Rotulo(QStringLiteral("Usuário"), corpo, QStringLiteral("LabelUsuario"));
    EditUsuario = CriaEdit(
        QStringLiteral("EditUsuario"), QStringLiteral("Digite o nome do usuário"), corpo, true, 50);
    LabelSenha = Estilo::Rotulo(QStringLiteral("Senha"), corpo, QStringLiteral("LabelSenha"));
    EditSenha = CriaEdit(QStringLiteral("EditSenha"), QStringLiteral("Digite a senha"), corpo, false, 50);
    EditSenha->setEchoMode(QLineEdit::Password);
    // Created without text, so the line stays blank until other code writes the access type.
    LabelTipoUsuario = new QLabel(corpo);
    LabelTipoUsuario->setObjectName(QStringLiteral("LabelTipoUsuario"));
    LabelTipoUsuario->setProperty("papel", "rotulo");
    BtnLogin = new QPushButton(QStringLiteral("Entrar"), corpo);
    BtnLogin->setObjectName(QStringLiteral("BtnLogin"));
    BtnLogin->setProperty("papel", "primario");
    BtnLogin->setIcon(Estilo::Icone(QStringLiteral("entrar"), Qt::white));
    BtnLogin->setIconSize(QSize(24, 24));
    BtnLogin->setMinimumHeight(52);

    l->addWidget(LabelUsuario);
    l->addWidget(EditUsuario);
    l->addSpacing(6);
    l->addWidget(LabelSenha);
    l->addWidget(EditSenha);
    l->addSpacing(4);
    l->addWidget(LabelTipoUsuario);
    l->addSpacing(18);
    l->addWidget(BtnLogin);
    // Takes the spare height, keeping the form at the top of the area.
    l->addStretch();
    raiz->addWidget(area, 1);
}

} // namespace vendas
