#pragma once
// The data module's view of the outside servers, as the application shell uses them: the
// central directory read, the back-office connection lookup, the reachability probe, the online
// login check and dropping the middleware proxy. The gateway and the directory clients plug in
// by implementing ServidorCentral; until they exist, ServidorIndisponivel answers that the
// directory cannot be reached, so the app works offline on its local database.

#include <QString>
#include <QVariant>

namespace vendas {

class TDMConta;

class ServidorCentral {
public:
    virtual ~ServidorCentral() = default;

    // Reads the central directory connection values into the data module (BuscarDadosMySQL).
    // Returns an error text, empty on success.
    virtual QString BuscarDadosMySQL(TDMConta& dm) = 0;

    // Looks up the back-office connection of this company and branch (BuscarDadosFirebird).
    // Returns an error text, empty on success.
    virtual QString BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial) = 0;

    // TCP reachability probe of a host and port within the time-out (testa_porta).
    virtual bool testa_porta(const QString& host, const QString& porta, int timeoutMs) = 0;

    // Online login check (GetLogin): "S" accepted, "N" refused, otherwise the error text.
    virtual QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipoUsuario,
        int* usuarioLogin, int* vendedorId, QString* vendedorNome)
        = 0;

    // Drops the middleware proxy (desconecta).
    virtual void desconecta() = 0;
};

// Stand-in used while no gateway is configured: every remote call reports the directory as
// unavailable and nothing is contacted.
class ServidorIndisponivel : public ServidorCentral {
public:
    static QString Mensagem();

    QString BuscarDadosMySQL(TDMConta& dm) override;
    QString BuscarDadosFirebird(TDMConta& dm, const QVariant& empresa, const QVariant& filial) override;
    bool testa_porta(const QString& host, const QString& porta, int timeoutMs) override;
    QString GetLogin(TDMConta& dm, const QString& usuario, const QString& senha, int tipoUsuario,
        int* usuarioLogin, int* vendedorId, QString* vendedorNome) override;
    void desconecta() override;
};

} // namespace vendas
