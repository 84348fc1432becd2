#include "remote/TokenRequisicao.h"

#include "common/Clock.h"
#include "common/Memo.h"

#include <QMessageAuthenticationCode>
#include <QPair>
#include <openssl/crypto.h>

namespace vendas::token {

QString Calcula(const QDate& dataUtc, const QString& segredo)
{
    if (segredo.isEmpty() || !dataUtc.isValid())
        return {};
    // The token of a day is the same for every call of that day: each is computed once (the app
    // sends one with every call, the middleware checks three days on every call). A few days
    // and secrets at most are kept.
    static Memo<QPair<qint64, QString>, QString> feitos(16);
    const QPair<qint64, QString> chave { dataUtc.toJulianDay(), segredo };
    QString token;
    if (feitos.Busca(chave, &token))
        return token;
    const QByteArray data = dataUtc.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    token = QString::fromLatin1(
        QMessageAuthenticationCode::hash(data, segredo.toUtf8(), QCryptographicHash::Sha256).toHex());
    feitos.Guarda(chave, token);
    return token;
}

QString Sufixo(const QString& segredo)
{
    return QLatin1String(Marca) + Calcula(Clock::now().toUTC().date(), segredo);
}

Conferencia Confere(const QString& texto, const QString& segredo, const QDate& hojeUtc, QString* semToken)
{
    const int tamMarca = int(sizeof(Marca) - 1);
    const int tamSufixo = tamMarca + Digitos;
    if (texto.size() < tamSufixo || texto.mid(texto.size() - tamSufixo, tamMarca) != QLatin1String(Marca))
        return Conferencia::Ausente;
    const QByteArray recebido = texto.right(Digitos).toLatin1();
    bool aceito = false;
    for (int d = -Folga; d <= Folga; ++d) {
        const QByteArray esperado = Calcula(hojeUtc.addDays(d), segredo).toLatin1();
        // Every candidate is compared in full, so the time taken says nothing about the token.
        if (esperado.size() == Digitos && recebido.size() == Digitos
            && CRYPTO_memcmp(esperado.constData(), recebido.constData(), Digitos) == 0)
            aceito = true;
    }
    if (!aceito)
        return Conferencia::Invalido;
    if (semToken)
        *semToken = texto.left(texto.size() - tamSufixo);
    return Conferencia::Valido;
}

} // namespace vendas::token
