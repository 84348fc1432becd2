// The middleware end to end over HTTP on real databases: results, writes, refusals, the token,
// authentication, the target allow-list, time-outs, limits and the log.

#include "FixtureMiddleware.h"
#include "MaiorInstrucao.h"
#include "remote/CifraCredencial.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace vendas;
using namespace vendas::teste;
using protocolo::Metodo;

namespace {

std::string S(const QString& t)
{
    return t.toStdString();
}

class Middleware : public ::testing::Test {
protected:
    static void SetUpTestSuite() { m_ = new MiddlewareTeste; }
    static void TearDownTestSuite()
    {
        delete m_;
        m_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(m_->ok()) << S(m_->erro()); }
    static MiddlewareTeste* m_;
};
MiddlewareTeste* Middleware::m_ = nullptr;

ChamadaFb Sql(const QString& sql)
{
    ChamadaFb c;
    c.sql = sql;
    return c;
}

TEST_F(Middleware, SelecaoDevolveTabelaTipadaEExata)
{
    const RespostaSelecao r = Seleciona(*m_, Sql("select id, d4, d2, v, dt, ts, bt from tipos order by id"));
    ASSERT_EQ(r.status, 200) << S(r.erroLeitura);
    EXPECT_EQ(r.msg, "");
    ASSERT_TRUE(r.temTabela) << S(r.erroLeitura);
    ASSERT_EQ(r.tabela.linhas.size(), 2);
    EXPECT_TRUE(r.tabela.linhas[0][1].isNull());
    EXPECT_EQ(r.tabela.valor(1, "D4").toString(), "0.1000");
    EXPECT_EQ(r.tabela.valor(1, "D2").toString(), "-12345678901234.56");
    EXPECT_EQ(r.tabela.valor(1, "V").toString(), "ÇÃÉçº");
    EXPECT_EQ(r.tabela.valor(1, "DT").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(r.tabela.valor(1, "BT").toString(), "blob ÇÃÉ texto");
    // "/" and "%" travel substituted and reach the database as they were.
    const RespostaSelecao s
        = Seleciona(*m_, Sql("select '01/02/2024' d, 'AB%' p from rdb$database where 'x' like '%'"));
    ASSERT_TRUE(s.temTabela) << S(s.msg);
    EXPECT_EQ(s.tabela.valor(0, "D").toString(), "01/02/2024");
    EXPECT_EQ(s.tabela.valor(0, "P").toString(), "AB%");
}

TEST_F(Middleware, ExecucaoComAcentosTransacaoEErroDeTrigger)
{
    const QString texto = TextoAcentuado();
    ASSERT_TRUE(Executa(*m_, Sql("delete from nomes where id in (10, 11)")).ok);
    RespostaExecucao e = Executa(*m_, Sql(QStringLiteral("insert into nomes values (10, '%1')").arg(texto)));
    EXPECT_TRUE(e.ok) << S(e.msg);
    EXPECT_EQ(e.msg, "");
    RespostaSelecao s = Seleciona(*m_, Sql("select nome from nomes where id = 10"));
    ASSERT_EQ(s.tabela.linhas.size(), 1) << S(s.msg);
    EXPECT_EQ(s.tabela.linhas[0][0].toString(), texto);

    // The trigger's exception arrives whole; the block's first insert is rolled back with it.
    e = Executa(*m_,
        Sql("execute block as begin insert into nomes values (11, 'x');"
            " insert into reserva_estoque values (5, 'CAMISA', 50); end"));
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.msg.contains("PROC_NEGADO |5|CAMISA|M|2|AZUL|")) << S(e.msg);
    EXPECT_TRUE(e.msg.contains("At trigger 'BI_RESERVA_ESTOQUE'")) << S(e.msg);
    EXPECT_EQ(Seleciona(*m_, Sql("select * from nomes where id = 11")).tabela.linhas.size(), 0);

    // A header block that writes and returns its number through f_select2 is committed.
    s = Seleciona(*m_,
        Sql("execute block returns (vnumero int) as begin insert into nomes values (11, 'y');"
            " vnumero = 11; suspend; end"));
    ASSERT_EQ(s.tabela.linhas.size(), 1) << S(s.msg);
    EXPECT_EQ(Seleciona(*m_, Sql("select * from nomes where id = 11")).tabela.linhas.size(), 1);
}

TEST_F(Middleware, InstrucoesRecusadasPeloTipo)
{
    struct Caso {
        const char* sql;
        bool selecao;
        const char* trecho;
    } casos[] = {
        { "drop table nomes", false, "tipo ddl" },
        { "create table invasora (a int)", false, "tipo ddl" },
        { "grant all on nomes to public", false, "tipo ddl" },
        { "revoke all on nomes from public", false, "tipo ddl" },
        { "set generator g_teste to 99", false, "tipo set-generator" },
        { "alter sequence g_teste restart with 99", false, "tipo ddl" },
        { "commit", false, "tipo commit" },
        { "set transaction", false, "tipo set-transaction" },
        { "drop table nomes", true, "tipo ddl" },
        { "update nomes set nome = 'z'", true, "não devolve uma tabela" },
    };
    const auto conta
        = [](const QString& log, const char* trecho) { return log.count(QLatin1String(trecho)); };
    const QString logAntes = m_->log();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        if (c.selecao) {
            const RespostaSelecao r = Seleciona(*m_, Sql(QString::fromLatin1(c.sql)));
            EXPECT_FALSE(r.temTabela);
            EXPECT_TRUE(r.msg.contains(QString::fromUtf8(c.trecho))) << S(r.msg);
        } else {
            const RespostaExecucao r = Executa(*m_, Sql(QString::fromLatin1(c.sql)));
            EXPECT_FALSE(r.ok);
            EXPECT_TRUE(r.msg.contains(QString::fromUtf8(c.trecho))) << S(r.msg);
        }
    }
    // Each refusal is logged as one: resultado=recusada, not a database error.
    const QString logDepois = m_->log();
    EXPECT_EQ(conta(logDepois, "resultado=recusada") - conta(logAntes, "resultado=recusada"),
        qsizetype(std::size(casos)));
    EXPECT_EQ(conta(logDepois, "resultado=erro-banco"), conta(logAntes, "resultado=erro-banco"));
    EXPECT_TRUE(Seleciona(*m_, Sql("select count(*) from nomes")).temTabela) << "a tabela continua lá";
    EXPECT_NE(Seleciona(*m_, Sql("select count(*) from nomes where nome = 'z'")).tabela.valor(0, "COUNT"), 1);
}

TEST_F(Middleware, TokenDeHojeEDosVizinhos)
{
    const QDate hoje = QDateTime::currentDateTimeUtc().date();
    struct Caso {
        const char* nome;
        QDate data;
        bool semToken;
        const char* msg;
    } casos[] = {
        { "hoje -> executa", hoje, false, "" },
        { "ontem -> executa", hoje.addDays(-1), false, "" },
        { "amanhã -> executa", hoje.addDays(1), false, "" },
        { "dois dias atrás -> recusa", hoje.addDays(-2), false, "Token da requisição inválido" },
        { "dois dias adiante -> recusa", hoje.addDays(2), false, "Token da requisição inválido" },
        { "sem token -> recusa", hoje, true, "Requisição sem token" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ChamadaFb ch = Sql("insert into nomes values (20, 'token')");
        ch.dataToken = c.data;
        ch.semToken = c.semToken;
        Executa(*m_, Sql("delete from nomes where id = 20"));
        const RespostaExecucao r = Executa(*m_, ch);
        EXPECT_EQ(r.ok, QString::fromUtf8(c.msg).isEmpty());
        EXPECT_TRUE(r.msg.startsWith(QString::fromUtf8(c.msg))) << S(r.msg);
        const qint64 gravadas = Seleciona(*m_, Sql("select count(*) n from nomes where id = 20"))
                                    .tabela.valor(0, "N")
                                    .toLongLong();
        EXPECT_EQ(gravadas, r.ok ? 1 : 0) << "sem token válido nada roda";
    }
}

TEST_F(Middleware, AutenticacaoESaude)
{
    const QStringList args = ArgumentosFb(Sql("select 1 from rdb$database"));
    HttpOpcoes semNada;
    struct Caso {
        const char* nome;
        HttpOpcoes opcoes;
        int status;
    } casos[] = {
        { "sem credenciais -> 401", semNada, 401 },
        { "senha errada -> 401", Autenticado(kUsuarioHttp, "errada"), 401 },
        { "usuário errado -> 401", Autenticado("outro", kSenhaHttp), 401 },
        { "senha com prefixo certo -> 401", Autenticado(kUsuarioHttp, kSenhaHttp + "x"), 401 },
        { "credenciais certas -> 200", Autenticado(), 200 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const HttpResposta h = Chama(*m_, Metodo::FSelect2, args, c.opcoes);
        EXPECT_EQ(h.status, c.status);
        if (c.status == 401) {
            EXPECT_TRUE(h.cabecalho("WWW-Authenticate").startsWith("Basic"));
            EXPECT_FALSE(h.corpo.contains("result"));
        }
    }
    const HttpResposta saude = HttpCliente::get(m_->url("/saude"));
    EXPECT_EQ(saude.status, 200);
    EXPECT_EQ(saude.corpo, "ok\n") << "não revela nada";
}

TEST_F(Middleware, PedidosMalformadosTem4xxClaros)
{
    const QStringList oito = ArgumentosFb(Sql("select 1 from rdb$database"));
    const QByteArray base = "/securit_y_11_2/datasnap/rest/TServerMethods1/";
    QStringList sete = oito;
    sete.removeLast();
    QStringList nove = oito;
    nove << "x";
    QStringList tempoRuim = oito;
    tempoRuim[7] = "abc";
    struct Caso {
        const char* nome;
        QByteArray caminho;
        int status;
    } casos[] = {
        { "segmento a menos -> 400", protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, sete), 400 },
        { "segmento a mais -> 400", protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, nove), 400 },
        { "timeout não numérico -> 400",
            protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, tempoRuim), 400 },
        { "método desconhecido -> 404", base + "f_execute/a/b/c/d/e/f/g/h", 404 },
        { "outro prefixo -> 404", "/outro/datasnap/rest/TServerMethods1/f_select2/a/b/c/d/e/f/g/h", 404 },
        { "escape inválido -> 400", base + "f_select2/%ZZ/b/c/d/e/f/g/1", 400 },
        { "UTF-8 inválido -> 400", base + "f_select2/%C3%28/b/c/d/e/f/g/1", 400 },
        { "raiz -> 404", "/", 404 },
        { "URI longa demais -> 414", base + "f_select2/" + QByteArray(70000, 'a') + "/b/c/d/e/f/g/1", 414 },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const HttpResposta h = HttpCliente::get(m_->url(c.caminho), Autenticado());
        EXPECT_EQ(h.status, c.status) << h.corpo.constData();
        EXPECT_FALSE(h.corpo.trimmed().isEmpty()) << "um texto claro";
    }
    const HttpResposta post
        = HttpCliente::post(m_->url(protocolo::MontaCaminho("securit_y_11_2", Metodo::FSelect2, oito)), "x",
            "text/plain", Autenticado());
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.cabecalho("Allow"), "GET");
}

TEST_F(Middleware, DestinoForaDoDiretorioNemConecta)
{
    const int antes = m_->servico().conexoesFirebird();
    struct Caso {
        const char* nome;
        ChamadaFb c;
    } casos[] = {
        { "outro arquivo",
            [] {
                ChamadaFb c = Sql("select 1 from rdb$database");
                c.base = "/etc/passwd";
                return c;
            }() },
        { "outro host",
            [] {
                ChamadaFb c = Sql("select 1 from rdb$database");
                c.host = "10.1.2.3";
                return c;
            }() },
        { "outra porta",
            [] {
                ChamadaFb c = Sql("select 1 from rdb$database");
                c.porta = "3051";
                return c;
            }() },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const RespostaSelecao r = Seleciona(*m_, c.c);
        EXPECT_FALSE(r.temTabela);
        EXPECT_TRUE(r.msg.startsWith("Banco de dados não autorizado")) << S(r.msg);
    }
    EXPECT_EQ(m_->servico().conexoesFirebird(), antes) << "nenhuma conexão aberta";
    // A listed branch whose database is elsewhere is let through to the connection attempt.
    ChamadaFb outra = Sql("select 1 from rdb$database");
    outra.host = "10.0.0.9";
    outra.porta = "";
    outra.base = "/dados/outra.fdb";
    outra.timeout = 1500;
    EXPECT_FALSE(Seleciona(*m_, outra).msg.contains("não autorizado"));
}

TEST_F(Middleware, ValoresCifradosDanificados)
{
    QStringList args = ArgumentosFb(Sql("select 1 from rdb$database"));
    args[5] = args[5].left(args[5].size() - 6) + "AAAAAA";
    QString msg;
    TabelaResultado t;
    bool tem = true;
    QString erro;
    ASSERT_TRUE(protocolo::LeRespostaTabela(Chama(*m_, Metodo::FSelect2, args).corpo, &msg, &t, &tem, &erro));
    EXPECT_FALSE(tem);
    EXPECT_TRUE(msg.startsWith("Dados de conexão inválidos (senha)")) << S(msg);
    args = ArgumentosFb(Sql("select 1 from rdb$database"));
    args[1] = criptografa(kHostEmbutido, "outra frase");
    ASSERT_TRUE(protocolo::LeRespostaTabela(Chama(*m_, Metodo::FSelect2, args).corpo, &msg, &t, &tem, &erro));
    EXPECT_TRUE(msg.contains("outra frase-senha")) << S(msg);
}

TEST_F(Middleware, TempoEsgotadoCancelaNoBanco)
{
    ChamadaFb c = Sql("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
    c.timeout = 500;
    QElapsedTimer relogio;
    relogio.start();
    const RespostaSelecao r = Seleciona(*m_, c);
    EXPECT_TRUE(r.msg.contains("Timeout")) << S(r.msg);
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_TRUE(Seleciona(*m_, Sql("select 1 from rdb$database")).temTabela) << "o servidor segue atendendo";
}

TEST_F(Middleware, DiretorioSoOProprioESoConsultas)
{
    ChamadaMy ok;
    ok.sql = "SELECT nome, cnpj FROM export_produtos_notas_filiais WHERE cnpj = '12.345.678/0001-95'";
    RespostaSelecao r = Diretorio(*m_, ok);
    ASSERT_TRUE(r.temTabela) << S(r.msg) << S(r.erroLeitura);
    ASSERT_EQ(r.tabela.linhas.size(), 1);
    EXPECT_EQ(r.tabela.valor(0, "nome").toString(), "EMPRESA DEMO Ç");
    struct Caso {
        const char* nome;
        ChamadaMy c;
        const char* trecho;
    } casos[] = {
        { "não é consulta",
            [] {
                ChamadaMy c;
                c.sql = "SET @a = 1";
                return c;
            }(),
            "apenas consultas" },
        { "escrita sem direito",
            [] {
                ChamadaMy c;
                c.sql = "DELETE FROM ips_filiais";
                return c;
            }(),
            "denied" },
        { "conta errada",
            [] {
                ChamadaMy c;
                c.sql = "SELECT 1";
                c.senha = "x";
                return c;
            }(),
            "Access denied" },
        { "outro host",
            [] {
                ChamadaMy c;
                c.sql = "SELECT 1";
                c.ip = "10.9.9.9";
                return c;
            }(),
            "não autorizado" },
        { "outra base",
            [] {
                ChamadaMy c;
                c.sql = "SELECT 1";
                c.base = "mysql";
                return c;
            }(),
            "não autorizado" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        r = Diretorio(*m_, c.c);
        EXPECT_FALSE(r.temTabela);
        EXPECT_TRUE(r.msg.contains(QString::fromUtf8(c.trecho))) << S(r.msg);
    }
    EXPECT_EQ(Diretorio(*m_, ok).tabela.linhas.size(), 1);
}

TEST_F(Middleware, GzipSoAcimaDoLimiarQuandoOClienteAceita)
{
    HttpOpcoes o = Autenticado();
    o.cabecalhos.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip")));
    const HttpResposta h = Chama(*m_, Metodo::FSelect2, ArgumentosFb(Sql("select * from numeros(2000)")), o);
    EXPECT_EQ(h.status, 200);
    EXPECT_EQ(h.cabecalho("Content-Encoding"), "gzip");
    const HttpResposta plano = Chama(*m_, Metodo::FSelect2, ArgumentosFb(Sql("select * from numeros(2000)")));
    EXPECT_TRUE(plano.cabecalho("Content-Encoding").isEmpty());
    EXPECT_LT(h.corpo.size() * 3, plano.corpo.size());
    // A one-row reply goes plain even to a client that accepts gzip.
    const HttpResposta pequena
        = Chama(*m_, Metodo::FSelect2, ArgumentosFb(Sql("select * from numeros(1)")), o);
    EXPECT_EQ(pequena.status, 200);
    EXPECT_TRUE(pequena.cabecalho("Content-Encoding").isEmpty());
    EXPECT_LE(pequena.corpo.size(), middleware::Configuracao().gzipMinimo);
}

TEST(MiddlewareResposta, RespostaGuardadaEmDiscoChegaInteiraComESemGzip)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.respostaMemoriaMax = 4096; // the rest of each reply waits in a temporary file
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    for (const bool gzip : { false, true }) {
        SCOPED_TRACE(gzip ? "gzip" : "plano");
        HttpOpcoes o = Autenticado();
        o.aceitaGzip = gzip; // decoded by the client, as the app's gateway does
        const HttpResposta h
            = Chama(m, Metodo::FSelect2, ArgumentosFb(Sql("select * from numeros(20000)")), o);
        ASSERT_EQ(h.status, 200);
        EXPECT_EQ(h.cabecalho("Content-Encoding").isEmpty(), !gzip);
        QString msg, erro;
        TabelaResultado t;
        bool tem = false;
        ASSERT_TRUE(protocolo::LeRespostaTabela(h.corpo, &msg, &t, &tem, &erro)) << S(erro);
        ASSERT_EQ(t.linhas.size(), 20000);
        EXPECT_EQ(t.valor(19999, "K").toLongLong(), 20000);
        EXPECT_EQ(t.valor(19999, "DOBRO").toString(), "40000.00");
    }
}

TEST(MiddlewareResposta, LimiteDeBytesContaAsLinhasJaEnviadasAoCorpo)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.bytesMax = 100000; // 20,000 rows are about 400 KB: several 64 KiB pieces pass before the limit
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    const RespostaSelecao r = Seleciona(m, Sql("select * from numeros(20000)"));
    EXPECT_FALSE(r.temTabela);
    EXPECT_TRUE(r.msg.contains("limite de 100000 bytes")) << S(r.msg);
    EXPECT_EQ(Seleciona(m, Sql("select * from numeros(100)")).tabela.linhas.size(), 100);
}

TEST_F(Middleware, LogSemSegredosNemDados)
{
    ChamadaFb c = Sql("select nome from nomes where nome = 'CLIENTE SIGILOSO'");
    Seleciona(*m_, c);
    const QString log = m_->log();
    EXPECT_TRUE(log.contains("f_select2")) << S(log.right(500));
    EXPECT_TRUE(log.contains("tipo=select"));
    EXPECT_TRUE(log.contains("resultado=ok"));
    for (const QString& proibido : { QStringLiteral("SIGILOSO"), QStringLiteral("masterkey"), kSenhaHttp,
             kFrase, kSegredo, Bancos::instancia().fb.arquivo(), QStringLiteral("senha;do,leitor"),
             QStringLiteral("alvos;demo") })
        EXPECT_FALSE(log.contains(proibido)) << S(proibido);
}

TEST_F(Middleware, MaiorBlocoDoAppPassaPeloLimitePadraoDeUri)
{
    qsizetype maior = 0;
    for (int i = 0; i < 20; ++i)
        maior = qMax(maior, CaminhoMaximo(kFrase, kSegredo).size());
    EXPECT_LT(maior, middleware::Configuracao().uriMax)
        << "o limite padrão fica acima do maior pedido do app";
    // The block itself, sent for real: 16 rows stored with their widest texts.
    ASSERT_TRUE(Executa(*m_, Sql("delete from itens_pedido")).ok);
    const RespostaExecucao r = Executa(*m_, Sql(BlocoItensMaximo()));
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.ok) << S(r.msg);
    const RespostaSelecao s
        = Seleciona(*m_, Sql("select count(*) n, min(obs) o, max(quant) q from itens_pedido"));
    EXPECT_EQ(s.tabela.valor(0, "N").toLongLong(), 16);
    EXPECT_EQ(s.tabela.valor(0, "O").toString(), QString(200, QLatin1Char('%')));
    EXPECT_EQ(s.tabela.valor(0, "Q").toString(), "-999999999999.9990");
}

TEST(MiddlewarePool, ConexoesOciosasSaoFechadas)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.ociosaSegundos = 1;
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    EXPECT_TRUE(Seleciona(m, Sql("select 1 from rdb$database")).temTabela);
    EXPECT_EQ(m.servico().conexoesFirebird(), 1);
    QThread::msleep(1100);
    m.servico().Varre();
    EXPECT_EQ(m.servico().conexoesFirebird(), 0);
    EXPECT_TRUE(Seleciona(m, Sql("select 1 from rdb$database")).temTabela) << "reabre quando precisa";
}

TEST(MiddlewareLimites, LinhasEFilaDeRequisicoes)
{
    middleware::Configuracao cfg = ConfiguracaoTeste();
    cfg.linhasMax = 5;
    cfg.requisicoesSimultaneas = 1;
    cfg.esperaFilaMs = 0;
    MiddlewareTeste m(cfg);
    ASSERT_TRUE(m.ok()) << S(m.erro());
    EXPECT_TRUE(Seleciona(m, Sql("select * from numeros(6)")).msg.contains("limite de 5 linhas"));
    EXPECT_EQ(Seleciona(m, Sql("select * from numeros(5)")).tabela.linhas.size(), 5);

    // One slow request holds the only slot: the next is told to come back, with "Timeout".
    std::thread lenta([&m] {
        ChamadaFb c = Sql("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d");
        c.timeout = 1500;
        Seleciona(m, c);
    });
    QThread::msleep(300);
    const HttpResposta r = Chama(m, Metodo::FSelect2, ArgumentosFb(Sql("select 1 from rdb$database")));
    lenta.join();
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.cabecalho("Retry-After"), "1");
    QString msg, erro;
    TabelaResultado t;
    bool tem = true;
    ASSERT_TRUE(protocolo::LeRespostaTabela(r.corpo, &msg, &t, &tem, &erro)) << r.corpo.constData();
    EXPECT_TRUE(msg.contains("servidor ocupado")) << S(msg);
    EXPECT_TRUE(msg.contains("Timeout")) << S(msg) << " (o app repete a chamada)";
    EXPECT_TRUE(Seleciona(m, Sql("select 1 from rdb$database")).temTabela);
}

} // namespace
