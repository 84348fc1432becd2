// The operator's view (GET /metricas): the Prometheus text of one instance after real calls, who
// may read it, and the pieces of the text format.

#include "FixtureMiddleware.h"
#include "Metricas.h"
#include "Servico.h"

#include <QRegularExpression>
#include <future>
#include <gtest/gtest.h>

using namespace vendas;
using namespace vendas::teste;

namespace {

// The value of the sample line `nome` (name and labels exactly as written); -1 when absent.
double Amostra(const QByteArray& texto, const QString& nome)
{
    for (const QString& linha : QString::fromUtf8(texto).split(u'\n'))
        if (linha.startsWith(nome + u' '))
            return linha.mid(nome.size() + 1).toDouble();
    return -1;
}

// Servico::Atende called as the transport calls it, for a client address the tests cannot make
// real connections from.
middleware::RespostaHttp Atende(middleware::Servico& s, const std::string& cliente, const std::string& autorizacao)
{
    middleware::PedidoHttp p;
    p.verbo = "GET";
    p.alvo = "/metricas";
    p.cliente = cliente;
    p.autorizacao = autorizacao;
    std::promise<middleware::RespostaHttp> r;
    s.Atende(p, [&r](middleware::RespostaHttp x) { r.set_value(std::move(x)); });
    return r.get_future().get();
}

} // namespace

TEST(Metricas, DepoisDeChamadasReaisContamRotaDesfechoTempoBytesEConexoes)
{
    MiddlewareTeste m;
    ASSERT_TRUE(m.ok()) << m.erro().toStdString();
    ChamadaFb boa;
    boa.sql = QStringLiteral("select 1 from rdb$database");
    ASSERT_TRUE(Seleciona(m, boa).temTabela);
    ASSERT_TRUE(Seleciona(m, boa).temTabela);
    ChamadaFb semToken = boa;
    semToken.semToken = true;
    EXPECT_FALSE(Seleciona(m, semToken).temTabela);
    EXPECT_EQ(HttpCliente::get(m.url("/saude")).status, 200);

    // From this machine, without credentials.
    const HttpResposta h = HttpCliente::get(m.url("/metricas"));
    ASSERT_EQ(h.status, 200) << h.corpo.toStdString();
    EXPECT_TRUE(h.cabecalho("Content-Type").startsWith("text/plain; version=0.0.4"));
    const QByteArray& t = h.corpo;
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicoes_total{metodo="f_select2",resultado="ok"})"), 2);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicoes_total{metodo="f_select2",resultado="token"})"), 1);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicoes_total{metodo="saude",resultado="ok"})"), 1);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_count{metodo="f_select2"})"), 3);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="+Inf"})"), 3);
    EXPECT_GT(Amostra(t, R"(vendas_middleware_requisicao_segundos_sum{metodo="f_select2"})"), 0);
    EXPECT_GT(Amostra(t, R"(vendas_middleware_bytes_enviados_total{metodo="f_select2"})"), 100);
    EXPECT_EQ(Amostra(t, "vendas_middleware_fila"), 0);
    EXPECT_EQ(Amostra(t, "vendas_middleware_em_andamento"), 0);
    // The back office's connection, idle now, under its database's name only: no account and no
    // hash of a password.
    const QRegularExpression ociosa(
        R"re(vendas_middleware_conexoes\{banco="([^"]+)",estado="ociosa"\} ([0-9]+))re");
    const auto a = ociosa.match(QString::fromUtf8(t));
    ASSERT_TRUE(a.hasMatch()) << t.toStdString();
    EXPECT_GE(a.captured(2).toInt(), 1);
    EXPECT_FALSE(a.captured(1).contains(u'\n'));
    EXPECT_FALSE(t.contains("SYSDBA"));
    EXPECT_FALSE(t.contains("masterkey"));
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_conexoes{banco="diretorio",estado="em_uso"})"), 0);

    // The buckets only grow and end at the count.
    double antes = 0;
    int baldes = 0;
    for (const QString& l : QString::fromUtf8(t).split(u'\n'))
        if (l.startsWith(QStringLiteral(R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2")"))) {
            const double v = l.section(u' ', -1).toDouble();
            EXPECT_GE(v, antes) << l.toStdString();
            antes = v;
            ++baldes;
        }
    EXPECT_EQ(baldes, int(middleware::Metricas::kLimites.size()) + 1);

    // The reading itself is counted once answered.
    const QByteArray depois = HttpCliente::get(m.url("/metricas")).corpo;
    EXPECT_EQ(Amostra(depois, R"(vendas_middleware_requisicoes_total{metodo="metricas",resultado="ok"})"), 1);
}

TEST(Metricas, ForaDaMaquinaSoComAsCredenciais)
{
    MiddlewareTeste m;
    ASSERT_TRUE(m.ok()) << m.erro().toStdString();
    const QByteArray certa = "Basic " + (kUsuarioHttp + u':' + kSenhaHttp).toUtf8().toBase64();
    const QByteArray errada = "Basic " + (kUsuarioHttp + QStringLiteral(":x")).toUtf8().toBase64();
    const struct {
        const char* cliente;
        QByteArray autorizacao;
        int status;
    } casos[] = {
        { "10.0.0.7", {}, 401 },
        { "10.0.0.7", errada, 401 },
        { "10.0.0.7", certa, 200 },
        { "::ffff:192.168.0.9", {}, 401 },
        { "127.0.0.1", {}, 200 },
        { "::1", {}, 200 },
        { "::ffff:127.0.0.1", {}, 200 },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cliente) + " " + c.autorizacao.toStdString());
        const middleware::RespostaHttp r = Atende(m.servico(), c.cliente, c.autorizacao.toStdString());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.corpo.find("vendas_middleware_requisicoes_total") != std::string::npos, c.status == 200);
    }
}

TEST(Metricas, EnderecoLocalERotulos)
{
    const struct {
        const char* endereco;
        bool local;
    } enderecos[] = { { "127.0.0.1", true }, { "127.9.8.7", true }, { "::1", true }, { "[::1]", true },
        { "::ffff:127.0.0.2", true }, { "10.0.0.1", false }, { "128.0.0.1", false }, { "::ffff:10.0.0.1", false },
        { "fe80::1", false }, { "127.0.0", false }, { "127.0.0.256", false }, { "", false },
        { "localhost", false } };
    for (const auto& e : enderecos)
        EXPECT_EQ(middleware::EnderecoLocal(QString::fromLatin1(e.endereco)), e.local) << e.endereco;

    EXPECT_EQ(middleware::RotuloPrometheus(QStringLiteral("a\\b\"c\nd")), QStringLiteral("a\\\\b\\\"c\\nd"));

    middleware::Metricas m;
    m.Registra(QStringLiteral("f_select2"), QStringLiteral("ok"), 0.003, 10);
    m.Registra(QStringLiteral("f_select2"), QStringLiteral("ok"), 0.2, 20);
    m.Registra(QStringLiteral("f_select2"), QStringLiteral("ok"), 60, 30); // past every bound
    const QByteArray t = m.Texto({});
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="0.0025"})"), 0);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="0.005"})"), 1);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="0.25"})"), 2);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="10"})"), 2);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_bucket{metodo="f_select2",le="+Inf"})"), 3);
    EXPECT_DOUBLE_EQ(Amostra(t, R"(vendas_middleware_requisicao_segundos_sum{metodo="f_select2"})"), 60.203);
    EXPECT_EQ(Amostra(t, R"(vendas_middleware_bytes_enviados_total{metodo="f_select2"})"), 60);
    EXPECT_TRUE(t.contains("# TYPE vendas_middleware_requisicao_segundos histogram\n"));
}
