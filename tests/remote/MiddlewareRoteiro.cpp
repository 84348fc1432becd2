/*
 * Plays the server side for client tests. One server answers each request with the next scripted
 * reply, or with a default once the script is empty, and records what the request carried,
 * including whether its token and login were right, without refusing it for either. Handlers and
 * the test share the script and the records under one mutex. The other server accepts connections
 * and closes them unanswered.
 */
#include "remote/MiddlewareRoteiro.h"

#include "remote/CifraCredencial.h"
#include "remote/ProtocoloMiddleware.h"
#include "remote/TokenRequisicao.h"

#include <QDateTime>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vendas::teste {

RespostaRoteiro Tabela(const TabelaResultado& t, const QString& msg)
{
    return { 200, protocolo::RespostaTabela(msg, &t) };
}

RespostaRoteiro Mensagem(const QString& msg)
{
    return { 200, protocolo::RespostaTabela(msg, nullptr) };
}

RespostaRoteiro Execucao(bool ok, const QString& msg)
{
    return { 200, protocolo::RespostaExecucao(msg, ok) };
}

TabelaResultado TabelaTexto(const QStringList& colunas, const QList<QStringList>& linhas)
{
    TabelaResultado t;
    for (const QString& c : colunas)
        t.colunas.append({ c, TipoColuna::Texto, 0 });
    for (const QStringList& l : linhas) {
        QVector<QVariant> linha;
        // A null QString becomes an invalid QVariant, while an empty but non-null one stays a
        // text.
        for (const QString& v : l)
            linha.append(v.isNull() ? QVariant() : QVariant(v));
        t.linhas.append(linha);
    }
    return t;
}

MiddlewareRoteiro::MiddlewareRoteiro()
{
    padrao_ = Mensagem(QStringLiteral("sem roteiro"));
    http_ = std::make_unique<HttpServidorTeste>([this](httplib::Server& s) {
        s.Get(R"(/securit_y_11_2/datasnap/rest/TServerMethods1/.*)",
            [this](const httplib::Request& req, httplib::Response& res) { Atende(req, res); });
    });
}

MiddlewareRoteiro::~MiddlewareRoteiro()
{
    {
        // The flag changes under the mutex so that a handler about to wait cannot miss both it and
        // the wake-up.
        std::lock_guard trava(mutex_);
        parando_ = true;
    }
    parada_.notify_all();
    // Destroyed here, while the mutex and the queues its handlers use are still alive.
    http_.reset();
}

void MiddlewareRoteiro::Roteiro(std::vector<RespostaRoteiro> respostas)
{
    std::lock_guard trava(mutex_);
    roteiro_.assign(respostas.begin(), respostas.end());
}

void MiddlewareRoteiro::Padrao(RespostaRoteiro r)
{
    std::lock_guard trava(mutex_);
    padrao_ = std::move(r);
}

std::vector<ChamadaRecebida> MiddlewareRoteiro::Chamadas() const
{
    std::lock_guard trava(mutex_);
    return chamadas_;
}

void MiddlewareRoteiro::Atende(const httplib::Request& req, httplib::Response& res)
{
    const int agora = ++simultaneas_;
    // Raises the peak without a lock: a failed exchange reloads m, and the loop ends once m
    // reaches agora. If 3 is stored first, a handler holding 2 leaves it alone.
    for (int m = maxSimultaneas_; agora > m && !maxSimultaneas_.compare_exchange_weak(m, agora);) { }

    ChamadaRecebida c;
    protocolo::Chamada chamada;
    QString erro;
    if (protocolo::LeCaminho(
            QByteArray::fromStdString(req.target), QStringLiteral("securit_y_11_2"), &chamada, &erro)
        == protocolo::LeituraCaminho::Ok) {
        c.metodo = chamada.nomeMetodo;
        c.argumentos = chamada.argumentos;
        c.sqlCodificado = chamada.argumentos.value(0);
        QString semToken;
        c.tokenValido = token::Confere(c.sqlCodificado, kSegredoRoteiro,
                            QDateTime::currentDateTimeUtc().date(), &semToken)
            == token::Conferencia::Valido;
        // When the token fails, the SQL is decoded from the raw argument, so the record still
        // shows what came.
        c.sql = protocolo::DecodificaSql(c.tokenValido ? semToken : c.sqlCodificado);
        const bool diretorio = chamada.metodo == protocolo::Metodo::MSelect;
        // MSelect has arguments 2 to 5 deciphered, other methods 1 to 5. value(i) gives an empty
        // argument when the call is shorter, and a failure is recorded as "?" so that positions
        // hold.
        const int primeiro = diretorio ? 2 : 1;
        const int ultimo = 5;
        for (int i = primeiro; i <= ultimo; ++i) {
            QString v;
            c.decifrados << (descriptografa(chamada.argumentos.value(i), kFraseRoteiro, &v)
                    ? v
                    : QStringLiteral("?"));
        }
    }
    const QByteArray esperado = "Basic " + (kUsuarioHttp + u':' + kSenhaHttp).toUtf8().toBase64();
    c.autenticado = req.get_header_value("Authorization") == esperado.toStdString();
    c.aceitaEncoding = req.get_header_value("Accept-Encoding");

    RespostaRoteiro r;
    {
        // Recording the call and taking its reply share one lock, so calls are listed in the order
        // they consumed the script.
        std::unique_lock trava(mutex_);
        chamadas_.push_back(c);
        if (!roteiro_.empty()) {
            r = roteiro_.front();
            roteiro_.pop_front();
        } else {
            r = padrao_;
        }
        // The wait releases the mutex, so other requests go on meanwhile, and the destructor can
        // end it early.
        if (r.atrasoMs > 0)
            parada_.wait_for(trava, std::chrono::milliseconds(r.atrasoMs), [this] { return parando_; });
    }
    res.status = r.status;
    for (const auto& [nome, valor] : r.cabecalhos)
        res.set_header(nome.c_str(), valor);
    res.set_content(r.corpo.toStdString(), r.tipo.c_str());
    --simultaneas_;
}

ServidorMudo::ServidorMudo()
{
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in end {};
    end.sin_family = AF_INET;
    end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof end;
    // The port was left at zero, so the kernel picks one and getsockname tells which. On failure
    // no thread starts.
    if (escuta_ < 0 || ::bind(escuta_, reinterpret_cast<sockaddr*>(&end), sizeof end) != 0
        || ::listen(escuta_, 8) != 0
        || ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&end), &tamanho) != 0)
        return;
    porta_ = ntohs(end.sin_port);
    linha_ = std::thread([this] {
        while (!parando_) {
            pollfd p { escuta_, POLLIN, 0 };
            // The 50 ms limit lets the loop notice parando_ even when no client comes.
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int fd = ::accept(escuta_, nullptr, nullptr);
            if (fd < 0)
                continue;
            // Reads what the client sent, then hangs up without an answer.
            pollfd q { fd, POLLIN, 0 };
            char buf[4096];
            if (::poll(&q, 1, 1000) == 1)
                (void)!::recv(fd, buf, sizeof buf, 0);
            ::close(fd);
        }
    });
}

ServidorMudo::~ServidorMudo()
{
    // The thread must end before the descriptor closes, or it could poll a number already reused.
    // The join may take about a second while a silent client is connected.
    parando_ = true;
    if (linha_.joinable())
        linha_.join();
    if (escuta_ >= 0)
        ::close(escuta_);
}

} // namespace vendas::teste
