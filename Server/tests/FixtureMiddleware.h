#pragma once
// The middleware on real databases for the server tests: the embedded Firebird fixture as a
// back office listed in a private MariaDB directory, and the service served over HTTP on a free
// loopback port, in-process. One environment per test executable (the MariaDB server is the slow
// part); servers with other settings share its databases.

#include "Configuracao.h"
#include "FixtureFb.h"
#include "FixtureMariaDb.h"
#include "Servico.h"
#include "ServidorHttp.h"
#include "common/HttpCliente.h"
#include "remote/ProtocoloMiddleware.h"

#include <QDate>
#include <QTemporaryFile>
#include <memory>

namespace vendas::teste {

inline const QString kHostEmbutido = QStringLiteral("demo-embutido");
inline const QString kUsuarioHttp = QStringLiteral("app");
inline const QString kSenhaHttp = QStringLiteral("senha;http,demo");
inline const QString kFrase = QStringLiteral("frase;da,cifra-demo");
inline const QString kSegredo = QStringLiteral("segredo;do,token");

// Databases shared by every middleware of the executable.
class Bancos {
public:
    static Bancos& instancia();
    bool ok() const;
    QString erro() const;
    BancoFbTeste fb;
    MariaDbTeste my;

private:
    Bancos();
    QString erro_;
};

// Settings for a middleware over Bancos, plain HTTP on 127.0.0.1 and a free port.
middleware::Configuracao ConfiguracaoTeste();

// A running middleware (in-process) with its log kept in memory.
class MiddlewareTeste {
public:
    explicit MiddlewareTeste(const middleware::Configuracao& cfg = ConfiguracaoTeste());
    ~MiddlewareTeste();
    bool ok() const { return erro_.isEmpty(); }
    const QString& erro() const { return erro_; }
    int porta() const { return servidor_ ? servidor_->porta() : 0; }
    QString url(const QByteArray& caminho) const;
    middleware::Servico& servico() { return *servico_; }
    QString log() const; // everything logged so far

private:
    QString erro_;
    QTemporaryFile arquivoLog_;
    FILE* log_ = nullptr;
    std::unique_ptr<middleware::Log> logger_;
    std::unique_ptr<middleware::Servico> servico_;
    std::unique_ptr<middleware::ServidorHttp> servidor_;
};

// One back-office call as the app makes it.
struct ChamadaFb {
    QString sql;
    QString host = kHostEmbutido;
    QString porta = QStringLiteral("3050");
    QString base; // default: the Firebird fixture's file
    QString usuario = QStringLiteral("SYSDBA");
    QString senha = QStringLiteral("masterkey");
    int timeout = 8000;
    QDate dataToken; // default: today (UTC)
    bool semToken = false;
};
QStringList ArgumentosFb(const ChamadaFb& c);

struct ChamadaMy {
    QString sql;
    QString ip = QStringLiteral("localhost");
    QString base = QStringLiteral("central");
    QString usuario = QString::fromLatin1(MariaDbTeste::Leitor);
    QString senha = QString::fromLatin1(MariaDbTeste::SenhaLeitor);
    QString mporta = QStringLiteral("3306");
    int timeout = 6000;
};
QStringList ArgumentosMy(const ChamadaMy& c);

// Basic credentials header.
HttpOpcoes Autenticado(const QString& usuario = kUsuarioHttp, const QString& senha = kSenhaHttp);

// GET of a call; decoded replies.
HttpResposta Chama(const MiddlewareTeste& m, protocolo::Metodo metodo, const QStringList& args,
    const HttpOpcoes& opcoes = Autenticado());
struct RespostaSelecao {
    int status = 0;
    QString msg;
    bool temTabela = false;
    TabelaResultado tabela;
    QString erroLeitura;
};
RespostaSelecao Seleciona(const MiddlewareTeste& m, const ChamadaFb& c);
RespostaSelecao Diretorio(const MiddlewareTeste& m, const ChamadaMy& c);
struct RespostaExecucao {
    int status = 0;
    QString msg;
    bool ok = false;
};
RespostaExecucao Executa(const MiddlewareTeste& m, const ChamadaFb& c);

} // namespace vendas::teste
