#include "common/SqlFB.h"

#include "common/Formatos.h"
#include "common/uUtil.h"

namespace vendas {

QString SqlTexto(const QString& texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

QString SqlTextoOuNull(const QVariant& valor)
{
    // Qt 6 no longer reports a QVariant holding a null QString as null; for SQL it is one.
    if (valor.isNull() || (valor.typeId() == QMetaType::QString && valor.toString().isNull()))
        return QStringLiteral("null");
    return SqlTexto(valor.toString());
}

QString SqlNumero(double valor, int casas)
{
    return uUtil::NumeroTexto(valor, casas);
}

QString SqlInteiro(qint64 valor)
{
    return QString::number(valor);
}

QString SqlData(const QDate& data)
{
    if (!data.isValid())
        return QStringLiteral("null");
    return QLatin1Char('\'') + DataFB(data) + QLatin1Char('\'');
}

} // namespace vendas
