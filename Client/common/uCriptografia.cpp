/*
 * Digests are made as lower-case hexadecimal and compared ignoring case; an empty first digest
 * never matches, even another empty one.
 */
#include "common/uCriptografia.h"

#include <QCryptographicHash>

namespace vendas::uCriptografia {

QString MD5(const QString& texto)
{
    return QString::fromLatin1(QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool DigestIgual(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace vendas::uCriptografia
