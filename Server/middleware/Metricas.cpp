/*
 * Adds up each answered request in maps kept under one mutex and renders them as Prometheus text.
 * Registra and Texto take the same lock, so one reading shows counts, durations and bytes of the
 * same set of requests. The gauges are not stored here: the caller measures them and passes them
 * to Texto. EnderecoLocal works apart from the counters and tells whether an address is loopback,
 * which the service uses to serve the text without credentials.
 */
#include "Metricas.h"


namespace vendas::middleware {

void Metricas::Registra(const QString& metodo, const QString& resultado, double segundos, qint64 bytes)
{
    std::lock_guard<std::mutex> trava(mutex_);
    ++requisicoes_[{ metodo, resultado }];
    // The first request of a method creates its histogram, with all buckets at zero.
    Histograma& h = duracao_[metodo];
    size_t i = 0;
    // The bounds are inclusive: 0.003 s passes 0.001 and 0.0025 and stops at index 2 (0.005), and
    // exactly 0.005 s stops there too.
    while (i < kLimites.size() && segundos > kLimites[i])
        ++i;
    // A request longer than the last bound (10 s) goes in no bucket; it still counts in total,
    // from which Texto writes the +Inf line.
    if (i < kLimites.size())
        ++h.baldes[i];
    ++h.total;
    h.soma += segundos;
    // A negative size counts as 0, since the cast to unsigned would turn it into a huge number.
    bytes_[metodo] += quint64(qMax<qint64>(bytes, 0));
}

QString RotuloPrometheus(const QString& valor)
{
    // One pass over the input, so a backslash added here is not escaped again.
    QString s;
    s.reserve(valor.size());
    for (const QChar c : valor) {
        if (c == u'\\')
            s += QStringLiteral("\\\\");
        else if (c == u'"')
            s += QStringLiteral("\\\"");
        else if (c == u'\n')
            s += QStringLiteral("\\n");
        else
            s += c;
    }
    return s;
}

namespace {

QString Numero(double v)
{
    return QString::number(v, 'g', 12);
}

void Cabecalho(QString* t, const char* nome, const char* tipo, const char* ajuda)
{
    *t += QStringLiteral("# HELP %1 %2\n# TYPE %1 %3\n")
              .arg(QLatin1String(nome), QString::fromUtf8(ajuda), QLatin1String(tipo));
}

} // namespace

QByteArray Metricas::Texto(const Momento& agora) const
{
    QString t;
    std::lock_guard<std::mutex> trava(mutex_);

    Cabecalho(&t, "vendas_middleware_requisicoes_total", "counter",
        "Requests answered, by method and outcome.");
    for (const auto& [chave, n] : requisicoes_)
        t += QStringLiteral("vendas_middleware_requisicoes_total{metodo=\"%1\",resultado=\"%2\"} %3\n")
                 .arg(RotuloPrometheus(chave.first), RotuloPrometheus(chave.second))
                 .arg(n);

    Cabecalho(&t, "vendas_middleware_requisicao_segundos", "histogram",
        "Time from a request's arrival to its answer, by method.");
    for (const auto& [metodo, h] : duracao_) {
        const QString m = RotuloPrometheus(metodo);
        // The format wants each bucket to include the smaller ones: stored counts 2, 0, 1 are
        // written as 2, 2, 3.
        quint64 acumulado = 0;
        for (size_t i = 0; i < kLimites.size(); ++i) {
            acumulado += h.baldes[i];
            t += QStringLiteral("vendas_middleware_requisicao_segundos_bucket{metodo=\"%1\",le=\"%2\"} %3\n")
                     .arg(m, Numero(kLimites[i]))
                     .arg(acumulado);
        }
        // Uses total and not acumulado, so that requests above the last bound are included and
        // +Inf equals the count line.
        t += QStringLiteral("vendas_middleware_requisicao_segundos_bucket{metodo=\"%1\",le=\"+Inf\"} %2\n")
                 .arg(m)
                 .arg(h.total);
        t += QStringLiteral("vendas_middleware_requisicao_segundos_sum{metodo=\"%1\"} %2\n")
                 .arg(m, Numero(h.soma));
        t += QStringLiteral("vendas_middleware_requisicao_segundos_count{metodo=\"%1\"} %2\n")
                 .arg(m)
                 .arg(h.total);
    }

    Cabecalho(&t, "vendas_middleware_bytes_enviados_total", "counter",
        "Bytes of the answers' bodies sent (after compression), by method.");
    for (const auto& [metodo, n] : bytes_)
        t += QStringLiteral("vendas_middleware_bytes_enviados_total{metodo=\"%1\"} %2\n")
                 .arg(RotuloPrometheus(metodo))
                 .arg(n);

    Cabecalho(&t, "vendas_middleware_fila", "gauge", "Requests waiting for a worker.");
    t += QStringLiteral("vendas_middleware_fila %1\n").arg(agora.fila);
    Cabecalho(&t, "vendas_middleware_em_andamento", "gauge", "Requests a worker is running.");
    t += QStringLiteral("vendas_middleware_em_andamento %1\n").arg(agora.emAndamento);
    Cabecalho(&t, "vendas_middleware_trabalhadores", "gauge", "Workers that run database calls.");
    t += QStringLiteral("vendas_middleware_trabalhadores %1\n").arg(agora.trabalhadores);

    Cabecalho(&t, "vendas_middleware_conexoes", "gauge",
        "Database connections of each back office (and of the directory), in use or idle.");
    for (const UsoPool& p : agora.pools) {
        const QString b = RotuloPrometheus(p.banco);
        t += QStringLiteral("vendas_middleware_conexoes{banco=\"%1\",estado=\"em_uso\"} %2\n").arg(b).arg(p.emUso);
        t += QStringLiteral("vendas_middleware_conexoes{banco=\"%1\",estado=\"ociosa\"} %2\n")
                 .arg(b)
                 .arg(p.ociosas);
    }
    Cabecalho(&t, "vendas_middleware_conexoes_espera", "gauge",
        "Requests waiting for a connection of each back office (its pool is full).");
    // A second pass over the pools, because the format keeps all lines of one metric together
    // under its own heading.
    for (const UsoPool& p : agora.pools)
        t += QStringLiteral("vendas_middleware_conexoes_espera{banco=\"%1\"} %2\n")
                 .arg(RotuloPrometheus(p.banco))
                 .arg(p.esperando);
    return t.toUtf8();
}

bool EnderecoLocal(const QString& cliente)
{
    QString a = cliente.trimmed();
    // Accepts the bracketed form too: "[::1]" becomes "::1".
    if (a.startsWith(u'[') && a.endsWith(u']'))
        a = a.mid(1, a.size() - 2);
    if (a == QLatin1String("::1"))
        return true;
    if (a.startsWith(QLatin1String("::ffff:"), Qt::CaseInsensitive))
        a = a.mid(7); // an IPv4 address on an IPv6 socket
    const QStringList partes = a.split(u'.');
    if (partes.size() != 4)
        return false;
    for (const QString& p : partes) {
        bool ok = false;
        const int n = p.toInt(&ok);
        // Each part must be a number from 0 to 255 in at most three characters, so "127.0.0.0001"
        // and "127.0..1" are refused.
        if (!ok || n < 0 || n > 255 || p.isEmpty() || p.size() > 3)
            return false;
    }
    // The whole 127.x.x.x range is loopback, not just 127.0.0.1.
    return partes[0] == QLatin1String("127");
}

} // namespace vendas::middleware
