#pragma once
// TFormVisualizaFotos ("Fotos"): the large photo of one product and its extra photos (at most
// 30), one per row, each shown as soon as it is downloaded. The back-office reads and the
// downloads run on a worker thread (lookups/FotosProduto.h); closing the screen stops them.

#include "lookups/FotosProduto.h"

#include <QDialog>
#include <QPixmap>
#include <QVector>

class QLabel;
class QListWidget;
class QTimer;
class QToolButton;

namespace vendas {

class TFormPrincipal;

class TFormVisualizaFotos : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxExtras = 30;
    static constexpr int kAlturaLinha = 500;
    static constexpr int kAlturaFoto = 490;

    // Shows the photos of principal.estado.Codigo_Produto_Foto, read through `origem`.
    TFormVisualizaFotos(TFormPrincipal& principal, OrigemFotos origem, QWidget* pai = nullptr);
    ~TFormVisualizaFotos() override;

    QListWidget* ListView1;
    QToolButton* Image2; // close
    QLabel* Image1; // hidden
    QTimer* Timer_foto;
    QVector<QPixmap> aImage; // slot 0: main photo; 1..30: extra photos
    int i = 0;

    void Timer_fotoTimer();
    void Image2Click();
    // A downloaded photo for `slot` arrives: decoded, it becomes the next row (an undecodable
    // body adds nothing).
    void AdicionaFoto(int slot, const QByteArray& corpo);

    // Rows shown so far; true once the loading ended (overlay hidden).
    int Fotos() const;
    bool Terminou() const { return terminou_; }
    // Slot of each row, in the order shown.
    QList<int> SlotsMostrados() const { return mostrados_; }

Q_SIGNALS:
    void carregamentoTerminado();

protected:
    void showEvent(QShowEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;

private:
    void Termina();

    TFormPrincipal& principal_;
    OrigemFotos origem_;
    EntregaSegundoPlano* entrega_;
    QList<int> mostrados_;
    bool iniciado_ = false;
    bool terminou_ = false;
};

} // namespace vendas
