/*
 * Holds the state of a run for a writer and a polling reader on different threads. Counters change
 * without a lock, while log and status change under `trava_`; the receiver is told only after the
 * lock is released.
 */
#include "sync/ProgressoSync.h"

#include <QMutexLocker>

namespace vendas {

namespace {
// Stands in when no receiver is set, so callers of avisos() need no null check.
AvisosSync g_semAvisos;
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// Count and total are two separate stores, so a reader may briefly pair a new one with an old one;
// Fracao and Porcentagem clamp such pairs.
void ProgressoSync::IniciaPasso(int total)
{
    barra1_.store(0, std::memory_order_relaxed);
    total1_.store(total, std::memory_order_relaxed);
}

void ProgressoSync::IniciaGeral(int total)
{
    barra2_.store(0, std::memory_order_relaxed);
    total2_.store(total, std::memory_order_relaxed);
}

void ProgressoSync::Registra(const QString& linha)
{
    {
        // The inner block frees the lock before the notice. QMutex is not recursive, so a receiver
        // calling Le() or Texto() from its handler would otherwise deadlock.
        QMutexLocker t(&trava_);
        texto_ += linha;
        texto_ += kCrLf;
    }
    avisos().LinhaRegistrada(linha);
}

QString ProgressoSync::TextoContagem(const QString& rotulo, qsizetype n, Contagem c)
{
    const bool singular = n < 2;
    const char* fim = c == Contagem::Atualizado
        ? (singular ? " registro atualizado." : " registros atualizados.")
        : (singular ? " registro incluído." : " registros incluídos.");
    return rotulo + QString::number(n) + QString::fromUtf8(fim);
}

void ProgressoSync::RegistraContagem(const QString& rotulo, qsizetype n, Contagem c)
{
    Registra(TextoContagem(rotulo, n, c));
}

void ProgressoSync::DefineStatus(const QString& status)
{
    {
        QMutexLocker t(&trava_);
        status_ = status;
    }
    avisos().StatusMudou(status);
}

ProgressoSync::Retrato ProgressoSync::Le() const
{
    Retrato r;
    r.barra1 = barra1_.load(std::memory_order_relaxed);
    r.total1 = total1_.load(std::memory_order_relaxed);
    r.barra2 = barra2_.load(std::memory_order_relaxed);
    r.total2 = total2_.load(std::memory_order_relaxed);
    QMutexLocker t(&trava_);
    r.texto = texto_;
    r.status = status_;
    return r;
}

QString ProgressoSync::Texto() const
{
    QMutexLocker t(&trava_);
    return texto_;
}

double ProgressoSync::Fracao(int contagem, int total)
{
    if (total <= 0)
        return 1.0;
    if (contagem > total)
        contagem = total;
    if (contagem < 0)
        contagem = 0;
    return double(contagem) / double(total);
}

int ProgressoSync::Porcentagem(int contagem, int total)
{
    if (total <= 0)
        return 100;
    if (contagem > total)
        contagem = total;
    if (contagem < 0)
        contagem = 0;
    // Widened to 64 bits because the product passes the int range above 21,474,836 rows. 2 of 3
    // gives 200 / 3 = 66.
    return int(qint64(contagem) * 100 / total);
}

AvisosSync& ProgressoSync::avisos()
{
    return avisos_ ? *avisos_ : g_semAvisos;
}

} // namespace vendas
