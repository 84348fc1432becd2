#pragma once
// Product photo addresses and the thumbnail queue of the product list.
//
// The list asks for the thumbnails of its visible entries; FilaFotos keeps one pending
// address per list position and downloads them one at a time on a worker thread, handing each
// result back on the thread that owns the queue (the UI thread), so the list never freezes.
// Core code: it hands back the picture bytes and the screen decodes them (a body that does not
// decode is shown as "photo not found" there).

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace vendas {

// Photo addresses on the photo server. `classe` is the description of the product's
// classification; it becomes a folder name through uUtil::TrocaCaracteresInvalidos. The
// product code is used as it is. Spaces are kept here and turned into "%20" when fetching.
namespace EnderecoFoto {
// url_fotos + folder + "/" + code + "_mini.jpg" (product list, price check).
QString miniatura(const QString& urlFotos, const QString& classe, const QString& codigo);
// url_fotos + folder + "/" + code + ".jpg" (photo viewer, main photo).
QString principal(const QString& urlFotos, const QString& classe, const QString& codigo);
// url_fotos + folder + "/" + code + "_" + size + "_" + colour + "_" + number + ".jpg".
QString extra(const QString& urlFotos, const QString& classe, const QString& codigo, const QString& tamanho,
    const QString& cor, const QString& numero);
// The address as it is requested: every space becomes "%20".
QString paraRequisicao(const QString& endereco);
} // namespace EnderecoFoto

class FilaFotos {
public:
    // List positions 0 .. kPosicoes-1 have a photo slot; later positions get no download.
    static constexpr int kPosicoes = 20000;
    static constexpr int kTimeoutConexaoMs = 2000;
    static constexpr int kTimeoutRespostaMs = 4000;
    // After a "failed to connect", nothing is queued for this long.
    static constexpr qint64 kEsperaServidorForaMs = 5000;
    static constexpr int kIntervaloMs = 10;

    // `urlFotos`, `ultCheck` and `ultResultPort` are the data module's photo base address and
    // its shared reachability state (time and result of the last probe or download attempt);
    // they must outlive the queue. The queue reads and writes them on its own thread only.
    FilaFotos(const QString& urlFotos, QDateTime& ultCheck, bool& ultResultPort);
    // A download still running is left to finish on its worker; its result is discarded.
    ~FilaFotos();
    FilaFotos(const FilaFotos&) = delete;
    FilaFotos& operator=(const FilaFotos&) = delete;

    // A picture arrived for `posicao` (status 200 or 201, non-empty body): show it.
    std::function<void(int posicao, const QByteArray& foto)> aoReceberFoto;
    // The photo cannot be had (no photo address configured, or the request failed): show the
    // "not found" picture. Other HTTP answers (404, 500...) leave the entry as it was.
    std::function<void(int posicao)> aoFotoNaoEncontrada;

    // Current number of entries of the list; a queued position at or past it is dropped when
    // its turn comes. Without it no position is dropped for that reason.
    void setTamanhoLista(std::function<int()> tamanhoLista);

    // Queues the thumbnail of a list position, replacing the address of an entry already
    // waiting for the same position (which keeps its turn). Refused (false) for positions
    // outside 0..kPosicoes-1 and while the photo server counts as unreachable. Starts the timer.
    bool enfileira(int posicao, const QString& endereco);
    // The product the user chose: its photo goes to the front of the queue at once, even while
    // the photo server counts as unreachable (the user asked for this one).
    bool enfileiraPrimeiro(int posicao, const QString& endereco);
    // False while the last attempt ended in "failed to connect" less than 5 seconds ago.
    bool aceitaNovos() const;

    // A new search or a cleared list: drops the queue and the slots. A download under way is
    // not interrupted, but its result no longer reaches the list (the positions now belong to
    // other products).
    void limpa();
    // While paused (the list is being rebuilt) no download starts; queued entries wait.
    void setPausada(bool pausada);

    // Bytes of the picture last received for a position; empty when none.
    QByteArray foto(int posicao) const;
    int pendentes() const { return int(fila_.size()); }
    bool ocupada() const { return ocupada_; }
    bool timerAtivo() const { return timer_.isActive(); }

    // One timer tick: starts at most one download (normally called by the internal timer).
    void passo();

private:
    struct Pedido {
        int posicao;
        QString endereco;
    };
    struct Resultado;
    struct Guarda;

    bool posicaoValida(int posicao) const { return posicao >= 0 && posicao < kPosicoes; }
    void poe(int posicao, const QString& endereco, bool naFrente);
    void baixa(const Pedido& pedido);
    void conclui(const Resultado& resultado);
    void ajustaTimer();

    const QString& urlFotos_;
    QDateTime& ultCheck_;
    bool& ultResultPort_;
    std::function<int()> tamanhoLista_;
    QList<Pedido> fila_;
    QHash<int, QByteArray> fotos_;
    bool ocupada_ = false;
    bool pausada_ = false;
    quint64 geracao_ = 0; // bumped by limpa(): results of an older list are discarded
    QTimer timer_;
    QObject receptor_; // lives on the queue's thread; worker results are posted to it
    std::shared_ptr<Guarda> guarda_;
};

} // namespace vendas
