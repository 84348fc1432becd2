/*
 * Runs back-office calls several at a time while one consumer takes their outcomes in the order
 * added. Adiciona queues a call and the first one starts linha_, which hands paralelas_ tasks
 * running Trabalha to the gateway; each loops on PodeIniciar, and Toma waits for the oldest call
 * not yet taken. Until something stops the run, items below tomadas_ are taken, those from there
 * up to iniciadas_ are started and the rest wait. The queue, the counters and parado_ are guarded
 * by trava_. EnviaBlocos drives this for execute blocks and does the local writes on the calling
 * thread.
 */
#include "upload/EnvioSimultaneo.h"

#include "app/uDMConta.h"
#include "app/uDMConta_Servidor.h"

namespace vendas {

// At least 1: with 0 the window test in PodeIniciar would refuse every call.
EnvioSimultaneo::EnvioSimultaneo(TDMConta& dm, int paralelas)
    : dm_(dm)
    , paralelas_(qMax(1, paralelas))
{
}

void EnvioSimultaneo::Inicia()
{
    // Started with the first call: a stage with nothing to send makes no request at all.
    linha_ = std::thread([this] {
        const QVector<TarefaBackOffice> tarefas(paralelas_, [this](CanalBackOffice& c) { Trabalha(c); });
        // An exception leaving a thread function ends the process; here it only leads to parado_
        // below.
        try {
            dm_.servidor->Simultaneas(dm_, paralelas_, tarefas);
        } catch (...) {
        }
        // Whatever did not start never will: Toma says so instead of waiting.
        {
            std::lock_guard t(trava_);
            parado_ = true;
        }
        muda_.notify_all();
    });
}

EnvioSimultaneo::~EnvioSimultaneo()
{
    // Joins before the members go: the workers use them, and destroying a joinable std::thread
    // terminates the program.
    Encerra();
}

void EnvioSimultaneo::Adiciona(ChamadaEnvio chamada)
{
    {
        std::lock_guard t(trava_);
        // A deque keeps references to its elements valid on push_back; Trabalha and Toma hold such
        // references across unlocks and waits.
        itens_.push_back({ std::move(chamada), {}, Fase::Espera });
    }
    muda_.notify_all();
    if (!linha_.joinable())
        Inicia();
}

// Call with trava_ held. Only the next item in line is examined, so a blocked call also holds back
// those behind it. Ended calls count in the window until taken: with 4 in parallel, 6 started and
// 2 taken, nothing starts before the next Toma.
bool EnvioSimultaneo::PodeIniciar() const
{
    if (parado_ || iniciadas_ >= qsizetype(itens_.size()) || iniciadas_ - tomadas_ >= paralelas_)
        return false;
    const ChamadaEnvio& proxima = itens_[std::size_t(iniciadas_)].chamada;
    if (proxima.aposAnteriores && tomadas_ < iniciadas_)
        return false;
    // The earlier calls not yet taken; those taken have ended.
    for (qsizetype i = tomadas_; i < iniciadas_; ++i) {
        const Item& anterior = itens_[std::size_t(i)];
        if (anterior.fase == Fase::EmCurso && anterior.chamada.chaves.intersects(proxima.chaves))
            return false;
    }
    return true;
}

void EnvioSimultaneo::Trabalha(CanalBackOffice& canal)
{
    std::unique_lock t(trava_);
    for (;;) {
        muda_.wait(t, [this] { return parado_ || PodeIniciar(); });
        if (parado_)
            return;
        // Claimed under the same lock as the test, so two workers cannot pick the same item.
        Item& item = itens_[std::size_t(iniciadas_++)];
        item.fase = Fase::EmCurso;
        const ChamadaEnvio& c = item.chamada; // not changed while in flight
        t.unlock();
        ResultadoEnvio r;
        r.enviada = true;
        if (c.cabecalho) {
            canal.OpenFB(&r.tabela, &r.msg, c.sql, c.timeoutMs);
            r.ok = r.msg.isEmpty();
        } else {
            r.ok = canal.ExecFB(&r.msg, c.sql, c.timeoutMs, c.repetivel);
            if (!r.ok && r.msg.isEmpty())
                r.msg = QStringLiteral("O servidor não aceitou o bloco.");
        }
        t.lock();
        item.resultado = std::move(r);
        item.fase = Fase::Terminada;
        if (!item.resultado.ok)
            parado_ = true; // the first failure: nothing new starts
        muda_.notify_all();
    }
}

ResultadoEnvio EnvioSimultaneo::Toma()
{
    std::unique_lock t(trava_);
    if (tomadas_ >= qsizetype(itens_.size()))
        return {};
    Item& item = itens_[std::size_t(tomadas_)];
    // A call in flight is waited for even after a stop; only one that never started is given up.
    muda_.wait(t, [&] { return item.fase == Fase::Terminada || (item.fase == Fase::Espera && parado_); });
    ResultadoEnvio r = item.fase == Fase::Terminada ? std::move(item.resultado) : ResultadoEnvio();
    ++tomadas_;
    t.unlock();
    // Taking an outcome frees a place in the window and may release a call marked aposAnteriores.
    muda_.notify_all();
    return r;
}

qsizetype EnvioSimultaneo::Pendentes()
{
    std::lock_guard t(trava_);
    return qsizetype(itens_.size()) - tomadas_;
}

void EnvioSimultaneo::Encerra()
{
    {
        std::lock_guard t(trava_);
        parado_ = true;
    }
    muda_.notify_all();
    if (linha_.joinable())
        linha_.join();
}

bool EnviaBlocos(TDMConta& dm, const QVector<BlocoMontado>& blocos, int paralelas,
    const std::function<void(int)>& avanca, QString* erro, FalhaBlocos* falha)
{
    *falha = {};
    if (blocos.isEmpty())
        return true;
    EnvioSimultaneo envio(dm, paralelas);
    for (const BlocoMontado& b : blocos)
        envio.Adiciona(ChamadaEnvio::DoBloco(b));
    for (qsizetype i = 0; i < blocos.size(); ++i) {
        const BlocoMontado& b = blocos[i];
        const ResultadoEnvio r = envio.Toma();
        if (!r.ok) {
            // Once this returns nothing is in flight, so the Toma calls below do not wait. If
            // block 1 is refused while 2 and 3 are accepted and 4 never started, 2 and 3 are
            // recorded and 4 is skipped.
            envio.Encerra();
            falha->cheio = b.cheio();
            *erro = r.msg;
            // The blocks after it that were in flight and that the back office took are stored
            // there: they are recorded too, so that the next upload does not send them again (a
            // back office whose line procedures insert would keep them twice).
            for (qsizetype j = i + 1; j < blocos.size(); ++j) {
                const ResultadoEnvio depois = envio.Toma();
                if (!depois.enviada || !depois.ok)
                    continue;
                QString e;
                if (EnvioInterrompidoAgora() || !ExecutaLocais(dm.db, blocos[j].locais, &e))
                    break;
                if (avanca)
                    avanca(blocos[j].chamadas);
            }
            return false;
        }
        // Tested between the back office's acceptance and the local write, so a stop here leaves
        // the block accepted there and unrecorded here.
        if (EnvioInterrompidoAgora()) {
            envio.Encerra();
            falha->local = true;
            *erro = TextoEnvioInterrompido();
            return false;
        }
        if (!ExecutaLocais(dm.db, b.locais, erro)) {
            envio.Encerra();
            falha->local = true;
            return false;
        }
        if (avanca)
            avanca(b.chamadas);
    }
    return true;
}

} // namespace vendas
