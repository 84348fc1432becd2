#pragma once
// Product photos off the screen thread: the single download of a photo address (the price
// check's picture and the photo viewer), the back-office reads of the viewer, and the hand-over
// of results from a worker thread to the thread that owns the screen.
//
// Screens use it through lookups/ui/CarregaImagem.h (one picture into a label) and the viewer
// TFormVisualizaFotos (lookups/ui/VisualizaFotos.h).

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vendas {

struct TabelaResultado;

// One GET of a photo address, spaces sent as "%20", with the photo time-outs (connect 2 s,
// answer 4 s).
struct FotoBaixada {
    int status = 0;
    QByteArray corpo;
    QString erro; // empty when an answer arrived
    bool falhaConexao = false; // the error says "failed to connect"
};
FotoBaixada BaixaFoto(const QString& endereco, const QString& arquivoCA = QString());

// Back-office SQL of the viewer; the product code goes in as a quoted literal.
QString SqlClasseFotos(const QString& codigo); // lowest class description of the product
QString SqlFotosExtras(const QString& codigo); // tamanho, cor, numero of produtos_fotos

// What the viewer needs from the servers. Both are called on a worker thread.
struct OrigemFotos {
    // Reachability probe of the central host (testa_porta).
    std::function<bool()> testaPorta;
    // Back-office read (OpenFB): true when rows came; `msg` holds the gateway's message on failure.
    std::function<bool(const QString& sql, TabelaResultado* tabela, QString* msg)> consulta;
};

// Runs work on a worker thread and hands its results back to the thread that owns this object.
// When the object is destroyed, results not yet delivered are dropped and the work is told to
// stop at its next hand-over.
class EntregaSegundoPlano : public QObject {
public:
    explicit EntregaSegundoPlano(QObject* pai = nullptr);
    ~EntregaSegundoPlano() override;

    // Queues `f` to run on the owner's thread; false when the owner is gone (stop working).
    using Posta = std::function<bool(std::function<void()> f)>;
    void Executa(std::function<void(const Posta& posta)> trabalho);

private:
    struct Guarda;
    std::shared_ptr<Guarda> guarda_;
};

} // namespace vendas

namespace vendas {
class TDMConta;
// The servers of the running app: the data module's reachability probe of the central host and
// its back-office read. Until the gateway is part of the app, the back-office read answers with
// the "server unavailable" message of the data module's stand-in.
OrigemFotos OrigemFotosDoApp(TDMConta& dm);
} // namespace vendas
