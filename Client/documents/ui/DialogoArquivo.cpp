#include "documents/ui/DialogoArquivo.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vendas {

namespace {

DialogoArquivo* g_dialogo = nullptr;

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

QString DialogoArquivoSistema::Salvar(QWidget* pai, const QString& titulo, const QString& nomeSugerido,
    const QString& filtro, const QString& extensao)
{
    QFileDialog d(pai, titulo, QDir::homePath(), filtro);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    d.setDefaultSuffix(extensao);
    d.setOption(QFileDialog::DontConfirmOverwrite, false);
    d.selectFile(nomeSugerido);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().constFirst();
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
