#pragma once
// Work that waits on the network runs on a worker thread while a busy overlay covers the screen;
// its result comes back on the UI thread. When the screen is gone by then, the result is dropped.

#include "ui/Loading.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>
#include <memory>

namespace vendas {

// Runs `trabalho()` on a worker with the overlay `mensagem` over `tela`, then, on the UI thread,
// removes the overlay and calls `continua(resultado)`. `trabalho` must not touch widgets or the
// app's database connection.
template <typename R, typename Trabalho, typename Continua>
void EmSegundoPlano(QWidget* tela, const QString& mensagem, Trabalho trabalho, Continua continua)
{
    TLoading::Show(tela, mensagem);
    auto promessa = std::make_shared<QPromise<R>>();
    auto* vigia = new QFutureWatcher<R>(tela);
    QObject::connect(vigia, &QFutureWatcherBase::finished, tela, [vigia, continua]() mutable {
        vigia->deleteLater();
        TLoading::Hide();
        if (vigia->future().resultCount() > 0)
            continua(vigia->future().result());
    });
    vigia->setFuture(promessa->future());
    promessa->start();
    QThreadPool::globalInstance()->start([promessa, trabalho = std::move(trabalho)]() mutable {
        promessa->addResult(trabalho());
        promessa->finish();
    });
}

} // namespace vendas
