#include "store/CodigoTecnico.h"

#include "common/Clock.h"

#include <QMessageAuthenticationCode>

namespace vendas::CodigoTecnico {

QString Calcula(const QDateTime& instante, const QString& segredo)
{
    if (segredo.isEmpty() || !instante.isValid())
        return {};
    // HMAC-SHA256 of the UTC hour keyed by the secret; the first four bytes, read as an
    // unsigned number, give six decimal digits.
    const QByteArray hora = instante.toUTC().toString(QStringLiteral("yyyyMMddHH")).toLatin1();
    const QByteArray mac
        = QMessageAuthenticationCode::hash(hora, segredo.toUtf8(), QCryptographicHash::Sha256);
    const quint32 n = (quint32(quint8(mac[0])) << 24) | (quint32(quint8(mac[1])) << 16)
        | (quint32(quint8(mac[2])) << 8) | quint32(quint8(mac[3]));
    return QStringLiteral("%1").arg(n % 1000000u, Tamanho, 10, QLatin1Char('0'));
}

QString DoMomento(const QString& segredo)
{
    return Calcula(Clock::now(), segredo);
}

bool Confere(const QString& digitado, const QString& segredo)
{
    if (digitado.size() != Tamanho)
        return false;
    const QString esperado = DoMomento(segredo);
    return !esperado.isEmpty() && digitado == esperado;
}

} // namespace vendas::CodigoTecnico
