// Fleet benchmark: a company's sales force synchronising at once. N real device processes, each
// its own device file and identifier, start together against one stack with the large demo: each
// is provisioned (vendas-db provisiona), makes its first synchronisation (vendas-db sincroniza),
// saves its orders of grid products (vendas-db pedido, so the stock reservation runs) and, once
// every device has its orders (the end of a trade fair), synchronises again to send them. A run
// that fails is followed by the next, as its user would, up to three.
//
// For each N it prints: the wall time, each phase's device times (median, p95, worst), the orders
// per second reaching the back office in the send phase, the CPU time and peak resident memory of
// the middleware instances, of HAProxy and of the stack's Firebird server, every error a device
// saw, and a check in the back office that every order is there exactly once with all its lines
// and that no reservation is left. With --falhas, one instance is killed (SIGKILL) once a quarter
// of the orders has arrived and started again, and the directory's MariaDB is restarted once half
// has.
//
//   bench_frota [--aparelhos 1,8,32] [--pedidos 20] [--linhas 20] [--falhas] [--instancias 2] [--http]
//
// The stack: VENDAS_STACK names a running one (scripts/servers.sh start --grande --instancias 2);
// otherwise build/pilha-frota is started that way here and stopped at the end. The devices reach
// the middleware through HAProxy's HTTPS side (the company's edge), or its plain side with --http.
// Goals on a 2-core machine: 32 devices with no error and every order once; orders per second
// with 32 devices at least 0.8 x those with 8; an instance killed costs no device more than its
// retries. Devices and servers share the machine's cores: figures taken while other work runs are
// noisy, and the load average is printed with them.

#include "Aparelho.h"
#include "FbConexao.h"
#include "Medidor.h"
#include "common/Documentos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace vendas;
using namespace vendas::frota;

namespace {

struct Opcoes {
    QList<int> aparelhos { 1, 8, 32 };
    int pedidos = 20;
    int linhas = 20;
    bool falhas = false;
    int instancias = 2;
    bool tls = true;
};

QString g_pasta;
QMap<QString, QString> g_estado;

int Servers(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VENDAS_STACK"), g_pasta);
    env.insert(QStringLiteral("VENDAS_BUILD"), QStringLiteral(VENDAS_BUILD_DIR));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("bash"),
        QStringList { QStringLiteral(VENDAS_SOURCE_DIR "/scripts/servers.sh") } + args);
    p.waitForFinished(900000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QMap<QString, QString> LeEstado()
{
    QMap<QString, QString> m;
    QFile f(g_pasta + QStringLiteral("/estado.env"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (l.contains(u'='))
                m.insert(l.section(u'=', 0, 0), l.section(u'=', 1));
    return m;
}

QString Valor(const char* chave)
{
    return g_estado.value(QString::fromLatin1(chave));
}

bool EsperaServidoresUp(int limiteMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limiteMs) {
        const QStringList s = EstadoServidores(Valor("SOCKET_HAPROXY"));
        if (!s.isEmpty()
            && std::all_of(s.begin(), s.end(), [](const QString& x) { return x.endsWith("UP"); }))
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The company's back office ('n' of the demo), opened embedded beside the stack (as its tools do).
class BackOffice {
public:
    bool Abre(QString* erro)
    {
        fb::Destino d;
        d.embutido = true;
        d.arquivo = Valor("DADOS") + QStringLiteral("/n.fdb");
        d.usuario = QStringLiteral("SYSDBA");
        con_ = fb::Conexao::Abre(d, erro);
        return con_ != nullptr;
    }
    // Rows as text, values joined by '|'; empty on failure (the message on stderr).
    QStringList Linhas(const QString& sql)
    {
        fb::Resultado r;
        QString e;
        if (!con_->Executa(sql, &r, &e)) {
            std::fprintf(stderr, "bench_frota: %s\n  %s\n", qPrintable(sql.left(200)), qPrintable(e));
            return {};
        }
        QStringList l;
        for (const auto& linha : r.tabela.linhas) {
            QStringList v;
            for (const QVariant& c : linha)
                v << c.toString().trimmed();
            l << v.join(u'|');
        }
        return l;
    }
    bool Executa(const QString& sql)
    {
        fb::Resultado r;
        QString e;
        if (!con_->Executa(sql, &r, &e)) {
            std::fprintf(stderr, "bench_frota: %s\n  %s\n", qPrintable(sql.left(200)), qPrintable(e));
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<fb::Conexao> con_;
};

QString Q(const QString& s)
{
    return u'\'' + QString(s).replace(u'\'', QLatin1String("''")) + u'\'';
}

// One grid line a device sells: product, colour, size, and its stock before the benchmark.
struct Sku {
    QString produto;
    int cor = 0;
    QString tamanho;
    QString estoque;
};

// `n` grid products, one colour and size each (a colour and a size the catalogue lists for it).
QVector<Sku> EscolheSkus(BackOffice& bo, int n)
{
    QVector<Sku> r;
    QSet<QString> vistos;
    const QStringList l = bo.Linhas(QStringLiteral(
        "select e.cod_prod, e.cor, e.tamanho, e.quant from estoque_detalhado e join produtos p on"
        " p.codigo = e.cod_prod where p.inativo = 'N' and e.cor > 0 and e.cod_prod <> '10000' and"
        " p.nome not containing 'RESERVA' and coalesce(p.tipo_preco, '1') <> '2' and exists (select 1 from"
        " cores_prod c where c.cod_prod = e.cod_prod and c.cod_cor = e.cor) and exists (select 1 from"
        " tamanho_prod t where t.cod_prod = e.cod_prod and t.tamanho = e.tamanho)"
        " order by e.cod_prod, e.cor, e.tamanho rows %1")
                                        .arg(n * 40));
    for (const QString& linha : l) {
        const QStringList c = linha.split(u'|');
        if (r.size() >= n || vistos.contains(c[0]))
            continue;
        vistos.insert(c[0]);
        r.append(Sku { c[0], c[1].toInt(), c[2], c[3] });
    }
    return r;
}

void DefineEstoque(BackOffice& bo, const QVector<Sku>& skus, bool restaura)
{
    for (const Sku& s : skus)
        bo.Executa(
            QStringLiteral("update estoque_detalhado set quant = %1 where cod_prod = %2 and cor = %3 and"
                           " tamanho = %4")
                .arg(restaura ? s.estoque : QStringLiteral("1000000"), Q(s.produto))
                .arg(s.cor)
                .arg(Q(s.tamanho)));
}

QStringList EscolheClientes(BackOffice& bo, int n)
{
    QStringList r;
    for (QString doc :
        bo.Linhas(QStringLiteral("select cnpj_cpf from clientes where bloqueado is distinct from"
                                 " 'S' and cnpj_cpf is not null order by codigo rows %1")
                      .arg(n * 4))) {
        if (r.size() < n && ValidaCNPJ_CPF(doc) && !r.contains(doc))
            r << doc;
    }
    return r;
}

// The deployment settings every device uses: the stack's, pointed at HAProxy's HTTPS side.
QString SettingsAparelhos(const QString& pasta, bool tls)
{
    QFile f(Valor("CONFIG_APP"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    if (tls && Valor("BALANCEADOR") == QLatin1String("sim")) {
        const QMap<QString, QString> trocas { { QStringLiteral("protocolo"), QStringLiteral("https") },
            { QStringLiteral("porta_middleware"), Valor("PORTA_BALANCEADOR_TLS") },
            { QStringLiteral("arquivo_ca"), Valor("CERTIFICADO_SITE") } };
        QString secao;
        for (QString& l : linhas) {
            const QString t = l.trimmed();
            if (t.startsWith(u'['))
                secao = t;
            const QString chave = t.section(u'=', 0, 0).trimmed();
            if (secao == QLatin1String("[servidor]") && t.contains(u'=') && trocas.contains(chave))
                l = chave + u'=' + trocas.value(chave);
        }
    }
    const QString destino = pasta + QStringLiteral("/vendas-frota.ini");
    QFile d(destino);
    if (!d.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    d.write(linhas.join(u'\n').toUtf8());
    return destino;
}

double Percentil(QVector<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const int i = std::clamp(int(std::ceil(p * v.size())) - 1, 0, int(v.size()) - 1);
    return v[i];
}

QString Distribuicao(const QVector<double>& s)
{
    return QStringLiteral("mediana %1 s, p95 %2 s, pior %3 s")
        .arg(Percentil(s, 0.5), 0, 'f', 1)
        .arg(Percentil(s, 0.95), 0, 'f', 1)
        .arg(Percentil(s, 1.0), 0, 'f', 1);
}

QString CargaMedia()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QString();
}

struct Tempos {
    double primeira = 0, pedidos = 0, envio = 0, total = 0;
    int execucoesEnvio = 0;
    bool ok = false;
};

// Follows the orders arriving in the back office during the send (when the last one arrived), and
// with --falhas provokes the faults meanwhile: an instance killed and started again, then the
// directory's MariaDB restarted. Times count from the start of the send.
class Acompanhamento {
public:
    Acompanhamento(BackOffice& bo, QString marca, int esperados, bool falhas)
        : bo_(bo)
        , marca_(std::move(marca))
        , esperados_(esperados)
        , falhas_(falhas)
    {
    }
    void Inicia(const QElapsedTimer& envio)
    {
        linha_ = std::thread([this, &envio] { Roda(envio); });
    }
    void Para()
    {
        fim_ = true;
        if (linha_.joinable())
            linha_.join();
    }
    QStringList eventos;
    std::atomic<qint64> msTodos { -1 }; // when the last expected order arrived

private:
    int Chegaram()
    {
        return bo_
            .Linhas(QStringLiteral("select count(*) from pedido where imei starting with %1").arg(Q(marca_)))
            .value(0)
            .toInt();
    }
    void Evento(const QElapsedTimer& envio, const QString& texto)
    {
        eventos << QStringLiteral("%1 s: %2").arg(envio.elapsed() / 1000.0, 0, 'f', 1).arg(texto);
    }
    void Roda(const QElapsedTimer& envio)
    {
        int etapa = falhas_ ? 0 : 2;
        while (!fim_ && (etapa < 2 || msTodos < 0)) {
            const int chegaram = Chegaram();
            if (chegaram >= esperados_ && msTodos < 0)
                msTodos = envio.elapsed();
            if (etapa == 0 && chegaram * 4 >= esperados_) {
                const QString arquivo = g_pasta + QStringLiteral("/middleware-2.pid");
                QFile f(arquivo);
                f.open(QIODevice::ReadOnly);
                const qint64 pid = f.readAll().trimmed().toLongLong();
                if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0)
                    Evento(envio,
                        QStringLiteral(
                            "middleware-2 (pid %1) morto com SIGKILL com %2 pedidos no back office")
                            .arg(pid)
                            .arg(chegaram));
                QThread::msleep(1000);
                const int rc = Servers({ QStringLiteral("start") });
                Evento(envio,
                    QStringLiteral("servers.sh start: %1")
                        .arg(rc == 0 ? "middleware-2 reiniciado" : "FALHOU"));
                Evento(envio,
                    EsperaServidoresUp(20000) ? QStringLiteral("HAProxy vê as instâncias de novo no ar")
                                              : QStringLiteral("HAProxy NÃO viu a instância voltar em 20 s"));
                etapa = 1;
            } else if (etapa == 1 && chegaram * 2 >= esperados_) {
                QFile f(g_pasta + QStringLiteral("/mariadb.pid"));
                f.open(QIODevice::ReadOnly);
                const qint64 pid = f.readAll().trimmed().toLongLong();
                if (pid > 0 && ::kill(pid_t(pid), SIGTERM) == 0) {
                    Evento(envio,
                        QStringLiteral("MariaDB do diretório parando (SIGTERM) com %1 pedidos no back office")
                            .arg(chegaram));
                    for (int i = 0; i < 300 && ::kill(pid_t(pid), 0) == 0; ++i)
                        QThread::msleep(100);
                }
                const int rc = Servers({ QStringLiteral("start") });
                Evento(envio,
                    QStringLiteral("servers.sh start: %1").arg(rc == 0 ? "MariaDB reiniciado" : "FALHOU"));
                etapa = 2;
            }
            QThread::msleep(200);
        }
    }

    BackOffice& bo_;
    QString marca_;
    int esperados_;
    bool falhas_;
    std::atomic<bool> fim_ { false };
    std::thread linha_;
};

struct ResultadoRodada {
    bool conferido = false; // every order once with all its lines, no reservation left
    int erros = 0; // failures the devices saw
    double vazao = 0; // orders per second reaching the back office in the send phase
};

// One round: N devices, the report, the check in the back office, and the clean-up.
ResultadoRodada Rodada(int n, const Opcoes& o, const QString& settings, BackOffice& bo,
    const QVector<Sku>& skus, const QStringList& clientes)
{
    const QString marca
        = QStringLiteral("FROTA-%1-%2").arg(QDateTime::currentDateTime().toString("hhmmss")).arg(n);
    QTemporaryDir pasta;
    std::vector<std::unique_ptr<Aparelho>> aparelhos;
    for (int d = 0; d < n; ++d)
        aparelhos.push_back(std::make_unique<Aparelho>(QStringLiteral(VENDAS_DB_TOOL), settings,
            pasta.filePath(QStringLiteral("aparelho-%1.db").arg(d, 2, 10, QLatin1Char('0'))),
            marca + QStringLiteral("-%1").arg(d, 2, 10, QLatin1Char('0'))));

    QStringList pecas;
    for (int k = 1; k <= Valor("INSTANCIAS").toInt(); ++k)
        pecas << (k == 1 ? QStringLiteral("middleware") : QStringLiteral("middleware-%1").arg(k));
    Medidor medidor(g_pasta, pecas + QStringList { QStringLiteral("haproxy"), QStringLiteral("firebird") });
    const QString cargaInicio = CargaMedia();

    std::mutex trava;
    std::condition_variable sinal;
    int prontos = 0;
    bool largada = false;
    QElapsedTimer relogio, envio;
    std::vector<Tempos> tempos(n);
    std::vector<qint64> fimEnvio(n, 0);
    medidor.Inicia();
    relogio.start();
    std::vector<std::thread> linhas;
    for (int d = 0; d < n; ++d) {
        linhas.emplace_back([&, d] {
            Aparelho& a = *aparelhos[d];
            Tempos& t = tempos[d];
            QElapsedTimer c;
            c.start();
            bool ok = a.Provisiona(QStringLiteral("11.222.333/0001-81"), QStringLiteral("DEMO"),
                          QStringLiteral("DEMO123"))
                && a.Sincroniza(3);
            t.primeira = c.elapsed() / 1000.0;
            c.restart();
            for (int p = 0; ok && p < o.pedidos; ++p) {
                QStringList itens;
                for (int l = 0; l < o.linhas; ++l) {
                    const Sku& s = skus[d * o.linhas + l];
                    itens << QStringLiteral("%1:%2:%3:1").arg(s.produto).arg(s.cor).arg(s.tamanho);
                }
                ok = a.Pedido(
                    clientes[p % clientes.size()], QStringLiteral("FROTA %1 P%2").arg(d).arg(p), itens);
            }
            t.pedidos = c.elapsed() / 1000.0;
            {
                std::unique_lock l(trava);
                ++prontos;
                sinal.notify_all();
                sinal.wait(l, [&] { return largada; });
            }
            c.restart();
            qint64 ms = 0;
            t.ok = ok && a.Sincroniza(3, &ms, &t.execucoesEnvio);
            t.envio = c.elapsed() / 1000.0;
            fimEnvio[d] = envio.elapsed();
            t.total = t.primeira + t.pedidos + t.envio;
        });
    }
    Acompanhamento acompanhamento(bo, marca, n * o.pedidos, o.falhas);
    {
        std::unique_lock l(trava);
        sinal.wait(l, [&] { return prontos == n; });
        envio.start();
        largada = true;
        sinal.notify_all();
    }
    acompanhamento.Inicia(envio);
    for (auto& l : linhas)
        l.join();
    const double parede = relogio.elapsed() / 1000.0;
    const double janelaEnvio = *std::max_element(fimEnvio.begin(), fimEnvio.end()) / 1000.0;
    acompanhamento.Para();
    medidor.Para();

    // The back office: each device's orders once, each with all its lines.
    const QStringList pedidos = bo.Linhas(QStringLiteral(
        "select p.imei, p.obs_ped, (select count(*) from itens_pedido i where i.numero = p.numero),"
        " (select count(*) from cores_pedido c where c.numero = p.numero) from pedido p where"
        " p.imei starting with %1")
                                              .arg(Q(marca)));
    QMap<QString, int> vezes;
    int incompletos = 0;
    for (const QString& l : pedidos) {
        const QStringList c = l.split(u'|');
        vezes[c[0] + u'|' + c[1]] += 1;
        if (c[2].toInt() != o.linhas || c[3].toInt() != o.linhas)
            ++incompletos;
    }
    int faltam = 0, dobrados = 0;
    for (int d = 0; d < n; ++d)
        for (int p = 0; p < o.pedidos; ++p) {
            const int v
                = vezes.value(aparelhos[d]->identificador() + QStringLiteral("|FROTA %1 P%2").arg(d).arg(p));
            faltam += v == 0;
            dobrados += v > 1;
        }
    QStringList produtos;
    for (int i = 0; i < n * o.linhas; ++i)
        produtos << Q(skus[i].produto);
    const int reservas
        = bo.Linhas(QStringLiteral("select count(*) from reserva_estoque where cod_prod in (%1)")
                        .arg(produtos.join(u',')))
              .value(0)
              .toInt();

    QVector<double> primeira, gravacao, envios, total;
    QStringList erros;
    int repetiram = 0;
    bool todos = true;
    for (int d = 0; d < n; ++d) {
        primeira << tempos[d].primeira;
        gravacao << tempos[d].pedidos;
        envios << tempos[d].envio;
        total << tempos[d].total;
        todos = todos && tempos[d].ok;
        repetiram += tempos[d].execucoesEnvio > 1;
        for (const QString& e : aparelhos[d]->erros())
            erros << QStringLiteral("aparelho %1: %2").arg(d, 2, 10, QLatin1Char('0')).arg(e);
    }
    const int chegaram = int(pedidos.size());
    std::printf("\n%d aparelho(s) x %d pedidos de %d linhas de grade (%s instância(s)%s, %s)%s\n", n,
        o.pedidos, o.linhas, qPrintable(Valor("INSTANCIAS")),
        Valor("BALANCEADOR") == QLatin1String("sim") ? " atrás do HAProxy" : "",
        o.tls && Valor("BALANCEADOR") == QLatin1String("sim") ? "HTTPS na borda" : "HTTP",
        o.falhas ? ", COM FALHAS" : "");
    std::printf("  tempo total (relógio)            %.1f s; carga média no início %s, no fim %s\n", parede,
        qPrintable(cargaInicio), qPrintable(CargaMedia()));
    std::printf("  provisiona + 1a sincronização   %s\n", qPrintable(Distribuicao(primeira)));
    std::printf("  gravação dos %d pedidos          %s\n", o.pedidos, qPrintable(Distribuicao(gravacao)));
    std::printf("  envio (2a sincronização)        %s; %d aparelho(s) precisaram de outra execução\n",
        qPrintable(Distribuicao(envios)), repetiram);
    std::printf("  aparelho inteiro                %s\n", qPrintable(Distribuicao(total)));
    std::printf("  pedidos/s no back office        %.2f (%d pedidos em %.1f s de envio, a 2a sincronização "
                "inteira)\n",
        janelaEnvio > 0 ? chegaram / janelaEnvio : 0.0, chegaram, janelaEnvio);
    if (acompanhamento.msTodos > 0)
        std::printf(
            "                                  %.2f até o último pedido chegar (%.1f s após a largada)\n",
            chegaram / (acompanhamento.msTodos / 1000.0), acompanhamento.msTodos / 1000.0);
    double cpu = 0, rss = 0;
    QStringList porInstancia;
    for (const QString& p : pecas) {
        const Medidor::Peca m = medidor.peca(p);
        cpu += m.cpuSegundos;
        rss += m.picoRssMb;
        porInstancia << QStringLiteral("%1 %2 s / %3 MB")
                            .arg(p)
                            .arg(m.cpuSegundos, 0, 'f', 1)
                            .arg(m.picoRssMb, 0, 'f', 0);
    }
    const Medidor::Peca h = medidor.peca(QStringLiteral("haproxy"));
    std::printf("  middleware (todas as instâncias) CPU %.1f s, RSS de pico %.0f MB (%s)\n", cpu, rss,
        qPrintable(porInstancia.join(QStringLiteral("; "))));
    std::printf(
        "  HAProxy                         CPU %.1f s, RSS de pico %.0f MB\n", h.cpuSegundos, h.picoRssMb);
    // The back offices' engine: in the instances when they open the files embedded, else the
    // stack's Firebird server.
    if (Valor("SERVIDOR_FIREBIRD") == QLatin1String("sim")) {
        const Medidor::Peca f = medidor.peca(QStringLiteral("firebird"));
        std::printf("  servidor Firebird               CPU %.1f s, RSS de pico %.0f MB\n", f.cpuSegundos,
            f.picoRssMb);
    }
    for (const QString& e : acompanhamento.eventos)
        std::printf("  falha provocada em %s\n", qPrintable(e));
    std::printf("  erros vistos pelos aparelhos    %d\n", int(erros.size()));
    for (const QString& e : erros)
        std::printf("    %s\n", qPrintable(e.left(400)));
    const bool conferido
        = todos && faltam == 0 && dobrados == 0 && incompletos == 0 && chegaram == n * o.pedidos;
    std::printf("  back office: %d pedidos; faltam %d, repetidos %d, sem todas as linhas %d; reservas "
                "deixadas %d: %s\n",
        chegaram, faltam, dobrados, incompletos, reservas, conferido && reservas == 0 ? "OK" : "FALHOU");

    // The round's orders and reservations go, so that the next round starts from the same stock.
    bo.Executa(QStringLiteral("delete from pedido where imei starting with %1").arg(Q(marca)));
    bo.Executa(QStringLiteral("delete from envio_dispositivo where imei starting with %1").arg(Q(marca)));
    bo.Executa(QStringLiteral("delete from reserva_estoque where cod_prod in (%1)").arg(produtos.join(u',')));
    return { conferido && reservas == 0, int(erros.size()), janelaEnvio > 0 ? chegaram / janelaEnvio : 0.0 };
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is known
    Opcoes o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString proximo = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--aparelhos")) {
            o.aparelhos.clear();
            for (const QString& v : proximo.split(u','))
                o.aparelhos << v.toInt();
            ++i;
        } else if (a == QLatin1String("--pedidos")) {
            o.pedidos = proximo.toInt();
            ++i;
        } else if (a == QLatin1String("--linhas")) {
            o.linhas = proximo.toInt();
            ++i;
        } else if (a == QLatin1String("--instancias")) {
            o.instancias = proximo.toInt();
            ++i;
        } else if (a == QLatin1String("--falhas")) {
            o.falhas = true;
        } else if (a == QLatin1String("--http")) {
            o.tls = false;
        } else {
            std::fprintf(stderr,
                "uso: bench_frota [--aparelhos 1,8,32] [--pedidos 20] [--linhas 20] [--falhas]"
                " [--instancias 2] [--http]\n");
            return 2;
        }
    }
    if (o.pedidos < 1 || o.linhas < 1 || o.instancias < 1
        || std::any_of(o.aparelhos.begin(), o.aparelhos.end(), [](int n) { return n < 1; })) {
        std::fprintf(stderr, "bench_frota: aparelhos, pedidos, linhas e instâncias devem ser positivos\n");
        return 2;
    }

    g_pasta = qEnvironmentVariable("VENDAS_STACK");
    const bool iniciou = g_pasta.isEmpty();
    if (iniciou) {
        g_pasta = QStringLiteral(VENDAS_BUILD_DIR "/pilha-frota");
        Servers({ QStringLiteral("stop") });
        if (Servers({ QStringLiteral("start"), QStringLiteral("--grande"), QStringLiteral("--instancias"),
                QString::number(o.instancias) })
            != 0) {
            std::fprintf(stderr, "bench_frota: a pilha não subiu\n");
            Servers({ QStringLiteral("stop") });
            return 1;
        }
    }
    g_estado = LeEstado();
    if (Valor("MIDDLEWARE") != QLatin1String("sim")) {
        std::fprintf(stderr, "bench_frota: pilha com middleware não encontrada em %s\n", qPrintable(g_pasta));
        return 2;
    }
    if (o.falhas && Valor("INSTANCIAS").toInt() < 2) {
        std::fprintf(stderr, "bench_frota: --falhas pede ao menos 2 instâncias atrás do HAProxy\n");
        return 2;
    }
    qputenv("FIREBIRD", Valor("FIREBIRD").toLocal8Bit());
    qputenv("FIREBIRD_LOCK", Valor("FIREBIRD_LOCK").toLocal8Bit());
    qputenv("FIREBIRD_TMP", Valor("FIREBIRD_LOCK").toLocal8Bit());

    int rc = 0;
    {
        BackOffice bo;
        QString erro;
        QTemporaryDir pasta;
        const QString settings = SettingsAparelhos(pasta.path(), o.tls);
        if (!bo.Abre(&erro) || settings.isEmpty()) {
            std::fprintf(stderr, "bench_frota: %s\n",
                qPrintable(erro.isEmpty() ? QStringLiteral("configurações") : erro));
            rc = 1;
        } else {
            const int maior = *std::max_element(o.aparelhos.begin(), o.aparelhos.end());
            const QVector<Sku> skus = EscolheSkus(bo, maior * o.linhas);
            const QStringList clientes = EscolheClientes(bo, o.pedidos);
            if (skus.size() < maior * o.linhas || clientes.isEmpty()) {
                std::fprintf(stderr,
                    "bench_frota: a base tem só %d produtos de grade e %d clientes para isso\n",
                    int(skus.size()), int(clientes.size()));
                rc = 1;
            } else {
                std::printf("bench_frota: pilha %s (dados %s), %d núcleo(s), %s\n", qPrintable(g_pasta),
                    qPrintable(QFileInfo(Valor("DADOS")).fileName()),
                    int(std::thread::hardware_concurrency()),
                    qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
                // Stock enough for every reservation of the benchmark; put back at the end. Reservations
                // an interrupted earlier run left on these lines go first, so that the count at the end
                // is this run's.
                DefineEstoque(bo, skus, false);
                QStringList produtos;
                for (const Sku& s : skus)
                    produtos << Q(s.produto);
                bo.Executa(QStringLiteral("delete from reserva_estoque where cod_prod in (%1)")
                               .arg(produtos.join(u',')));
                QMap<int, ResultadoRodada> r;
                for (int n : o.aparelhos) {
                    r[n] = Rodada(n, o, settings, bo, skus, clientes);
                    if (!r[n].conferido)
                        rc = 1;
                }
                DefineEstoque(bo, skus, true);
                std::printf("\nmetas:\n");
                if (r.contains(32))
                    std::printf("  32 aparelhos: %d erro(s), cada pedido uma vez com todas as linhas: %s "
                                "(meta: 0 erros, sim)\n",
                        r[32].erros, r[32].conferido ? "sim" : "NÃO");
                if (r.contains(8) && r.contains(32) && r[8].vazao > 0)
                    std::printf("  pedidos/s com 32 aparelhos = %.2f x os com 8 (meta >= 0,8)\n",
                        r[32].vazao / r[8].vazao);
            }
        }
    }
    if (iniciou)
        Servers({ QStringLiteral("stop") });
    return rc;
}
