/*
 * Fetches a product photo on a worker, then decodes and shows it in a posted callback. Starting a
 * download or clearing the label raises a counter stored on the label; the callback compares it
 * with the value it captured, so a reply overtaken by either is ignored.
 */
#include "lookups/ui/CarregaImagem.h"

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "lookups/FotosProduto.h"
#include "ui/Fotos.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace vendas {

void MostraNaEtiqueta(QLabel* img, const QPixmap& foto)
{
    const QPixmap p = foto.isNull() ? FotoNaoEncontrada() : foto;
    // A label that has no size yet takes the picture's own size, since scaling to an empty size
    // gives no picture.
    const QSize lado = img->size().isEmpty() ? p.size() : img->size();
    img->setPixmap(p.scaled(lado, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    img->setProperty("fotoCarregada", !foto.isNull());
}

namespace {
const char* const kGeracao = "geracaoFoto";

int NovaGeracao(QLabel* img)
{
    const int g = img->property(kGeracao).toInt() + 1;
    img->setProperty(kGeracao, g);
    return g;
}
} // namespace

void EsqueceImagem(QLabel* img)
{
    NovaGeracao(img);
    img->clear();
    img->setProperty("fotoCarregada", QVariant());
}

void GetImageByUrl(TDMConta& dm, const QString& url, QLabel* img)
{
    if (!img)
        return;
    if (url.isEmpty()) {
        MostraNaEtiqueta(img, QPixmap());
        dm.ult_check = Clock::now();
        return;
    }
    img->setProperty("fotoCarregada", QVariant());
    const int geracao = NovaGeracao(img);
    // The worker's results go to a helper owned by the label: a label that is gone (the screen
    // closed) drops them.
    auto* entrega = new EntregaSegundoPlano(img);
    TDMConta* pdm = &dm;
    const QString ca = dm.cfg.arquivoCAWeb;
    QPointer<QLabel> alvo(img);
    entrega->Executa([=](const EntregaSegundoPlano::Posta& posta) {
        const FotoBaixada f = BaixaFoto(url, ca);
        posta([=] {
            // A body sets the flag, a connection failure clears it, and another empty reply leaves
            // it alone. This comes before the counter check, so an overtaken download still
            // updates it.
            if (!f.corpo.isEmpty())
                pdm->ult_result_port = true;
            else if (f.falhaConexao)
                pdm->ult_result_port = false;
            pdm->ult_check = Clock::now();
            entrega->deleteLater();
            if (!alvo || alvo->property(kGeracao).toInt() != geracao)
                return;
            QPixmap foto;
            if (f.corpo.isEmpty() || !foto.loadFromData(f.corpo))
                foto = QPixmap();
            MostraNaEtiqueta(alvo, foto);
        });
    });
}

} // namespace vendas
