#pragma once
// Connection setup and the central directory: the data module's server side as the app uses it.
// It owns the gateway to the middleware and fills the data module's connection values: the
// directory's (deciphered from the deployment settings when the directory is read), and the
// back office's (read from the directory for the device's company and branch). On top of them it
// gives OpenFB and ExecFB, the online login check GetLogin, and the reachability probe.
//
// When the directory is read: at start and at every settings load (BuscarDadosMySQL then
// BuscarDadosFirebird; a failure shows the "Offline" marker), on entering the menu page (the
// probe) and lazily by OpenFB/ExecFB while the back-office address is unknown.

#include "app/uDMConta_Servidor.h"
#include "remote/UConsome_modulo_apache.h"

#include <QString>
#include <functional>
#include <mutex>

namespace vendas {

class TDMConta;

class ServidorMiddleware : public ServidorCentral {
public:
    // Create: the middleware endpoint from the data module's deployment settings.
    explicit ServidorMiddleware(TDMConta& dm);

    // define_servidor: host; path (URL prefix) and port when given. The vendor's central host
    // speaks HTTPS (a port of 80 becomes 443) unless the settings ask for plain HTTP and the host
    // is a loopback address; any other host speaks plain HTTP.
    void define_servidor(
        const QString& host, const QString& caminho = QString(), const QString& porta = QString());

    // ARRUMA_DADOS_CONEXAO: IPMy from IPLocal, UserMy deciphered, the URL prefix from the settings.
    // Returns an error text when the stored user cannot be deciphered.
    QString ARRUMA_DADOS_CONEXAO(TDMConta& dm);

    QString BuscarDadosMySQL(TDMConta& dm) override;
    QString BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial) override;
    bool testa_porta(TDMConta& dm, const QString& host, const QString& porta, int timeoutMs) override;
    QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipoUsuario,
        int* usuarioLogin, int* vendedorId, QString* vendedorNome) override;
    bool OpenFB(
        TDMConta& dm, TabelaResultado* tabela, QString* msg, const QString& sql, int timeoutMs) override;
    bool ExecFB(
        TDMConta& dm, QString* msg, const QString& sql, int timeoutMs, bool repetivel = false) override;
    // The tasks on the gateway's connections at once (GatewayMiddleware::EmParalelo), with the
    // back office's address as it is now; each call of a task is repeated on time-outs as
    // OpenFB's and ExecFB's are.
    void Simultaneas(TDMConta& dm, int paralelas, const QVector<TarefaBackOffice>& tarefas) override;
    void desconecta() override;
    void Cancela() override { gateway.Cancela(); }
    GatewayMiddleware* Gateway() override { return &gateway; }
    std::recursive_mutex& Trava() override { return gateway.Trava(); }

    GatewayMiddleware gateway;

    // The directory query of a company and branch (the provisioning check uses it without
    // `fiscal`). Both numbers are integer literals; an empty or non-numeric value counts as 0.
    static QString SqlFilial(const QVariant& empresa, const QVariant& filial, bool comFiscal = true);

    // The host part of a photo address: scheme removed, cut at the first "/", then at the ":".
    static QString HostDoEndereco(const QString& url);
    // One answer of the vendor host's address services ("" on any error).
    static QString LeRespostaEndereco(int status, const QByteArray& corpo);

private:
    // One back-office call under the gateway's lock: the back office is looked up in the
    // directory first while its address is unknown, and a call whose message says "timeout" is
    // made again up to 3 times, 600 ms apart.
    bool ChamaBackOffice(TDMConta& dm, QString* msg, const std::function<bool()>& chama);
    // The back office's address, looked up in the directory while it is unknown.
    void EnderecoBackOffice(TDMConta& dm);
    // `chama` again, 600 ms apart, up to 3 times, while its message says "timeout".
    bool RepeteTimeout(QString* msg, const std::function<bool()>& chama);
    // The photo-address choice: local photos when the device's public address equals the
    // photo host's.
    void EscolheEnderecoFotos(TDMConta& dm, const QString& pathFotos, const QString& pathFotosLocal);
    QString PerguntaEndereco(const QString& url) const;

    std::mutex travaSonda_; // ult_check / ult_result_port
    const QString urlSite_;
    const QString hostCentral_;
    const QString protocoloCentral_;
    const QString prefixo_;
};

} // namespace vendas
