#pragma once
// The longest statement the app sends to the middleware: an execute block of 16 order-item
// procedure calls (the upload groups item rows 16 to a block), every text at its widest and made
// of the characters that grow most on the way (a "%" becomes "!<p<!" and then "!%3Cp%3C!": nine
// bytes for one character; a three-byte UTF-8 character such as "€" grows the same). Used by the
// test that proves the default URI limit lets it through and by the benchmark that prints its
// size.

#include "remote/CifraCredencial.h"
#include "remote/ProtocoloMiddleware.h"

#include <QString>
#include <QStringList>

namespace vendas::teste {

// Widths of the values in the local tables and screens: product code 14, size 3, line
// observation 200 (the stored column; the screen takes 50), a reservation id in braces.
inline QString LinhaItemMaxima()
{
    const QString codigo(14, QLatin1Char('%'));
    const QString tamanho(3, QLatin1Char('%'));
    const QString obs(200, QLatin1Char('%'));
    return QStringLiteral("EXECUTE PROCEDURE app_itens_pedido_insert_V2(2147483647,'%1','%2','-2147483648',"
                          "'-999999999999.9990','-9999999999999.9900','%3',"
                          "'{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}');")
        .arg(codigo, tamanho, obs);
}

inline QString BlocoItensMaximo()
{
    QStringList linhas { QStringLiteral("Execute block as begin ") };
    for (int i = 0; i < 16; ++i)
        linhas << LinhaItemMaxima();
    linhas << QStringLiteral("end");
    return linhas.join(QStringLiteral("\r\n"));
}

// The request target of that statement with the other arguments at their widest too. The
// enciphered values vary a little in length with their random IV (a "/" of the base64 text grows
// to eight bytes), so a measure takes the largest of several.
inline QByteArray CaminhoMaximo(const QString& frase, const QString& segredo)
{
    const QString host(253, QLatin1Char('h')); // longest DNS name
    const QString arquivo
        = QStringLiteral("C:\\") + QString(247, QChar(0x20AC)); // 250 characters of three bytes
    return protocolo::MontaCaminho(QStringLiteral("securit_y_11_2"), protocolo::Metodo::FExecute2,
        { protocolo::prepara_sql(BlocoItensMaximo(), segredo), criptografa(host, frase),
            criptografa(QStringLiteral("65535"), frase), criptografa(arquivo, frase),
            criptografa(QString(31, QLatin1Char('U')), frase),
            criptografa(QString(64, QLatin1Char('S')), frase), QString(), QStringLiteral("120000") });
}

} // namespace vendas::teste
