// Several devices at once against two middleware instances behind HAProxy (this executable's stack
// runs with --instancias 2), and one instance killed with SIGKILL in the middle of their uploads:
// every device's run succeeds after its retries or on its next run, each order reaches the back
// office exactly once with all its lines, no stock reservation is left behind, and the instance
// rejoins the balancer once `servers.sh start` brings it back.

#include "Aparelho.h"
#include "Medidor.h"
#include "SincronizaTeste.h"
#include "common/Documentos.h"
#include "store/LoginLocal.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <condition_variable>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

namespace vendas::teste {
namespace {

constexpr int kAparelhos = 8;
constexpr int kPedidos = 10;
constexpr int kLinhas = 10;

bool InstanciasNoAr(int limiteMs)
{
    QElapsedTimer t;
    t.start();
    do {
        const QStringList s = frota::EstadoServidores(Pilha::valor("SOCKET_HAPROXY"));
        if (s.size() == 2 && s.filter(QStringLiteral(" UP")).size() == 2)
            return true;
        QThread::msleep(200);
    } while (t.elapsed() < limiteMs);
    return false;
}

qint64 Pid(const QString& peca)
{
    QFile f(Pilha::pastaPilha() + u'/' + peca + QStringLiteral(".pid"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

TEST(Frota, OitoAparelhosDuasInstanciasUmaMortaNoMeioDoEnvio)
{
    ASSERT_EQ(Pilha::valor("BALANCEADOR"), "sim");
    ASSERT_EQ(Pilha::valor("INSTANCIAS"), "2");
    ASSERT_TRUE(InstanciasNoAr(10000))
        << frota::EstadoServidores(Pilha::valor("SOCKET_HAPROXY")).join(", ").toStdString();

    // A company of its own (edition 'N', stock reservation on), with enough stock on the lines the
    // devices sell that no reservation is refused: one grid product per line, none shared between
    // devices.
    EmpresaTeste e(QStringLiteral("n"));
    ASSERT_TRUE(e.ok()) << e.erro().toStdString();
    const QStringList skus = e.Linhas(
        "select e.cod_prod, min(e.cor), min(e.tamanho) from estoque_detalhado e"
        " join produtos p on p.codigo = e.cod_prod where p.inativo = 'N' and e.cor > 0"
        " and e.cod_prod <> '10000'"
        " and exists (select 1 from cores_prod c where c.cod_prod = e.cod_prod and c.cod_cor = e.cor)"
        " and exists (select 1 from tamanho_prod t where t.cod_prod = e.cod_prod and t.tamanho = e.tamanho)"
        " and not exists (select 1 from estoque_detalhado x where x.cod_prod = e.cod_prod and x.cor < e.cor)"
        " group by e.cod_prod order by e.cod_prod");
    ASSERT_GE(skus.size(), kAparelhos * kLinhas);
    for (int i = 0; i < kAparelhos * kLinhas; ++i) {
        const QStringList s = skus[i].split(u'|');
        e.Executa(
            QStringLiteral("update estoque_detalhado set quant = 1000 where cod_prod = '%1' and cor = %2")
                .arg(s[0], s[1]));
    }
    QStringList clientes;
    for (QString doc :
        e.Linhas("select cnpj_cpf from clientes where bloqueado is distinct from 'S' and cnpj_cpf "
                 "is not null order by codigo"))
        if (clientes.size() < kPedidos && ValidaCNPJ_CPF(doc))
            clientes << doc;
    ASSERT_EQ(clientes.size(), kPedidos);
    const QString reservasAntes = e.Linhas("select count(*) from reserva_estoque").value(0);

    // The devices: provisioned and logged in here, then run as vendas-db processes.
    const QString marca = QStringLiteral("FROTA-T%1").arg(QDateTime::currentDateTime().toString("hhmmss"));
    std::vector<std::unique_ptr<DispositivoTeste>> arquivos;
    std::vector<std::unique_ptr<frota::Aparelho>> aparelhos;
    for (int d = 0; d < kAparelhos; ++d) {
        arquivos.push_back(std::make_unique<DispositivoTeste>(e));
        DispositivoTeste& f = *arquivos.back();
        ASSERT_TRUE(f.ok()) << f.erro().toStdString();
        LoginLocal::LoginOnline v;
        v.usuarioId = 1;
        v.vendedorId = 7;
        v.vendedorNome = QStringLiteral("ANA TESTE");
        v.usuarioDigitado = QStringLiteral("DEMO");
        v.senhaDigitada = QStringLiteral("DEMO123");
        QString erro;
        ASSERT_TRUE(LoginLocal::GravaLoginOnline(f.dm.db, v, &erro)) << erro.toStdString();
        f.dm.Desconecta();
        aparelhos.push_back(std::make_unique<frota::Aparelho>(
            QStringLiteral(VENDAS_DB_TOOL), ConfigApp(), f.caminho, marca + QStringLiteral("-%1").arg(d)));
    }

    // Each device: its first run, its orders, then (all together) the run that sends them.
    std::mutex trava;
    std::condition_variable sinal;
    int prontos = 0;
    bool largada = false;
    std::vector<int> execucoes(kAparelhos, 0);
    std::vector<char> enviou(kAparelhos, 0), preparou(kAparelhos, 0);
    std::vector<std::thread> linhas;
    for (int d = 0; d < kAparelhos; ++d)
        linhas.emplace_back([&, d] {
            frota::Aparelho& a = *aparelhos[d];
            bool ok = a.Sincroniza(2);
            for (int p = 0; ok && p < kPedidos; ++p) {
                QStringList itens;
                for (int l = 0; l < kLinhas; ++l) {
                    const QStringList s = skus[d * kLinhas + l].split(u'|');
                    itens << QStringLiteral("%1:%2:%3:1").arg(s[0], s[1], s[2]);
                }
                ok = a.Pedido(clientes[p], QStringLiteral("FROTA %1 P%2").arg(d).arg(p), itens);
            }
            preparou[d] = ok;
            {
                std::unique_lock l(trava);
                ++prontos;
                sinal.notify_all();
                sinal.wait(l, [&] { return largada; });
            }
            // The user synchronises again when a run fails: the second run is "its next run".
            enviou[d] = ok && a.Sincroniza(3, nullptr, &execucoes[d]);
        });
    {
        std::unique_lock l(trava);
        sinal.wait(l, [&] { return prontos == kAparelhos; });
        largada = true;
        sinal.notify_all();
    }

    // Once some orders have arrived, instance 2 dies; a moment later servers.sh starts it again.
    const int total = kAparelhos * kPedidos;
    const QString contagem
        = QStringLiteral("select count(*) from pedido where imei starting with '%1'").arg(marca);
    QElapsedTimer espera;
    espera.start();
    int naMorte = 0;
    while ((naMorte = e.Linhas(contagem).value(0).toInt()) < total / 10 && espera.elapsed() < 300000)
        QThread::msleep(50);
    const qint64 pid = Pid(QStringLiteral("middleware-2"));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    QThread::msleep(1000);
    QString saida;
    EXPECT_EQ(Pilha::servers({ QStringLiteral("start") }, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("reiniciando middleware-2"))) << saida.toStdString();
    EXPECT_NE(Pid(QStringLiteral("middleware-2")), pid);
    EXPECT_TRUE(InstanciasNoAr(20000)) << "a instância reiniciada não voltou ao balanceador";
    const QString logInstancia2 = Pilha::pastaPilha() + QStringLiteral("/middleware-2.log");
    const qint64 logNaVolta = QFileInfo(logInstancia2).size();
    for (auto& l : linhas)
        l.join();

    QStringList erros;
    for (int d = 0; d < kAparelhos; ++d)
        for (const QString& m : aparelhos[d]->erros())
            erros << QStringLiteral("aparelho %1: %2").arg(d).arg(m);
    std::cout << "[ frota ] pedidos no back office quando a instância 2 morreu: " << naMorte << " de "
              << total << "\n[ frota ] erros vistos pelos aparelhos: " << erros.size() << "\n";
    for (const QString& m : erros)
        std::cout << "[ frota ]   " << m.left(300).toStdString() << "\n";
    EXPECT_LT(naMorte, total) << "a instância morreu depois do envio, não no meio dele";

    for (int d = 0; d < kAparelhos; ++d) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(preparou[d]) << aparelhos[d]->erros().join('\n').toStdString();
        EXPECT_TRUE(enviou[d]) << aparelhos[d]->erros().join('\n').toStdString();
        EXPECT_LE(execucoes[d], 2) << "mais de uma nova execução para enviar";
        // Every order numbered on the device, with the number the back office gave it.
        const QStringList locais
            = aparelhos[d]->Consulta("select obs_ped, numero, status from pedidos order by obs_ped");
        ASSERT_EQ(locais.size(), kPedidos);
        const QStringList noBackOffice = e.Linhas(
            QStringLiteral("select obs_ped, numero, 'S' from pedido where imei = '%1' order by obs_ped")
                .arg(aparelhos[d]->identificador()));
        QStringList esperados;
        for (const QString& l : locais)
            esperados << QString(l).replace(u'\t', u'|');
        EXPECT_EQ(noBackOffice, esperados);
    }
    // Each order once (obs_ped names device and order), with all its lines.
    EXPECT_EQ(
        e.Linhas(QStringLiteral("select count(*), count(distinct imei || obs_ped) from pedido where imei "
                                "starting with '%1'")
                     .arg(marca)),
        QStringList { QStringLiteral("%1|%1").arg(total) });
    EXPECT_EQ(
        e.Linhas(QStringLiteral("select count(*) from pedido p where p.imei starting with '%1' and ((select "
                                "count(*) from itens_pedido i where i.numero = p.numero) <> %2 or (select "
                                "count(*) from cores_pedido c where c.numero = p.numero) <> %2)")
                     .arg(marca)
                     .arg(kLinhas)),
        QStringList { "0" });
    EXPECT_EQ(e.Linhas("select count(*) from reserva_estoque").value(0), reservasAntes)
        << "reservas deixadas";
    // The instance that came back takes its share of the requests: the uploads may all have ended
    // before it was back, so one device synchronises once more (round robin over both instances).
    EXPECT_TRUE(aparelhos[0]->Sincroniza(1)) << aparelhos[0]->erros().join('\n').toStdString();
    EXPECT_GT(QFileInfo(logInstancia2).size(), logNaVolta)
        << "a instância reiniciada não recebeu requisições";
}

} // namespace
} // namespace vendas::teste
