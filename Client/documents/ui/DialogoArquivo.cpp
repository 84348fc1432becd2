#include "documents/ui/DialogoArquivo.h"

#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <memory>

namespace vendas {

namespace {

DialogoArquivo* g_dialogo = nullptr;

// Qt's dialog lays its controls out for a desktop: a side panel of places, the name box with the
// buttons stacked beside it, two view buttons. On a phone it becomes one column of controls a
// thumb can use. The parts are found by the names Qt gives them; a part Qt does not have (another
// version) is left as it is.
void FormaDeTelefone(QFileDialog* d)
{
    auto parte = [d](const char* nome) { return d->findChild<QWidget*>(QString::fromLatin1(nome)); };
    // Hidden: the places panel, the view switches, the history arrows (the folder list and "up"
    // do their work) and the folder's caption.
    for (const char* nome :
        { "sidebar", "listModeButton", "detailModeButton", "backButton", "forwardButton", "lookInLabel" })
        if (QWidget* w = parte(nome))
            w->hide();
    for (const char* nome : { "toParentButton", "newFolderButton" })
        if (QWidget* w = parte(nome))
            w->setMinimumSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
    if (auto* combo = qobject_cast<QComboBox*>(parte("lookInCombo"))) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
        combo->setMinimumHeight(Estilo::kAlvoToque);
    }
    if (auto* tipo = qobject_cast<QComboBox*>(parte("fileTypeCombo"))) {
        tipo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        tipo->setMinimumContentsLength(6);
        tipo->setMinimumHeight(Estilo::kAlvoToque);
    }
    if (QWidget* nome = parte("fileNameEdit"))
        nome->setMinimumHeight(Estilo::kAlvoToque);
    auto* grade = qobject_cast<QGridLayout*>(d->layout());
    auto* botoes = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QWidget* rotuloNome = parte("fileNameLabel");
    QWidget* caixaNome = parte("fileNameEdit");
    QWidget* rotuloTipo = parte("fileTypeLabel");
    QWidget* caixaTipo = parte("fileTypeCombo");
    if (!grade || !botoes || !rotuloNome || !caixaNome || !rotuloTipo || !caixaTipo)
        return;
    // The folder row takes the whole width (its caption is hidden), each caption goes above its
    // box, and the buttons share a row at the foot.
    QWidget* pasta = parte("lookInCombo");
    for (int i = 0; pasta && i < grade->count(); ++i) {
        QLayout* l = grade->itemAt(i)->layout();
        if (!l || l->indexOf(pasta) < 0)
            continue;
        int linhaPasta = 0, coluna = 0, linhas = 0, colunas = 0;
        grade->getItemPosition(i, &linhaPasta, &coluna, &linhas, &colunas);
        grade->addItem(grade->takeAt(i), linhaPasta, 0, linhas, 3);
        break;
    }
    int linha = 2;
    for (QWidget* w : { rotuloNome, caixaNome, rotuloTipo, caixaTipo }) {
        grade->removeWidget(w);
        grade->addWidget(w, linha++, 0, 1, 3);
    }
    grade->removeWidget(botoes);
    botoes->setOrientation(Qt::Horizontal);
    for (QAbstractButton* b : botoes->buttons()) {
        b->setMinimumHeight(Estilo::kAlvoToque);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    grade->addWidget(botoes, linha, 0, 1, 3);
}

} // namespace

DialogoArquivo& DialogoArquivo::Atual()
{
    static DialogoArquivoSistema sistema;
    return g_dialogo ? *g_dialogo : sistema;
}

void DialogoArquivo::Define(DialogoArquivo* dialogo)
{
    g_dialogo = dialogo;
}

QString DialogoArquivoSistema::PastaDocumentos()
{
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documentos.isEmpty() && QDir().mkpath(documentos))
        return documentos;
    return QDir::homePath();
}

QFileDialog* DialogoArquivoSistema::Cria(QWidget* pai, const QString& titulo, const QString& pasta,
    const QString& nome, const QString& filtro, const QString& extensao)
{
    auto* d = new QFileDialog(pai, titulo, pasta, filtro);
    d->setObjectName(QStringLiteral("DialogoSalvar"));
    // Qt's own dialog, not the desktop's: it can be shaped, and Qt's translations reach it.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    d->setOption(QFileDialog::DontConfirmOverwrite, true);
    d->setAcceptMode(QFileDialog::AcceptSave);
    d->setFileMode(QFileDialog::AnyFile);
    d->setDefaultSuffix(extensao);
    d->setViewMode(QFileDialog::List);
    d->selectFile(nome);
    FormaDeTelefone(d);
    if (QWidget* janela = pai ? pai->window() : nullptr) {
        d->setGeometry(janela->geometry());
        d->setMaximumWidth(janela->width());
    }
    return d;
}

QString DialogoArquivoSistema::Salvar(QWidget* pai, const QString& titulo, const QString& nomeSugerido,
    const QString& filtro, const QString& extensao)
{
    QString pasta = PastaDocumentos();
    QString nome = nomeSugerido;
    for (;;) {
        std::unique_ptr<QFileDialog> d(Cria(pai, titulo, pasta, nome, filtro, extensao));
        if (d->exec() != QDialog::Accepted || d->selectedFiles().isEmpty())
            return {};
        const QString escolhido = d->selectedFiles().constFirst();
        const QFileInfo info(escolhido);
        if (!info.exists()
            || Mensagens().SimNao(
                QStringLiteral("O arquivo \"%1\" já existe. Deseja substituí-lo?").arg(info.fileName())))
            return escolhido;
        // Not replaced: the dialog opens again where the user was.
        pasta = info.absolutePath();
        nome = info.fileName();
    }
}

DialogoArquivoTeste::DialogoArquivoTeste()
    : anterior_(g_dialogo)
{
    Define(this);
}

DialogoArquivoTeste::~DialogoArquivoTeste()
{
    Define(anterior_);
}

QString DialogoArquivoTeste::Salvar(QWidget*, const QString& titulo, const QString& nomeSugerido,
    const QString& filtro, const QString& extensao)
{
    pedidos.append({ titulo, nomeSugerido, filtro, extensao });
    if (nomes_.isEmpty())
        return {};
    return nomes_.takeFirst();
}

bool DialogoArquivoTeste::Compartilha(QWidget*, const QString& arquivo, const QString&)
{
    compartilhados << arquivo;
    return compartilhamento;
}

} // namespace vendas
