#pragma once
// Remote work made for a screen: the work runs on a worker of the data module's pool (never on
// the screen thread, which keeps drawing and animating its busy overlay), and its result is
// handed back to the screen thread, where the continuation runs. When the screen is gone by
// then, the continuation is dropped. The gateway's lock keeps such calls from overlapping with
// one another and with the sync worker.

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace vendas {

template <typename T>
void SegundoPlano(
    QThreadPool& pool, QObject* tela, std::function<T()> trabalho, std::function<void(T)> continua)
{
    // Checked on the screen thread only, where the screen is deleted.
    QPointer<QObject> alvo(tela);
    pool.start([alvo, trabalho = std::move(trabalho), continua = std::move(continua)]() mutable {
        auto resultado = std::make_shared<T>(trabalho());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alvo, continua, resultado] {
                if (alvo)
                    continua(std::move(*resultado));
            },
            Qt::QueuedConnection);
    });
}

} // namespace vendas
