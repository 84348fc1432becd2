#include "AcessoExterno.h"

#include <QByteArray>
#include <array>
#include <string_view>
#include <vector>

namespace vendas::middleware {

namespace {

using Palavras = std::vector<QByteArray>;

bool LetraDePalavra(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'$';
}

// The words of the text, in order, upper-cased. Anything that is not an ASCII letter, digit, "_"
// or "$" ends a word (blanks, punctuation, quotes, comment marks, any other character).
Palavras Separa(const QString& sql)
{
    Palavras p;
    QByteArray atual;
    for (const QChar q : sql) {
        const char16_t c = q.unicode();
        if (LetraDePalavra(c)) {
            atual.append(char(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c));
        } else if (!atual.isEmpty()) {
            p.push_back(atual);
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        p.push_back(atual);
    return p;
}

// Two words in a row that make a route out of the database.
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kPares { {
    { "EXECUTE", "STATEMENT" },
    { "ON", "EXTERNAL" },
    { "EXTERNAL", "DATA" },
    { "EXTERNAL", "FILE" },
    { "EXTERNAL", "FUNCTION" },
    { "EXTERNAL", "NAME" },
    { "EXTERNAL", "CONNECTIONS" },
    { "CREATE", "DATABASE" },
    { "ALTER", "DATABASE" },
    { "DROP", "DATABASE" },
    { "CREATE", "SCHEMA" },
    { "ALTER", "SCHEMA" },
    { "DROP", "SCHEMA" },
    { "ADD", "FILE" },
    { "DIFFERENCE", "FILE" },
    { "CREATE", "SHADOW" },
    { "DROP", "SHADOW" },
    { "CREATE", "USER" },
    { "ALTER", "USER" },
    { "DROP", "USER" },
    { "RECREATE", "USER" },
    { "CURRENT", "USER" },
} };

// Words that only appear in declarations of external libraries.
constexpr std::array<std::string_view, 2> kSozinhas { "MODULE_NAME", "ENTRY_POINT" };

bool Igual(const QByteArray& a, std::string_view b)
{
    return std::string_view(a.constData(), size_t(a.size())) == b;
}

} // namespace

bool AcessoExterno(const QString& sql)
{
    const Palavras p = Separa(sql);
    bool tabela = false; // a TABLE seen before: an EXTERNAL after it makes an external table
    for (size_t i = 0; i < p.size(); ++i) {
        for (std::string_view s : kSozinhas)
            if (Igual(p[i], s))
                return true;
        if (tabela && Igual(p[i], "EXTERNAL"))
            return true;
        if (Igual(p[i], "TABLE"))
            tabela = true;
        if (i + 1 < p.size())
            for (const auto& [a, b] : kPares)
                if (Igual(p[i], a) && Igual(p[i + 1], b))
                    return true;
    }
    return false;
}

QString MensagemAcessoExterno()
{
    return QStringLiteral(
        "Instrução recusada: o servidor não executa instruções que abrem outro banco de dados, arquivo ou"
        " biblioteca (EXECUTE STATEMENT, ON EXTERNAL, tabelas externas, CREATE/ALTER DATABASE, funções"
        " externas, usuários).");
}

} // namespace vendas::middleware
