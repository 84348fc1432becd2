#pragma once
// TDMConta: the data module. One instance per run; it owns the local database connection, the
// deployment settings and the running state that the screens and the core operations share.

#include "app/uDMConta_Servidor.h"
#include "store/Configuracoes.h"
#include "store/Db.h"
#include "store/DeploySettings.h"
#include "store/LocalStore.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <mutex>

class QThreadPool;

namespace vendas {

struct TabelaResultado;

// Running state shared by the screens (which write it) and the core operations (which read
// it). Integer codes use -1 for "none chosen", written to the database as null.
struct SessionState {
    // Login
    int UsuarioLogin = -1;
    int AtendenteLogin = -1;
    QString AtendenteNome;
    int tipo_usuario = 0; // 0 = "Usuário" (back office), 1 = "Representante"
    bool empenha = false; // stock reservation on (empenho_ped = 'S')
    int online = 0;
    bool CONEXAO_ONLINE = false;

    // Order header choices
    int CodigoCliente = -1;
    int CodigoRepresentante = -1;
    int CodigoTransportadora = -1;
    int CodigoPrazo = -1;
    int CodigoFormaPagto = -1;
    int CodigoFrete = -1;
    double Juros = 0.0;
    QString OpcaoPreco; // price type of the order being edited ('A' wholesale, else retail)

    int vpedido_id = -1;
    bool Compartilhar = false;
    bool PergCompartilhar = false;

    QString Codigo_Produto_Foto;
    QString VAR_TAM_ANTIGOS;
    QString VAR_COR_ANTIGOS;
    QString ultimo_lido;

    // Device description and identity
    QString Dispositivo, OSNome, Plataforma, Versao, Idioma, SistemaOperacional;
    QString IdDispositivo; // device identifier, stored with every order (imei)

    // Shell and login
    double quantidade_global = 1.0; // quantity carried from the product list to the quantity page
    QString AppVersao; // "major.minor.release.build"
};

class TDMConta {
public:
    TDMConta();
    ~TDMConta();
    TDMConta(const TDMConta&) = delete;
    TDMConta& operator=(const TDMConta&) = delete;

    // Reads the deployment settings (VENDAS_SETTINGS or vendas.ini next to the program) and,
    // when they name a central host, sets up the middleware connection (Create): from then on
    // `servidor` is the real one.
    bool CarregaConfiguracao(QString* erro, const QString& arquivo = QString());
    // Opens (creating, encrypting and migrating as needed) the local database file, and marks
    // it as in use by this run, so that a second copy of the app on the same file is refused
    // with a clear message instead of failing at its first save.
    bool Conecta(QString* erro, const QString& caminho = QString());
    void Desconecta();

    DeploySettings cfg;
    Db db;
    std::unique_ptr<LocalStore::TravaUso> trava; // held while db is open
    SessionState estado;

    // Back-office edition ('N', 'S' or 'F') and connection values.
    QChar BASE_DADOS = u'N';
    QString IP_SERVIDOR;
    QString HostMy, PortMy, BaseMy, UserMy, PassMy, IPLocal, IPMy;
    QString HostFB, PortFB, BaseFB, UserFB = QStringLiteral("root"), PassFB;
    QString url_fotos;
    int TimeOut = 0;
    QDate versao_store_procedure = QDate(2020, 1, 24);
    QDateTime ult_check = QDateTime(QDate(2019, 1, 1), QTime(0, 0));
    bool ult_result_port = false;
    QString cpf_repr;
    QString vErro, SQLText;
    bool MUDA_GUID = false;

    // Shell and login
    RegistroConfiguracoes Configuracao; // the settings row as last read by the settings load
    // Outside servers: the stand-in until CarregaConfiguracao installs the middleware one.
    std::unique_ptr<ServidorCentral> servidor = std::make_unique<ServidorIndisponivel>();

    // ---- Server access (Client/remote), through `servidor`. They block on the network: call
    // them from a worker (the sync run, or SegundoPlano behind a busy overlay).
    // Back-office read; true when the table has at least one row (empty `msg` = no error).
    bool OpenFB(TabelaResultado* tabela, QString* msg, const QString& sql, int timerout_aguardar_retorno);
    // Back-office statement (INSERT, UPDATE, DELETE, EXECUTE PROCEDURE, EXECUTE BLOCK).
    // `repetivel`: safe to send twice (ServidorCentral::ExecFB).
    bool ExecFB(QString* msg, const QString& sql, int timeout, bool repetivel = false);
    // "S", "N" or the gateway's error text.
    QString GetLogin(const QString& usuario, const QString& senha, int tipoUsuario, int* usuarioLogin,
        int* vendedorId, QString* vendedorNome);

    // The company and branch the lazy directory read of OpenFB/ExecFB looks up (the settings
    // fields as last loaded). Safe from any thread.
    void DefineEmpresaFilial(const QVariant& empresa, const QVariant& filial);
    void EmpresaFilial(QVariant* empresa, QVariant* filial) const;

    // What the last directory read found for the settings page: company name (EdtLocal) and
    // branch description (EdtBase); `filialLida` false when it found no row.
    bool filialLida = false;
    QString NomeFilial, DescricaoFilial;

    // Workers of the remote calls made for the screens. EncerraTrabalhos cancels the call in
    // progress and waits for every worker (the program is closing).
    QThreadPool& Trabalhos();
    void EncerraTrabalhos();

private:
    mutable std::mutex travaFilial_;
    QVariant empresa_, filial_;
    std::unique_ptr<QThreadPool> trabalhos_;
};

} // namespace vendas
