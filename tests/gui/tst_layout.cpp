// The layout check over every screen of the app at the phone, default and desktop sizes.

#include "support/TelasApp.h"
#include "support/VerificaLayout.h"
#include "ui/uEstilo.h"

#include <QApplication>
#include <QTest>

using namespace vendas;
using namespace vendas::teste;

class TstLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Estilo::Aplica(*qApp); }

    void todasAsTelas()
    {
        QStringList problemas;
        int telas = 0;
        PercorreTelas(TamanhosDeTela(), [&](const TelaVisitada& t) {
            ++telas;
            for (const QString& p : ProblemasDeLayout(*t.tela))
                problemas << QStringLiteral("%1 %2x%3 %4")
                                 .arg(t.nome)
                                 .arg(t.tamanho.width())
                                 .arg(t.tamanho.height())
                                 .arg(p);
        });
        QVERIFY(telas > 0);
        for (const QString& p : problemas)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problemas.isEmpty(),
            qPrintable(QStringLiteral("%1 problema(s) de layout, listados acima").arg(problemas.size())));
    }
};

QTEST_MAIN(TstLayout)
#include "tst_layout.moc"
