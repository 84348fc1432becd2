/*
 * Loads the photos of one product without blocking the window. The first show raises the busy
 * overlay and starts a one-shot timer, whose slot copies its inputs and hands one job to the
 * worker. The job probes the connection, reads the product's class, then fetches the main photo
 * and the extras in turn, posting every change to the widgets back to the dialog. A post that
 * reports failure ends the job. Each way out leads to Termina, which acts once, while AdicionaFoto
 * and resizeEvent share the record of which slot each row shows.
 */
#include "lookups/ui/VisualizaFotos.h"

#include "app/ui/uClientPrincipal.h"
#include "order/FilaFotos.h"
#include "remote/TabelaResultado.h"
#include "ui/Loading.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vendas {

namespace {
const QString kSemConexao = QStringLiteral("Sem conexão com a internet");
}

TFormVisualizaFotos::TFormVisualizaFotos(TFormPrincipal& principal, OrigemFotos origem, QWidget* pai)
    : QDialog(pai)
    , principal_(principal)
    , origem_(std::move(origem))
    , entrega_(new EntregaSegundoPlano(this))
{
    setObjectName(QStringLiteral("VisualizaFotos"));
    setWindowTitle(QStringLiteral("Fotos"));
    // Sized before any download, because AdicionaFoto writes to aImage[slot] without a range
    // check: 31 places, for slots 0 to 30.
    aImage.resize(kMaxExtras + 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    QFrame* cab = Estilo::Cabecalho(QStringLiteral("Fotos"), this);
    Image2 = new QToolButton(cab);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setProperty("papel", "cabecalho");
    Image2->setIcon(Estilo::Icone(QStringLiteral("voltar"), Qt::white));
    Image2->setIconSize(QSize(28, 28));
    Image2->setMinimumSize(Estilo::kAlvoToque, Estilo::kAlvoToque);
    Image2->setToolTip(QStringLiteral("Fechar"));
    static_cast<QHBoxLayout*>(cab->layout())->addWidget(Image2);
    raiz->addWidget(cab);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->hide();

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ListView1->setSelectionMode(QAbstractItemView::NoSelection);
    raiz->addWidget(ListView1, 1);

    Timer_foto = new QTimer(this);
    Timer_foto->setObjectName(QStringLiteral("Timer_foto"));
    Timer_foto->setInterval(130);
    // A repeating timer would queue the whole load again every 130 ms.
    Timer_foto->setSingleShot(true);
    connect(Timer_foto, &QTimer::timeout, this, &TFormVisualizaFotos::Timer_fotoTimer);
    connect(Image2, &QToolButton::clicked, this, &TFormVisualizaFotos::Image2Click);
    // Closing while photos still arrive takes the busy overlay away with the screen.
    connect(this, &QDialog::finished, this, &TFormVisualizaFotos::Termina);
}

TFormVisualizaFotos::~TFormVisualizaFotos()
{
    // Covers a dialog destroyed before its loading ended. The overlay is hidden directly, without
    // emitting a signal from an object being destroyed, and a dialog never shown leaves alone an
    // overlay it did not raise.
    if (!terminou_ && iniciado_)
        TLoading::Hide();
}

int TFormVisualizaFotos::Fotos() const
{
    return ListView1->count();
}

void TFormVisualizaFotos::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    // Show events come again when a hidden dialog reappears; the photos are loaded only on the
    // first.
    if (iniciado_)
        return;
    iniciado_ = true;
    i = 0;
    // The probe, the back-office reads and the downloads wait on the network: all on the worker.
    TLoading::Show(this, QStringLiteral("Carregando imagem..."));
    Timer_foto->start();
}

void TFormVisualizaFotos::Timer_fotoTimer()
{
    TDMConta& dm = principal_.dm;
    // Copied here so that the job works on its own values and reaches the dialog only through the
    // guarded pointer, inside posted steps.
    const QString codigo = principal_.estado.Codigo_Produto_Foto;
    const QString urlFotos = dm.url_fotos;
    const QString ca = dm.cfg.arquivoCAWeb;
    const OrigemFotos origem = origem_;
    QPointer<TFormVisualizaFotos> eu(this);
    entrega_->Executa([=](const EntregaSegundoPlano::Posta& posta) {
        // An unset probe counts as no connection.
        if (!origem.testaPorta || !origem.testaPorta()) {
            posta([eu] {
                if (!eu)
                    return;
                // The overlay goes before the message appears. The reject below reaches Termina
                // again through finished, which then does nothing.
                eu->Termina();
                Mensagens().Mensagem(kSemConexao);
                eu->reject();
            });
            return;
        }
        // The probe just succeeded: the central host counts as reachable.
        bool conexao = true;
        if (!posta([eu] {
                if (eu)
                    eu->principal_.estado.CONEXAO_ONLINE = true;
            }))
            return;
        // Unlike the failed first probe, an error here leaves the dialog open with the photos
        // already shown.
        auto mensagem = [&](const QString& msg) {
            posta([eu, msg] {
                if (!eu)
                    return;
                eu->Termina();
                Mensagens().Mensagem(msg);
            });
        };
        auto termina = [&] {
            posta([eu] {
                if (eu)
                    eu->Termina();
            });
        };
        // CarregaFoto: one photo into a slot; false when the screen is gone (stop).
        auto carregaFoto = [&](const QString& endereco, int slot) {
            // True means "go on", not "loaded": once a probe has failed, the remaining photos are
            // skipped without probing again.
            if (urlFotos.isEmpty() || !conexao)
                return true;
            if (!origem.testaPorta()) {
                conexao = false;
                return posta([eu] {
                    if (eu)
                        eu->principal_.estado.CONEXAO_ONLINE = false;
                });
            }
            const FotoBaixada f = BaixaFoto(endereco, ca);
            // Any other status, or an empty body, skips this photo alone.
            if ((f.status == 200 || f.status == 201) && !f.corpo.isEmpty())
                return posta([eu, slot, corpo = f.corpo] {
                    if (eu)
                        eu->AdicionaFoto(slot, corpo);
                });
            return true;
        };

        TabelaResultado t;
        QString msg;
        origem.consulta(SqlClasseFotos(codigo), &t, &msg);
        if (!msg.isEmpty()) {
            mensagem(msg);
            return;
        }
        const QString classe
            = t.linhas.isEmpty() || t.linhas[0].isEmpty() ? QString() : t.linhas[0][0].toString().trimmed();
        // Every address needs the class, so a product without one ends with an empty list and no
        // message.
        if (classe.isEmpty()) {
            termina();
            return;
        }
        if (!carregaFoto(EnderecoFoto::principal(urlFotos, classe, codigo), 0))
            return;

        TabelaResultado extras;
        origem.consulta(SqlFotosExtras(codigo), &extras, &msg);
        if (!msg.isEmpty()) {
            mensagem(msg);
            return;
        }
        int n = 0;
        for (const auto& linha : extras.linhas) {
            // Extras take slots 1 to 30; a 31st row makes n 31 and stops the loop. A failed
            // download still uses up its number: if the second extra fails, the slots shown are 0,
            // 1, 3.
            if (++n > kMaxExtras)
                break;
            const QString tam = linha.value(0).toString().trimmed();
            const QString cor = linha.value(1).toString().trimmed();
            const QString numero = linha.value(2).toString().trimmed();
            if (!carregaFoto(EnderecoFoto::extra(urlFotos, classe, codigo, tam, cor, numero), n))
                return;
        }
        termina();
    });
}

void TFormVisualizaFotos::AdicionaFoto(int slot, const QByteArray& corpo)
{
    // Decoded here and not in the job, since a QPixmap belongs to the GUI thread.
    QPixmap foto;
    if (!foto.loadFromData(corpo))
        return; // an undecodable body adds no row
    // Highest slot shown, not the number of rows: with slots 0, 1 and 3, i is 3.
    if (slot > i)
        i = slot;
    aImage[slot] = foto;
    // Appended together with its row, so that mostrados_[r] is the slot of row r, as resizeEvent
    // expects.
    mostrados_.append(slot);
    auto* rotulo = new QLabel;
    rotulo->setObjectName(QStringLiteral("Foto%1").arg(slot));
    rotulo->setAlignment(Qt::AlignCenter);
    // At least 1, as a very narrow list would give a negative width. With a viewport of 410 the
    // box is 400 x 490, and an 800 x 1600 photo becomes 245 x 490.
    const int largura = qMax(1, ListView1->viewport()->width() - 10);
    rotulo->setPixmap(
        foto.scaled(QSize(largura, kAlturaFoto), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* item = new QListWidgetItem(ListView1);
    item->setSizeHint(QSize(0, kAlturaLinha));
    ListView1->setItemWidget(item, rotulo);
}

void TFormVisualizaFotos::resizeEvent(QResizeEvent* ev)
{
    QDialog::resizeEvent(ev);
    const int largura = qMax(1, ListView1->viewport()->width() - 10);
    // Scales again from the full image in aImage, not from the label's reduced one, so widening
    // the window loses no detail.
    for (int r = 0; r < ListView1->count() && r < mostrados_.size(); ++r) {
        auto* rotulo = qobject_cast<QLabel*>(ListView1->itemWidget(ListView1->item(r)));
        if (rotulo)
            rotulo->setPixmap(aImage[mostrados_[r]].scaled(
                QSize(largura, kAlturaFoto), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TFormVisualizaFotos::Termina()
{
    // The end of the job, an error and the closing of the dialog may all arrive here; only the
    // first hides the overlay and emits the signal.
    if (terminou_)
        return;
    terminou_ = true;
    TLoading::Hide();
    emit carregamentoTerminado();
}

void TFormVisualizaFotos::Image2Click()
{
    reject();
}

} // namespace vendas
