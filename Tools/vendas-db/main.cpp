#include "DbTool.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    const int rc = vendas::dbtool::Executa(args, out, err);
    out.flush();
    err.flush();
    return rc;
}
