/*
 * Carries one download from the back office into the local database: the query is read, a gateway
 * message becomes an error under the step's heading, and the rows go to GravaBloco. Reads can also
 * start early on a background thread, which marks each one ready under a mutex and signals the
 * step waiting for it. Query text is the key between the two sides, so a step finds its early read
 * only by asking with identical SQL and the same row form; otherwise it queries the gateway
 * itself.
 */
#include "sync/Descarga.h"

#include "app/uDMConta.h"
#include "common/SqlFB.h"
#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"

namespace vendas {

QString SqlProcedimento(const QString& procedimento, const QString& data)
{
    return QStringLiteral("select * from ") + procedimento + u'(' + SqlTexto(data) + u')';
}

Antecipacao::Antecipacao(TDMConta& dm, const QVector<Leitura>& leituras, int paralelas)
{
    for (const Leitura& l : leituras) {
        LeituraFB f;
        f.sql = l.sql;
        f.timeoutMs = l.timeoutMs;
        f.adiaLinhas = l.adiaLinhas;
        leituras_.append(std::move(f));
    }
    // Both flag lists get their full size before the thread starts, because the thread and Toma
    // index them without growing them.
    prontas_.fill(0, leituras_.size());
    tomadas_.fill(0, leituras_.size());
    linha_ = std::thread([this, &dm, paralelas] {
        OpcoesLeituras o;
        o.paralelas = paralelas;
        o.desiste = &desiste_;
        o.pronta = [this](qsizetype i) {
            {
                // Setting the flag under the mutex keeps a waiter in Toma from missing the signal
                // between testing the flag and going to sleep.
                std::lock_guard t(trava_);
                prontas_[i] = 1;
            }
            pronta_.notify_all();
        };
        try {
            remoto::OpenFBVarios(dm, &leituras_, o);
        } catch (...) {
        }
        // Whatever did not end (an unexpected failure) ends now, so that no step waits for ever.
        {
            std::lock_guard t(trava_);
            for (qsizetype i = 0; i < leituras_.size(); ++i)
                if (!prontas_[i]) {
                    // The text makes LeDescarga report a failure; with an empty message the step
                    // would take the empty table for a good result.
                    leituras_[i].msg = QStringLiteral("Não foi possível executar Instrução");
                    prontas_[i] = 1;
                }
        }
        pronta_.notify_all();
    });
}

Antecipacao::~Antecipacao()
{
    desiste_ = true;
    // Destroying a thread that is still joinable ends the program, and this one uses the members
    // until it returns.
    linha_.join();
}

bool Antecipacao::Toma(const QString& sql, TabelaResultado* t, QString* msg)
{
    std::unique_lock trava(trava_);
    for (qsizetype i = 0; i < leituras_.size(); ++i) {
        if (tomadas_[i] || leituras_[i].sql != sql || leituras_[i].adiaLinhas != t->adiaLinhas)
            continue;
        // Waiting releases the mutex, so the reading thread can still mark results ready.
        pronta_.wait(trava, [&] { return prontas_[i] != 0; });
        tomadas_[i] = 1;
        *t = std::move(leituras_[i].tabela);
        *msg = leituras_[i].msg;
        // A failed read also counts as taken: its message goes to the step and LeAntecipada does
        // not query again.
        return true;
    }
    return false;
}

void Antecipa(ContextoSync& c, const QVector<Antecipacao::Leitura>& leituras, int paralelas)
{
    if (!leituras.isEmpty())
        c.antecipadas.push_back(std::make_shared<Antecipacao>(c.dm, leituras, paralelas));
}

void Antecipa(ContextoSync& c, const QVector<Descarga>& passos, int paralelas)
{
    QVector<Antecipacao::Leitura> leituras;
    // Row form is fixed at true to match the local table in Baixa; a caller's table with
    // adiaLinhas false would not match these reads.
    for (const Descarga& d : passos)
        leituras.append({ d.sql, d.timeoutMs, true });
    Antecipa(c, leituras, paralelas);
}

void LeAntecipada(ContextoSync& c, const QString& sql, int timeoutMs, TabelaResultado* t, QString* msg)
{
    for (const auto& a : c.antecipadas)
        if (a->Toma(sql, t, msg))
            return;
    remoto::OpenFB(c.dm, t, msg, sql, timeoutMs);
}

QString LeDescarga(
    ContextoSync& c, const QString& sql, int timeoutMs, const QString& cabecalho, TabelaResultado* t)
{
    c.dm.SQLText.clear();
    c.dm.vErro.clear();
    c.dm.SQLText = sql;
    QString msg;
    LeAntecipada(c, sql, timeoutMs, t, &msg);
    c.dm.vErro = msg;
    if (!msg.isEmpty())
        return cabecalho + msg;
    return {};
}

QString GravaDescarga(ContextoSync& c, const Descarga& d, const TabelaResultado& t,
    const std::function<bool(QString*)>& antes, const std::function<bool(QString*)>& depois)
{
    c.progresso.IniciaPasso(int(t.total()));
    c.progresso.RegistraContagem(d.rotulo, t.total(), Contagem::Atualizado);
    QString erro;
    if (!GravaBloco(c.dm.db, t, d.bloco, c.progresso, &erro, antes, depois))
        return d.cabecalho + erro;
    return {};
}

QString Baixa(ContextoSync& c, const Descarga& d, TabelaResultado* saida)
{
    TabelaResultado local;
    local.adiaLinhas = true; // rows nobody keeps are decoded a batch at a time while written
    TabelaResultado* t = saida ? saida : &local;
    const QString erro = LeDescarga(c, d.sql, d.timeoutMs, d.cabecalho, t);
    if (!erro.isEmpty())
        return erro;
    return GravaDescarga(c, d, *t);
}

} // namespace vendas
