/*
 * Turns settings text into a table of strings that is then looked up by section and name. Reading
 * a file only loads its bytes and passes them to the parser, which walks the lines in order while
 * remembering the section opened last. The parser and both lookups build the table key with the
 * same helper, so a stored value is found by the same pair of names.
 */
#include "common/Ini.h"

#include <QFile>
#include <QStringList>

namespace vendas {

namespace {

// Joins exactly as given, without changing case, so lookups are case-sensitive. A key placed
// before the first section has an empty section name and is stored as "/chave".
QString Chave(const QString& secao, const QString& chave)
{
    return secao + QLatin1Char('/') + chave;
}

} // namespace

bool Ini::Le(const QString& caminho, Ini* out, QString* erro)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler o arquivo de configuração %1: %2")
                        .arg(caminho, f.errorString());
        return false;
    }
    return Interpreta(f.readAll(), caminho, out, erro);
}

bool Ini::Interpreta(const QByteArray& texto, const QString& origem, Ini* out, QString* erro)
{
    QByteArray bruto = texto;
    if (bruto.startsWith("\xEF\xBB\xBF"))
        bruto.remove(0, 3);
    // Entries gather in a local object that replaces *out only after the last line parses, so a
    // malformed file leaves the caller's settings unchanged.
    Ini lido;
    QString secao;
    const QStringList linhas = QString::fromUtf8(bruto).split(QLatin1Char('\n'));
    for (int i = 0; i < linhas.size(); ++i) {
        const QString linha = linhas.at(i).trimmed(); // also drops the CR of CR LF files
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('['))) {
            // The size test refuses "[]", which has no name between its brackets.
            if (!linha.endsWith(QLatin1Char(']')) || linha.size() < 3) {
                if (erro)
                    *erro = QStringLiteral("Arquivo de configuração %1, linha %2: seção malformada.")
                                .arg(origem)
                                .arg(i + 1);
                return false;
            }
            secao = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const int igual = linha.indexOf(QLatin1Char('='));
        // A line without "=" yields an empty key, so it shares the error below with "=valor".
        const QString chave = igual < 0 ? QString() : linha.left(igual).trimmed();
        if (chave.isEmpty()) {
            if (erro)
                *erro = QStringLiteral("Arquivo de configuração %1, linha %2: esperado chave=valor.")
                            .arg(origem)
                            .arg(i + 1);
            return false;
        }
        QString valor = linha.mid(igual + 1).trimmed();
        // Requiring two characters stops a lone quote from counting as both the opening and the
        // closing one.
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        lido.valores_.insert(Chave(secao, chave), valor);
    }
    *out = std::move(lido);
    return true;
}

QString Ini::valor(const QString& secao, const QString& chave, const QString& padrao) const
{
    return valores_.value(Chave(secao, chave), padrao);
}

bool Ini::contem(const QString& secao, const QString& chave) const
{
    return valores_.contains(Chave(secao, chave));
}

} // namespace vendas
