/*
 * Builds the settings page: a scrolling form with two groups of fields, then links and information
 * labels, and a button bar that stays below the scroll box. Each group lives in its own container
 * widget, so other code can show or hide it with one call; neither is hidden here. The constructor
 * connects no signals directly and loads no stored settings. It sets up input limits, names and
 * layout, and leaves the controls in public pointers for the code that gives them values and
 * behaviour.
 */
#include "pages/ui/PaginaConfig.h"

#include "ui/uComponentes.h"
#include "ui/uEstilo.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace vendas {

namespace {

// No font or colour is set here: the label only carries the dynamic property "papel", which style
// sheet rules can select on. Setting it before the label is first shown matters, since Qt does not
// restyle a widget by itself when such a property changes later.
QLabel* Secao(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setProperty("papel", "secao");
    return l;
}

// Only prepares the look and the touch height of the label; what a tap does has to be connected by
// the code that uses the page.
TRotuloClicavel* Link(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* l = new TRotuloClicavel(texto, pai);
    l->setObjectName(nome);
    l->setProperty("papel", "link");
    l->setCursor(Qt::PointingHandCursor);
    l->setMinimumHeight(Estilo::kAlvoToque);
    return l;
}

} // namespace

// Widgets are created in the order they appear within each group, because Qt's default Tab order
// follows creation and not the layout. Keep that order when inserting a field, or set the Tab
// order explicitly.
PaginaConfig::PaginaConfig(QWidget* pai)
    : QWidget(pai)
{
    setObjectName(QStringLiteral("TabItemConfig"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    raiz->addWidget(Estilo::Cabecalho(QStringLiteral("Configurações"), this));

    VertScrollBoxConfig = new QScrollArea(this);
    VertScrollBoxConfig->setObjectName(QStringLiteral("VertScrollBoxConfig"));
    VertScrollBoxConfig->setWidgetResizable(true);
    VertScrollBoxConfig->setFrameShape(QFrame::NoFrame);
    VertScrollBoxConfig->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form keeps a readable width on a wide screen, centred.
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("LayoutConfigConteudo"));
    auto* lc = new QVBoxLayout(conteudo);
    lc->setContentsMargins(0, 0, 0, 0);
    auto* corpo = new TColunaLegivel(conteudo);
    // The column is centred sideways but takes the full height, so the surplus on a tall window is
    // absorbed by the stretch at the end of the form's own layout.
    lc->addWidget(corpo, 1, Qt::AlignHCenter);
    auto* l = new QVBoxLayout(corpo);
    l->setContentsMargins(20, 14, 20, 14);
    l->setSpacing(6);

    // Technician-code group.
    LayoutConfigSenha = new QWidget(corpo);
    LayoutConfigSenha->setObjectName(QStringLiteral("LayoutConfigSenha"));
    auto* ls = new QVBoxLayout(LayoutConfigSenha);
    ls->setContentsMargins(0, 0, 0, 0);
    ls->setSpacing(6);
    ls->addWidget(Estilo::Rotulo(QStringLiteral("Código do técnico"), LayoutConfigSenha));
    EdtSenha = CriaEdit(QStringLiteral("EdtSenha"), QStringLiteral("Código"), LayoutConfigSenha);
    // Masks only what is drawn; text() still returns the code as typed.
    EdtSenha->setEchoMode(QLineEdit::Password);
    // Both flags are requests to the input method: a numeric keyboard, and no storing of the text
    // for predictions. Neither one restricts what the box accepts.
    EdtSenha->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData);
    ls->addWidget(EdtSenha);
    ls->addWidget(Secao(QStringLiteral("Configurações de impressão"), LayoutConfigSenha));
    EditConfigIP = CriaEdit(
        QStringLiteral("EditConfigIP"), QStringLiteral("DataSnap IP"), LayoutConfigSenha, false, 50);
    EditConfigPorta = CriaEdit(
        QStringLiteral("EditConfigPorta"), QStringLiteral("DataSnap Porta"), LayoutConfigSenha, false, 5);
    EditConfigPorta->setInputMethodHints(Qt::ImhDigitsOnly);
    EditConfigUsuario = CriaEdit(QStringLiteral("EditConfigUsuario"), QStringLiteral("DataSnap Usuario"),
        LayoutConfigSenha, false, 50);
    EditConfigSenha = CriaEdit(
        QStringLiteral("EditConfigSenha"), QStringLiteral("DataSnap Senha"), LayoutConfigSenha, false, 50);
    EditConfigSenha->setEchoMode(QLineEdit::Password);
    // Each box says what it holds once it is filled and its prompt is gone: the names the print
    // call gives these values.
    const std::pair<const char*, QLineEdit*> impressao[]
        = { { "LabelConfigIP", EditConfigIP }, { "LabelConfigPorta", EditConfigPorta },
              { "LabelConfigUsuario", EditConfigUsuario }, { "LabelConfigSenha", EditConfigSenha } };
    // Runs parallel to the array above: the caption at each index belongs to the box at the same
    // index there.
    const QString legendas[] = { QStringLiteral("IP"), QStringLiteral("Porta"), QStringLiteral("Usuário"),
        QStringLiteral("Senha") };
    // Index 2, for example, puts the caption "Usuário", named LabelConfigUsuario, directly above
    // EditConfigUsuario. A fifth setting needs an entry in both arrays and a higher bound. The
    // boxes must exist before the array is built, since it copies their pointers.
    for (int i = 0; i < 4; ++i) {
        ls->addWidget(
            Estilo::Rotulo(legendas[i], LayoutConfigSenha, QString::fromLatin1(impressao[i].first)));
        ls->addWidget(impressao[i].second);
    }
    l->addWidget(LayoutConfigSenha);

    // Provisioning group.
    LayoutConfigServidor = new QWidget(corpo);
    LayoutConfigServidor->setObjectName(QStringLiteral("LayoutConfigServidor"));
    auto* lv = new QVBoxLayout(LayoutConfigServidor);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(6);
    EdtEmpresa
        = CriaEdit(QStringLiteral("EdtEmpresa"), QStringLiteral("Empresa"), LayoutConfigServidor, false, 9);
    // The upper bound of nine nines stays below 2147483647, so an accepted number fits a 32-bit
    // int, and the lower bound of 0 keeps out a minus sign. An empty box is still possible,
    // because the validator treats it as unfinished input, so readers must handle empty text.
    EdtEmpresa->setValidator(new QIntValidator(0, 999999999, EdtEmpresa));
    EdtFilial
        = CriaEdit(QStringLiteral("EdtFilial"), QStringLiteral("Filial"), LayoutConfigServidor, false, 9);
    EdtFilial->setValidator(new QIntValidator(0, 999999999, EdtFilial));
    CmbBoxTipoUsuario = new QComboBox(LayoutConfigServidor);
    CmbBoxTipoUsuario->setObjectName(QStringLiteral("CmbBoxTipoUsuario"));
    // The first entry becomes current as soon as the list is filled, so the box starts at index 0,
    // "Usuário"; index 1 is "Representante". Code that reads the index depends on this order.
    CmbBoxTipoUsuario->addItems({ QStringLiteral("Usuário"), QStringLiteral("Representante") });
    EnterComoTab::Instala(CmbBoxTipoUsuario);
    // "MATRIZ" here and "ONLINE" below are prompts, not default values: a box left alone still
    // returns empty text.
    EdtLocal
        = CriaEdit(QStringLiteral("EdtLocal"), QStringLiteral("MATRIZ"), LayoutConfigServidor, false, 50);
    EdtBase = CriaEdit(QStringLiteral("EdtBase"), QStringLiteral("ONLINE"), LayoutConfigServidor, false, 8);
    lv->addWidget(Estilo::Rotulo(QStringLiteral("Empresa"), LayoutConfigServidor));
    lv->addWidget(EdtEmpresa);
    lv->addWidget(Estilo::Rotulo(QStringLiteral("Filial"), LayoutConfigServidor));
    lv->addWidget(EdtFilial);
    lv->addWidget(Estilo::Rotulo(QStringLiteral("Tipo"), LayoutConfigServidor));
    lv->addWidget(CmbBoxTipoUsuario);
    lv->addWidget(Estilo::Rotulo(QStringLiteral("Local"), LayoutConfigServidor));
    lv->addWidget(EdtLocal);
    lv->addWidget(Estilo::Rotulo(QStringLiteral("Base"), LayoutConfigServidor));
    lv->addWidget(EdtBase);
    // The row has no parent until addLayout attaches it to the group below. The text takes the
    // stretch, which pushes the switch to the right edge.
    auto* linhaFoto = new QHBoxLayout;
    linhaFoto->addWidget(new QLabel(QStringLiteral("Exibir imagem dos produtos?"), LayoutConfigServidor), 1);
    SwitchConfigExibeFoto = new TInterruptor(LayoutConfigServidor);
    SwitchConfigExibeFoto->setObjectName(QStringLiteral("SwitchConfigExibeFoto"));
    linhaFoto->addWidget(SwitchConfigExibeFoto);
    lv->addLayout(linhaFoto);
    l->addWidget(LayoutConfigServidor);

    // Links and device details.
    l->addSpacing(10);
    LabelRestaura = Link(QStringLiteral("LabelRestaura"), QStringLiteral("Restaurar Base"), corpo);
    LabelPoliticaPrivacidade
        = Link(QStringLiteral("LabelPoliticaPrivacidade"), QStringLiteral("Política de Privacidade"), corpo);
    // Starts with the caption alone; the identifier has to be added by other code.
    LabelIMEI = Link(QStringLiteral("LabelIMEI"), QStringLiteral("IMEI:"), corpo);
    LabelAppVersion = new QLabel(corpo);
    LabelAppVersion->setObjectName(QStringLiteral("LabelAppVersion"));
    LabelAppVersion->setProperty("papel", "rotulo");
    // A link answers taps on its text only, not across the empty rest of the row.
    for (QLabel* link : { static_cast<QLabel*>(LabelRestaura), static_cast<QLabel*>(LabelPoliticaPrivacidade),
             static_cast<QLabel*>(LabelIMEI) })
        l->addWidget(link, 0, Qt::AlignLeft);
    l->addWidget(LabelAppVersion);
    STATUS = new QLabel(corpo);
    STATUS->setObjectName(QStringLiteral("STATUS"));
    // A long message breaks into more lines instead of widening the form, which has no horizontal
    // scroll bar.
    STATUS->setWordWrap(true);
    l->addWidget(STATUS);
    l->addStretch();
    // Done once the content has its layout, as QScrollArea requires; the scroll box then owns the
    // content.
    VertScrollBoxConfig->setWidget(conteudo);
    raiz->addWidget(VertScrollBoxConfig, 1);

    // Placed outside the scroll box, so the buttons stay reachable at any scroll position.
    // Adiciona returns the button it makes, and the page keeps that pointer so handlers can be
    // connected.
    HorzScrollBoxConfig = new TBarraBotoes(QStringLiteral("HorzScrollBoxConfig"), 1, this);
    BtnConfigVoltar = HorzScrollBoxConfig->Adiciona(
        QStringLiteral("BtnConfigVoltar"), QStringLiteral("Voltar"), QStringLiteral("voltar"));
    BtnConfigConfirmar = HorzScrollBoxConfig->Adiciona(
        QStringLiteral("BtnConfigConfirmar"), QStringLiteral("Confirmar"), QStringLiteral("confirmar"));
    // The line break splits the caption in two, which keeps this button narrower.
    ButtonSuporte = HorzScrollBoxConfig->Adiciona(
        QStringLiteral("ButtonSuporte"), QStringLiteral("Enviar Base\nSuporte"), QStringLiteral("suporte"));
    raiz->addWidget(HorzScrollBoxConfig);
}

} // namespace vendas
