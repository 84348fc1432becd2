#pragma once
// A scripted middleware on 127.0.0.1 for the gateway tests: a real HTTP server that reads each
// call with the shared protocol code (path, Basic credentials, token, ciphered values), records
// it, and answers what the test scripted: a reply in the JSON form, any status and body, after
// a delay, or nothing at all. Misbehaviour on demand, which the real middleware never shows.

#include "remote/TabelaResultado.h"
#include "support/HttpServidorTeste.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vendas::teste {

inline const QString kSegredoRoteiro = QStringLiteral("segredo-token-teste");
inline const QString kFraseRoteiro = QStringLiteral("Frase;Cifra,Teste20");
inline const QString kUsuarioHttp = QStringLiteral("app-teste");
inline const QString kSenhaHttp = QStringLiteral("senha-http-teste");

struct ChamadaRecebida {
    QString metodo;
    QStringList argumentos; // as decoded from the path
    QString sql; // token removed, substitutions undone
    QString sqlCodificado; // the sql argument as sent (substitutions and token in place)
    bool tokenValido = false;
    QStringList decifrados; // servidor/ip, porta, base, usuario, senha deciphered ("?" when not)
    bool autenticado = false;
    std::string aceitaEncoding;
};

struct RespostaRoteiro {
    int status = 200;
    QByteArray corpo;
    int atrasoMs = 0;
    std::string tipo = "application/json";
    std::vector<std::pair<std::string, std::string>> cabecalhos {}; // extra headers of the answer
};

// Bodies in the JSON form.
RespostaRoteiro Tabela(const TabelaResultado& t, const QString& msg = QString());
RespostaRoteiro Mensagem(const QString& msg); // select reply with a message and no table
RespostaRoteiro Execucao(bool ok, const QString& msg = QString());
// A table with the given text columns and rows.
TabelaResultado TabelaTexto(const QStringList& colunas, const QList<QStringList>& linhas);

class MiddlewareRoteiro {
public:
    MiddlewareRoteiro();
    ~MiddlewareRoteiro();

    bool ativo() const { return http_->ativo(); }
    int porta() const { return http_->porta(); }

    // Answers for the next calls, in order; after them every call gets `padrao`.
    void Roteiro(std::vector<RespostaRoteiro> respostas);
    void Padrao(RespostaRoteiro r);

    std::vector<ChamadaRecebida> Chamadas() const;
    int MaximoSimultaneas() const { return maxSimultaneas_; }

private:
    void Atende(const httplib::Request& req, httplib::Response& res);

    mutable std::mutex mutex_;
    std::condition_variable parada_;
    bool parando_ = false;
    std::deque<RespostaRoteiro> roteiro_;
    RespostaRoteiro padrao_;
    std::vector<ChamadaRecebida> chamadas_;
    std::atomic<int> simultaneas_ { 0 };
    std::atomic<int> maxSimultaneas_ { 0 };
    std::unique_ptr<HttpServidorTeste> http_;
};

// A loopback port that accepts each connection, reads the request and closes without a word.
class ServidorMudo {
public:
    ServidorMudo();
    ~ServidorMudo();
    int porta() const { return porta_; }

private:
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parando_ { false };
    std::thread linha_;
};

} // namespace vendas::teste
