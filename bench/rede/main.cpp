// Network benchmark: the app's synchronisation and upload through a slow mobile link. For each
// profile of the link shaper (vendas-enlace: "3g", "4g"), a new device of the demo company of
// edition 'N' runs, through the shaper to the stack's middleware process:
//   - its first synchronisation (the large demo: 50,000 products),
//   - a second one with nothing changed,
//   - the upload of 20 orders of 20 lines (each line with its colour), reservation on.
// For each it prints the time, the bytes each way and the new connections (the shaper's
// counters), the HTTP requests (the gateway's count, every attempt included), the link-limited
// time of the same bytes (bytes up ÷ up rate + bytes down ÷ down rate), the ratio of the two, and
// the time each log line of the run came at (where the time goes).
//
// Why in process: the run is the very function the progress screen runs on its worker
// (AtualizaDados), and the upload is EnviaPedidos, with the app's gateway and HTTP client
// (libcurl, its headers, gzip, its kept connection); the middleware and the shaper are separate
// processes, so every byte crosses real sockets as on a phone. Running in process adds what the
// support tool's process cannot tell: the request count, the log's timing, and a device file
// prepared with saved orders.
//
//   scripts/servers.sh start --grande
//   VENDAS_STACK=run/stack build/bench/rede/bench_rede [perfil…]     (default: 3g 4g)
//
// The orders are saved with the app's own order save (SetPedido) from a working order made of
// downloaded products; their stock is raised in the back office first so that the reservation
// never refuses them, and the orders and reservations are removed from the back office at the end.
// Every order has the same 20 product-and-size lines (the default: the worst case for the
// upload's calls in flight, whose reservations and colour lines then touch the same stock rows);
// BENCH_REDE_PRODUTOS=distintos gives each order lines of its own. BENCH_REDE_SEGUNDA=antiga
// makes the second run that of a device last synchronised long ago (its date set back to
// 01.01.2000): the whole catalogue comes again as changed, through the reads made since a date.
// Goals: "3g" upload <= 1.5 x its link-limited time, first sync <= 1.3 x, no-change run <= 10 s;
// "4g" every figure <= 1.5 x.

#include "../../Tools/enlace/Enlace.h"
#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "order/Pedido.h"
#include "remote/ConexaoCentral.h"
#include "remote/TabelaResultado.h"
#include "store/Configuracoes.h"
#include "store/Db.h"
#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"
#include "upload/EnviaPedidos.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <csignal>
#include <cstdio>

using namespace vendas;

namespace {

constexpr int kPedidos = 20;
constexpr int kLinhas = 20;

// Each order with product-and-size lines of its own (BENCH_REDE_PRODUTOS=distintos).
bool ProdutosDistintos()
{
    return qEnvironmentVariable("BENCH_REDE_PRODUTOS") == QLatin1String("distintos");
}

QMap<QString, QString> Estado(const QString& pilha)
{
    QMap<QString, QString> m;
    QFile f(pilha + QStringLiteral("/estado.env"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text))
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (l.contains(u'='))
                m.insert(l.section(u'=', 0, 0), l.section(u'=', 1));
    return m;
}

struct Contadores {
    qint64 conexoes = 0, sobe = 0, desce = 0, cortes = 0;
    Contadores operator-(const Contadores& o) const
    {
        return { conexoes - o.conexoes, sobe - o.sobe, desce - o.desce, cortes - o.cortes };
    }
};

// The shaper process, between the device and the middleware.
class Enlace {
public:
    bool Inicia(const QString& perfil, int portaMiddleware)
    {
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start(QStringLiteral(VENDAS_ENLACE),
            { QStringLiteral("--destino"), QStringLiteral("127.0.0.1:%1").arg(portaMiddleware),
                QStringLiteral("--perfil"), perfil, QStringLiteral("--vida"), QStringLiteral("7200") });
        if (!p_.waitForReadyRead(10000))
            return false;
        const auto m = QRegularExpression(QStringLiteral("^escutando 127\\.0\\.0\\.1:(\\d+)"))
                           .match(QString::fromUtf8(p_.readLine()));
        porta_ = m.hasMatch() ? m.captured(1).toInt() : 0;
        return porta_ > 0;
    }
    ~Enlace()
    {
        p_.terminate();
        if (!p_.waitForFinished(5000))
            p_.kill();
        p_.waitForFinished(5000);
    }
    int porta() const { return porta_; }
    Contadores Le()
    {
        ::kill(pid_t(p_.processId()), SIGUSR1);
        for (int i = 0; i < 100 && !p_.canReadLine(); ++i)
            p_.waitForReadyRead(100);
        const QString linha = QString::fromUtf8(p_.readLine());
        Contadores c;
        auto valor = [&linha](const char* nome) {
            const auto m
                = QRegularExpression(QStringLiteral("%1=(\\d+)").arg(QLatin1String(nome))).match(linha);
            return m.hasMatch() ? m.captured(1).toLongLong() : 0;
        };
        c.conexoes = valor("conexoes");
        c.sobe = valor("sobe");
        c.desce = valor("desce");
        c.cortes = valor("cortes");
        return c;
    }

private:
    QProcess p_;
    int porta_ = 0;
};

// The time each log line of the run was written, from the start.
class Linhas : public AvisosSync {
public:
    Linhas() { relogio_.start(); }
    void LinhaRegistrada(const QString& linha) override
    {
        QMutexLocker t(&trava_);
        linhas_ << QStringLiteral("    %1 s  %2")
                       .arg(relogio_.elapsed() / 1000.0, 7, 'f', 2)
                       .arg(linha.trimmed());
    }
    QStringList Texto()
    {
        QMutexLocker t(&trava_);
        return linhas_;
    }

private:
    QElapsedTimer relogio_;
    QMutex trava_;
    QStringList linhas_;
};

struct Medida {
    double segundos = 0;
    Contadores c;
    int requisicoes = 0;
    QString erro;
    QStringList linhas;
};

// Runs `trabalho` (which returns an error text) and takes the figures around it.
template <typename F> Medida Mede(Enlace& enlace, GatewayMiddleware& g, F trabalho)
{
    Medida m;
    const Contadores antes = enlace.Le();
    const int reqAntes = g.Requisicoes();
    QElapsedTimer relogio;
    relogio.start();
    m.erro = trabalho(&m.linhas);
    m.segundos = relogio.elapsed() / 1000.0;
    m.requisicoes = g.Requisicoes() - reqAntes;
    m.c = enlace.Le() - antes;
    return m;
}

void Imprime(
    const QString& perfil, const char* nome, const Medida& m, const enlace::Perfil& p, const char* meta)
{
    const double limite
        = double(m.c.sobe) * 8 / double(p.sobeBps) + double(m.c.desce) * 8 / double(p.desceBps);
    std::printf("%s  %s%s\n", qPrintable(perfil), nome, m.erro.isEmpty() ? "" : "  FALHOU");
    if (!m.erro.isEmpty())
        std::printf(
            "    %s\n", qPrintable(QString(m.erro).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    std::printf("    tempo %.1f s | sobe %lld B, desce %lld B | %d requisições, %lld conexões novas\n",
        m.segundos, static_cast<long long>(m.c.sobe), static_cast<long long>(m.c.desce), m.requisicoes,
        static_cast<long long>(m.c.conexoes));
    std::printf("    limitado pelo enlace %.1f s | razão %.2f (meta %s) | requisições x ida e volta %.1f s\n",
        limite, limite > 0 ? m.segundos / limite : 0.0, meta, m.requisicoes * p.idaVoltaMs / 1000.0);
    for (const QString& l : m.linhas)
        std::printf("%s\n", qPrintable(l));
    std::fflush(stdout);
}

// A device of the demo company, provisioned, its middleware reached at `porta`.
bool NovoDispositivo(TDMConta& dm, const QString& arquivo, const QMap<QString, QString>& estado, int empresa,
    int porta, QString* erro)
{
    if (!dm.CarregaConfiguracao(erro, estado.value(QStringLiteral("CONFIG_APP"))))
        return false;
    auto* s = dynamic_cast<ServidorMiddleware*>(dm.servidor.get());
    if (!s) {
        *erro = QStringLiteral("sem middleware nas configurações");
        return false;
    }
    s->define_servidor(dm.IP_SERVIDOR, QString(), QString::number(porta));
    if (!dm.Conecta(erro, arquivo))
        return false;
    Configuracoes::Provisionamento prov;
    prov.empresa = QString::number(empresa);
    prov.filial = QStringLiteral("1");
    prov.nome = QStringLiteral("BENCH REDE");
    prov.descricao = QStringLiteral("ONLINE");
    return Configuracoes::SalvaProvisionamento(dm.db, prov, erro) && CarregaConfiguracoes(dm, nullptr, erro);
}

QString Sincroniza(TDMConta& dm, QStringList* linhas)
{
    ProgressoSync p;
    Linhas l;
    p.DefineAvisos(&l);
    const ResultadoAtualizacao r = AtualizaDados(dm, p);
    *linhas = l.Texto();
    return r.sucesso ? QString() : r.erro;
}

// Saves the orders with the app's order save: a working order of `kLinhas` downloaded lines, one
// colour each, for a downloaded customer. Returns the error text; the order ids in `ids`.
QString SalvaPedidos(TDMConta& dm, const QString& imei, QVector<int>* ids, QVector<QStringList>* grade)
{
    Db& db = dm.db;
    const QVariant cliente
        = db.scalar(QStringLiteral("select min(cliente_id) from clientes where status = 'S'"));
    Query q(db,
        QStringLiteral(
            "select e.cod_prod, e.tamanho, min(e.cor), p.nome, p.preco_venda from estoque_detalhado e"
            " join produtos p on p.codigo = e.cod_prod where e.cor > 0 and p.nome not like '%RESERVA%'"
            " and e.cod_prod <> '10000' group by e.cod_prod, e.tamanho order by e.cod_prod, e.tamanho"
            " limit :n"));
    q.bind(QStringLiteral("n"), ProdutosDistintos() ? kLinhas * kPedidos : kLinhas);
    while (q.next())
        grade->append({ q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toString(), q.value(4).toString() });
    const int primeira = ProdutosDistintos() ? kLinhas : 0; // the first line of order i: i x primeira
    if (cliente.isNull() || grade->size() < kLinhas + primeira * (kPedidos - 1))
        return QStringLiteral("o aparelho não tem cliente ou %1 linhas de grade").arg(kLinhas);
    for (int i = 0; i < kPedidos; ++i) {
        Query c(db,
            QStringLiteral(
                "INSERT INTO conta (data, data_entr, cod_cli, obs_ped, cod_prazo, opcao_preco, guia,"
                " frete, cod_dig, cod_vend, cod_transp, forma_pagto, tipo, imei, classif_ped, desconto,"
                " valor_frete) VALUES (:data, :data, :cli, :obs, 1, 'A', 1, 9, 1, 1, 1, 1, 'P', :imei, 1,"
                " 0, 0)"));
        c.bind(QStringLiteral("data"), QDate::currentDate().toString(Qt::ISODate))
            .bind(QStringLiteral("cli"), cliente)
            .bind(QStringLiteral("obs"), QStringLiteral("BENCH REDE %1").arg(i + 1))
            .bind(QStringLiteral("imei"), imei);
        if (!c.exec())
            return c.error();
        for (int k = 0; k < kLinhas; ++k) {
            const QStringList& g = grade->at(i * primeira + k);
            Query it(db,
                QStringLiteral(
                    "INSERT INTO conta_itens (cod_prod, nome, quant, preco, total, codigo_cor, tamanho,"
                    " autoinc) VALUES (:p, :nome, 1, :preco, :preco, :cor, :t, :a)"));
            it.bind(QStringLiteral("p"), g[0])
                .bind(QStringLiteral("t"), g[1])
                .bind(QStringLiteral("cor"), g[2].toInt())
                .bind(QStringLiteral("nome"), g[3])
                .bind(QStringLiteral("preco"), g[4].toDouble())
                .bind(QStringLiteral("a"), k + 1);
            if (!it.exec())
                return it.error();
        }
        ResultadoPedido r;
        const QString e = SetPedido(dm, &r, true);
        if (!e.isEmpty())
            return e;
        ids->append(r.pedidoId);
    }
    return {};
}

// The company's side, reached directly (not through the shaper): stock raised before, orders and
// reservations removed after.
struct Retaguarda {
    TDMConta dm;
    bool Abre(const QMap<QString, QString>& estado, int empresa, QString* erro)
    {
        if (!dm.CarregaConfiguracao(erro, estado.value(QStringLiteral("CONFIG_APP"))))
            return false;
        dm.DefineEmpresaFilial(empresa, 1);
        *erro = dm.servidor->BuscarDadosMySQL(dm);
        if (erro->isEmpty())
            *erro = dm.servidor->BuscarDadosFirebird(dm, empresa, 1);
        return erro->isEmpty();
    }
    void Executa(const QString& sql)
    {
        QString msg;
        dm.ExecFB(&msg, sql, 120000);
        if (!msg.isEmpty())
            std::fprintf(stderr, "bench_rede: %s: %s\n", qPrintable(sql), qPrintable(msg));
    }
};

int Perfil(const QString& nome, const QMap<QString, QString>& estado, int empresa)
{
    enlace::Perfil p;
    if (!enlace::PerfilDoNome(nome.toStdString(), &p) || p.sobeBps <= 0) {
        std::fprintf(stderr, "bench_rede: perfil %s desconhecido ou sem limite\n", qPrintable(nome));
        return 2;
    }
    Enlace enlace;
    if (!enlace.Inicia(nome, estado.value(QStringLiteral("PORTA_MIDDLEWARE")).toInt())) {
        std::fprintf(stderr, "bench_rede: o vendas-enlace não subiu\n");
        return 1;
    }
    QTemporaryDir pasta;
    TDMConta dm;
    QString erro;
    Retaguarda bo;
    if (!NovoDispositivo(
            dm, pasta.filePath(QStringLiteral("vendas.db")), estado, empresa, enlace.porta(), &erro)
        || !bo.Abre(estado, empresa, &erro)) {
        std::fprintf(stderr, "bench_rede: %s\n", qPrintable(erro));
        return 1;
    }
    GatewayMiddleware& g = *dm.servidor->Gateway();
    std::printf("perfil %s: ida e volta %d ms, desce %lld kbit/s, sobe %lld kbit/s\n", qPrintable(nome),
        p.idaVoltaMs, static_cast<long long>(p.desceBps / 1000), static_cast<long long>(p.sobeBps / 1000));

    const Medida primeira = Mede(enlace, g, [&](QStringList* l) { return Sincroniza(dm, l); });
    Imprime(nome, "primeira atualização (aparelho novo)", primeira, p, nome == "3g" ? "<= 1,3" : "<= 1,5");
    if (!primeira.erro.isEmpty())
        return 1;
    const bool antiga = qEnvironmentVariable("BENCH_REDE_SEGUNDA") == QLatin1String("antiga");
    if (antiga
        && !dm.db.exec(QStringLiteral("update configuracoes set data_alt_reg = '01.01.2000'"), &erro)) {
        std::fprintf(stderr, "bench_rede: %s\n", qPrintable(erro));
        return 1;
    }
    const Medida segunda = Mede(enlace, g, [&](QStringList* l) { return Sincroniza(dm, l); });
    const char* meta = nome != "3g" ? "<= 1,5" : antiga ? "<= 1,3" : "tempo <= 10 s";
    Imprime(nome,
        antiga ? "segunda atualização (a anterior em 01.01.2000)" : "segunda atualização (nada mudou)",
        segunda, p, meta);

    const QString imei
        = QStringLiteral("REDE-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(18);
    QVector<int> ids;
    QVector<QStringList> grade;
    erro = SalvaPedidos(dm, imei, &ids, &grade);
    if (!erro.isEmpty()) {
        std::fprintf(stderr, "bench_rede: pedidos: %s\n", qPrintable(erro));
        return 1;
    }
    for (const QStringList& l : grade)
        bo.Executa(
            QStringLiteral("update estoque_detalhado set quant = 1000000 where cod_prod = '%1' and tamanho = "
                           "'%2' and cor = %3")
                .arg(l[0], l[1], l[2]));
    const Medida envio = Mede(enlace, g, [&](QStringList* l) {
        ProgressoSync pr;
        Linhas linhas;
        pr.DefineAvisos(&linhas);
        QString email;
        const QString e = EnviaPedidos(dm, &email, pr);
        *l = linhas.Texto();
        return e;
    });
    QStringList lista;
    for (int id : ids)
        lista << QString::number(id);
    const int enviados
        = dm.db
              .scalar(QStringLiteral("select count(*) from pedidos where status = 'S' and pedido_id in (%1)")
                          .arg(lista.join(u',')))
              .toInt();
    Imprime(nome,
        ProdutosDistintos() ? "envio de 20 pedidos x 20 linhas, reserva ligada, produtos distintos por pedido"
                            : "envio de 20 pedidos x 20 linhas, reserva ligada",
        envio, p, "<= 1,5");
    std::printf("    pedidos numerados: %d de %d | %.2f requisições por pedido\n", enviados, kPedidos,
        double(envio.requisicoes) / kPedidos);
    bo.Executa(
        QStringLiteral("delete from reserva_estoque where id_item_catalogo in (%1)").arg(lista.join(u',')));
    bo.Executa(QStringLiteral("delete from pedido where imei = '%1'").arg(imei));
    dm.Desconecta();
    return envio.erro.isEmpty() && enviados == kPedidos ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pilha = qEnvironmentVariable("VENDAS_STACK", QStringLiteral("run/stack"));
    const QMap<QString, QString> estado = Estado(pilha);
    if (estado.value(QStringLiteral("MIDDLEWARE")) != QLatin1String("sim")) {
        std::fprintf(stderr,
            "bench_rede: pilha com middleware não encontrada em %s (scripts/servers.sh start --grande)\n",
            qPrintable(pilha));
        return 2;
    }
    QFile info(estado.value(QStringLiteral("DADOS")) + QStringLiteral("/empresas.json"));
    if (!info.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_rede: %s não encontrado\n", qPrintable(info.fileName()));
        return 2;
    }
    const QJsonObject empresas = QJsonDocument::fromJson(info.readAll()).object();
    const QJsonObject n = empresas.value(QStringLiteral("n")).toObject();
    const bool grande
        = empresas.value(QStringLiteral("_construcao")).toObject().value(QStringLiteral("grande")).toBool();
    std::printf("bench_rede: empresa %d (edição N, demonstração %s, %d produtos)\n",
        n.value(QStringLiteral("empresa")).toInt(), grande ? "grande" : "pequena",
        n.value(QStringLiteral("produtos")).toInt());
    QStringList perfis = app.arguments().mid(1);
    if (perfis.isEmpty())
        perfis = { QStringLiteral("3g"), QStringLiteral("4g") };
    int rc = 0;
    for (const QString& perfil : perfis)
        rc = qMax(rc, Perfil(perfil, estado, n.value(QStringLiteral("empresa")).toInt()));
    return rc;
}
