#include "DbTool.h"

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Errors are one line on stderr; SQLite's own texts behind them are shown only when asked for
    // (QT_LOGGING_RULES="vendas.banco.warning=true" takes precedence over this).
    QLoggingCategory::setFilterRules(QStringLiteral("vendas.banco.warning=false"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    const int rc = vendas::dbtool::Executa(args, in, out, err);
    out.flush();
    err.flush();
    return rc;
}
