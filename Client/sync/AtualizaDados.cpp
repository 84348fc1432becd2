#include "sync/AtualizaDados.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "order/BuscaNome.h"
#include "remote/TabelaResultado.h"
#include "store/Db.h"
#include "sync/Descarga.h"
#include "sync/EmailPedidos.h"
#include "sync/NegacaoReserva.h"
#include "sync/ProgressoSync.h"
#include "sync/Remoto.h"
#include "upload/EnviaPedidos.h"
#include "upload/RecusaEnvio.h"

#include <exception>
#include <functional>

namespace vendas {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct Etapa {
    std::function<QString(ContextoSync&, QString* pedidos_email)> executa;
    bool traduzReserva = false; // its error may be a refused stock reservation
    // Run just before the stage: reads that this stage and the next ones need, made at once.
    std::function<void(ContextoSync&)> antecipa = {};
};

QVector<Etapa> Etapas()
{
    auto simples = [](QString (*f)(ContextoSync&)) {
        return Etapa { [f](ContextoSync& c, QString*) { return f(c); }, false };
    };
    return {
        simples(&AtualizaDadosConfiguracoes),
        Etapa { [](ContextoSync& c, QString* email) { return AtualizaDadosClientes(c, email); }, true },
        Etapa {
            [](ContextoSync& c, QString*) { return AtualizaDadosGuias(c); }, false, &AntecipaReferencias },
        simples(&AtualizaDadosTransportadora),
        simples(&AtualizaDadosPrazo),
        simples(&AtualizaDadosClassProd),
        simples(&AtualizaDadosPagamentos),
        Etapa {
            [](ContextoSync& c, QString* email) { return EnviaPedidos(c.dm, email, c.progresso); }, true },
        Etapa {
            [](ContextoSync& c, QString*) { return AtualizaDadosProdutos(c); }, false, &AntecipaProdutos },
    };
}

// The e-mail step: the company's address from the central directory, then the notice. Empty when
// there is nothing to announce or it went out.
QString PassoEmail(TDMConta& dm, ProgressoSync& p, const QString& pedidos_email, bool* enviado)
{
    *enviado = false;
    if (pedidos_email.isEmpty())
        return {};
    const QVariant empresa = dm.Configuracao.empresa;
    bool numero = false;
    const qlonglong codigo = empresa.toLongLong(&numero);
    TabelaResultado t;
    QString msg;
    // The company number is written as an integer literal; a device without one has no address.
    const bool leu = numero
        && remoto::LeDiretorio(
            dm, &t, &msg, QStringLiteral("select email from aluguel where codigo = %1").arg(codigo));
    const QString endereco = leu ? t.valor(0, QStringLiteral("email")).toString().trimmed() : QString();
    if (!endereco.isEmpty()) {
        p.Registra(QStringLiteral("Enviando email dos pedidos novos."));
        const QString erro = envia_email(dm, pedidos_email, endereco, p);
        *enviado = erro.isEmpty();
        return erro;
    }
    if (!msg.isEmpty())
        return QStringLiteral("Não foi possível enviar email.");
    return {};
}

ResultadoAtualizacao Executa(TDMConta& dm, ProgressoSync& p)
{
    ResultadoAtualizacao r;
    QString data, erro;
    if (!ConsultaDataUltimaAtualizacao(dm.db, &data, &erro)) {
        r.erro = QStringLiteral("Não foi possível ler a data da última atualização.\r\n") + erro;
        p.MostraErro(r.erro);
        return r;
    }
    // The date of this run is the day it started: what changes in the back office while it runs
    // comes down again next time.
    const QDate inicio = Clock::today();
    const QVector<int> semNumero = IdsSemNumero(dm.db);
    ContextoSync c { dm, p, data };
    p.IniciaGeral(ProgressoSync::TotalGeralPadrao);

    for (const Etapa& e : Etapas()) {
        if (e.antecipa)
            e.antecipa(c);
        erro = e.executa(c, &r.pedidos_email);
        if (!erro.isEmpty()) {
            if (e.traduzReserva)
                erro = TraduzNegacaoReserva(dm.db, erro);
            break;
        }
    }
    // Reads ahead that no stage took (the run stopped early) are dropped here.
    c.antecipadas.clear();
    // The name indexes take in what the stages wrote now, on this worker, so the first search
    // after a large run does not pay for it. A failure here is not the run's: the next search
    // takes the rest in.
    AtualizaBuscaNome(dm.db);

    if (erro.isEmpty()) {
        QString e;
        if (!GravaDataUltimaAtualizacao(dm.db, inicio, &e))
            erro = QStringLiteral("Não foi possível gravar a data da atualização.\r\n") + e;
        else
            p.Sincronizado();
    }
    if (!erro.isEmpty())
        p.MostraErro(erro);

    // What this run sent, whatever stopped it; the refusals of sent orders are no longer kept.
    r.enviados = PedidosEnviados(dm.db, semNumero);
    LimpaRecusasEnviadas(dm.db);

    // Orders sent before a failure are announced too.
    const QString erroEmail = PassoEmail(dm, p, r.pedidos_email, &r.emailEnviado);
    if (!erroEmail.isEmpty()) {
        erro = erro.isEmpty() ? erroEmail : erro + kCrLf + erroEmail;
        p.MostraErro(erro);
    }
    r.erro = erro;
    r.sucesso = erro.isEmpty();
    return r;
}

} // namespace

bool ConsultaDataUltimaAtualizacao(Db& db, QString* data, QString* erro)
{
    bool ok = false;
    const QVariant v = db.scalar(QStringLiteral("select min(data_alt_reg) from configuracoes"), &ok, erro);
    if (!ok)
        return false;
    *data = v.isNull() ? QString() : v.toString();
    return true;
}

bool GravaDataUltimaAtualizacao(Db& db, const QDate& dia, QString* erro)
{
    Transaction t(db);
    if (!t.begun()) {
        if (erro)
            *erro = t.error();
        return false;
    }
    if (!db.exec(QStringLiteral("UPDATE configuracoes SET data_alt_reg_old = data_alt_reg"), erro))
        return false;
    Query q(db, QStringLiteral("update configuracoes set data_alt_reg = :data"));
    q.bind(QStringLiteral("data"), dia.toString(QStringLiteral("dd.MM.yyyy")));
    if (!q.exec()) {
        if (erro)
            *erro = q.error();
        return false;
    }
    if (!t.commit()) {
        if (erro)
            *erro = t.error();
        return false;
    }
    return true;
}

ResultadoAtualizacao AtualizaDados(TDMConta& dm, ProgressoSync& p)
{
    // A failure nobody expected (memory, a library) still ends the run with a result, so that the
    // screen never waits for ever.
    ResultadoAtualizacao r;
    try {
        return Executa(dm, p);
    } catch (const std::exception& e) {
        r.erro = QStringLiteral("Erro inesperado na atualização de dados.\r\n")
            + QString::fromLocal8Bit(e.what());
    } catch (...) {
        r.erro = QStringLiteral("Erro inesperado na atualização de dados.");
    }
    try {
        p.MostraErro(r.erro);
    } catch (...) {
    }
    return r;
}

QString TextoResultado(const ResultadoAtualizacao& r)
{
    if (r.sucesso)
        return QStringLiteral("@");
    return r.erro.isEmpty() ? QStringLiteral("Erro inesperado na atualização de dados.") : r.erro;
}

} // namespace vendas
