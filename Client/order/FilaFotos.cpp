/*
 * Builds photo addresses and runs a one-at-a-time download queue driven by a timer. Requests enter
 * through enfileira or enfileiraPrimeiro, and each tick of passo takes the front entry and hands
 * it to baixa, which fetches it on a pool thread. The result is posted back to the owner's thread,
 * where conclui frees the queue, updates the shared reachability state and calls the callbacks. A
 * generation number ties each download to the list it was requested for, so results that outlive a
 * limpa are not shown.
 */
#include "order/FilaFotos.h"

#include "common/Clock.h"
#include "common/HttpCliente.h"
#include "common/uUtil.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

namespace vendas {

namespace EnderecoFoto {

namespace {
QString pasta(const QString& urlFotos, const QString& classe, const QString& codigo)
{
    // Nothing is inserted between base address and folder, so urlFotos has to end with its own
    // slash.
    return urlFotos + uUtil::TrocaCaracteresInvalidos(classe) + QLatin1Char('/') + codigo;
}
} // namespace

QString miniatura(const QString& urlFotos, const QString& classe, const QString& codigo)
{
    return pasta(urlFotos, classe, codigo) + QStringLiteral("_mini.jpg");
}

QString principal(const QString& urlFotos, const QString& classe, const QString& codigo)
{
    return pasta(urlFotos, classe, codigo) + QStringLiteral(".jpg");
}

QString extra(const QString& urlFotos, const QString& classe, const QString& codigo, const QString& tamanho,
    const QString& cor, const QString& numero)
{
    return pasta(urlFotos, classe, codigo) + QLatin1Char('_') + tamanho + QLatin1Char('_') + cor
        + QLatin1Char('_') + numero + QStringLiteral(".jpg");
}

QString paraRequisicao(const QString& endereco)
{
    QString r = endereco;
    return r.replace(QLatin1Char(' '), QStringLiteral("%20"));
}

} // namespace EnderecoFoto

// The worker reaches the queue through this: the queue clears `receptor` (under the lock)
// when it is destroyed, so a late download finds nobody to post to.
struct FilaFotos::Guarda {
    QMutex mutex;
    QObject* receptor = nullptr;
};

// Carries the position and the generation at request time along with the answer, so conclui can
// judge it without the queue entry, which is already gone.
struct FilaFotos::Resultado {
    int posicao = -1;
    quint64 geracao = 0;
    HttpResposta resposta;
};

FilaFotos::FilaFotos(const QString& urlFotos, QDateTime& ultCheck, bool& ultResultPort)
    : urlFotos_(urlFotos)
    , ultCheck_(ultCheck)
    , ultResultPort_(ultResultPort)
    , guarda_(std::make_shared<Guarda>())
{
    guarda_->receptor = &receptor_;
    timer_.setObjectName(QStringLiteral("TimerFoto"));
    timer_.setInterval(kIntervaloMs);
    QObject::connect(&timer_, &QTimer::timeout, &receptor_, [this] { passo(); });
}

FilaFotos::~FilaFotos()
{
    QMutexLocker trava(&guarda_->mutex);
    guarda_->receptor = nullptr;
    // Results already posted to receptor_ are dropped by Qt when receptor_ is destroyed.
}

void FilaFotos::setTamanhoLista(std::function<int()> tamanhoLista)
{
    tamanhoLista_ = std::move(tamanhoLista);
}

// Gates enfileira only; entries already waiting still get their turn. After a failed connection, a
// call 4999 ms later is refused and one 5000 ms later is accepted.
bool FilaFotos::aceitaNovos() const
{
    if (ultResultPort_)
        return true;
    const qint64 decorrido = ultCheck_.msecsTo(Clock::now());
    // A clock set back (attempt "in the future") does not block the photos.
    return decorrido < 0 || decorrido >= kEsperaServidorForaMs;
}

bool FilaFotos::enfileira(int posicao, const QString& endereco)
{
    if (!posicaoValida(posicao) || !aceitaNovos())
        return false;
    poe(posicao, endereco, false);
    return true;
}

bool FilaFotos::enfileiraPrimeiro(int posicao, const QString& endereco)
{
    if (!posicaoValida(posicao))
        return false;
    poe(posicao, endereco, true);
    return true;
}

// Keeps at most one entry per position. A front request removes the waiting entry and prepends a
// new one; a normal request only swaps the address in place.
void FilaFotos::poe(int posicao, const QString& endereco, bool naFrente)
{
    for (qsizetype i = 0; i < fila_.size(); ++i) {
        if (fila_[i].posicao != posicao)
            continue;
        if (naFrente) {
            fila_.removeAt(i);
            break;
        }
        fila_[i].endereco = endereco;
        ajustaTimer();
        return;
    }
    if (naFrente)
        fila_.prepend({ posicao, endereco });
    else
        fila_.append({ posicao, endereco });
    ajustaTimer();
}

void FilaFotos::limpa()
{
    fila_.clear();
    fotos_.clear();
    // ocupada_ stays as it is: a running download still has to reach conclui before the next one
    // can start.
    ++geracao_;
    ajustaTimer();
}

void FilaFotos::setPausada(bool pausada)
{
    pausada_ = pausada;
    ajustaTimer();
}

QByteArray FilaFotos::foto(int posicao) const
{
    return fotos_.value(posicao);
}

// Call after every change to fila_, ocupada_ or pausada_. The timer runs only while a download
// could start, and an active timer is not restarted, since that would postpone its tick with each
// new entry.
void FilaFotos::ajustaTimer()
{
    if (!fila_.isEmpty() && !ocupada_ && !pausada_) {
        if (!timer_.isActive())
            timer_.start();
    } else {
        timer_.stop();
    }
}

void FilaFotos::passo()
{
    if (ocupada_ || pausada_ || fila_.isEmpty()) {
        ajustaTimer();
        return;
    }
    const Pedido pedido = fila_.takeFirst();
    // The size is asked for now, not when queued, because the list may have shrunk: with 30
    // entries, position 29 is fetched and 30 is dropped.
    if (tamanhoLista_ && pedido.posicao >= tamanhoLista_()) {
        ajustaTimer();
        return;
    }
    if (urlFotos_.isEmpty()) {
        // No photo server configured (yet): the entry shows "not found" without any request.
        ajustaTimer();
        if (aoFotoNaoEncontrada)
            aoFotoNaoEncontrada(pedido.posicao);
        return;
    }
    baixa(pedido);
}

void FilaFotos::baixa(const Pedido& pedido)
{
    ocupada_ = true;
    ajustaTimer();
    const QString url = EnderecoFoto::paraRequisicao(pedido.endereco);
    Resultado base;
    base.posicao = pedido.posicao;
    base.geracao = geracao_;
    FilaFotos* fila = this;
    // The worker holds its own reference to the guard, so the mutex outlives the queue.
    QThreadPool::globalInstance()->start([guarda = guarda_, url, base, fila]() mutable {
        HttpOpcoes opcoes;
        opcoes.timeoutConexaoMs = kTimeoutConexaoMs;
        opcoes.timeoutRespostaMs = kTimeoutRespostaMs;
        base.resposta = HttpCliente::get(url, opcoes);
        // Held until the result is posted, so the destructor cannot finish between the null test
        // and invokeMethod. `fila` is only used inside the posted call, which runs only while
        // receptor_ exists.
        QMutexLocker trava(&guarda->mutex);
        if (!guarda->receptor)
            return;
        QMetaObject::invokeMethod(
            guarda->receptor, [fila, resultado = std::move(base)] { fila->conclui(resultado); },
            Qt::QueuedConnection);
    });
}

void FilaFotos::conclui(const Resultado& resultado)
{
    ocupada_ = false;
    const HttpResposta& r = resultado.resposta;
    const bool foto = r.respondeu() && (r.status == 200 || r.status == 201) && !r.corpo.isEmpty();

    // The attempt counts for the shared reachability state even when its list is gone.
    ultCheck_ = Clock::now();
    // Other outcomes, such as a 404 or a failure that is not a connection failure, leave the
    // previous reachability result unchanged.
    if (foto)
        ultResultPort_ = true;
    else if (!r.respondeu() && r.falhaConexao())
        ultResultPort_ = false;

    const bool listaAtual = resultado.geracao == geracao_;
    if (listaAtual && foto)
        fotos_.insert(resultado.posicao, r.corpo);
    // Done before the callbacks, so they find the queue free and may add entries or clear it.
    ajustaTimer();

    if (!listaAtual)
        return;
    if (foto) {
        if (aoReceberFoto)
            aoReceberFoto(resultado.posicao, r.corpo);
    } else if (!r.respondeu()) {
        if (aoFotoNaoEncontrada)
            aoFotoNaoEncontrada(resultado.posicao);
    }
}

} // namespace vendas
