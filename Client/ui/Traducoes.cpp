/*
 * Looks for Qt's Brazilian Portuguese texts in the folders of Pastas(), where the first match
 * wins, and installs them on the application at most once.
 */
#include "ui/Traducoes.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vendas::Traducoes {

QStringList Pastas()
{
    return { QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) };
}

bool CarregaQt()
{
    static bool carregada = false;
    // Without an application object nothing is recorded, so a later call can still load them.
    if (carregada || !QCoreApplication::instance())
        return carregada;
    const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
    auto* tradutor = new QTranslator(QCoreApplication::instance());
    for (const QString& pasta : Pastas()) {
        // The locale makes Qt try qtbase_pt_BR before plain qtbase_pt.
        if (tradutor->load(portugues, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
            carregada = QCoreApplication::installTranslator(tradutor);
            return carregada;
        }
    }
    delete tradutor;
    return false;
}

} // namespace vendas::Traducoes
