#pragma once
// GetImageByUrl: loads one product picture into a label without freezing the screen. The
// download runs on a worker thread; the picture (or the "not found" picture) arrives on the
// screen thread when it is ready, and is dropped when the label is gone by then. The data
// module's photo reachability (ult_check, ult_result_port) is updated on the screen thread.

#include <QString>

class QLabel;
class QPixmap;

namespace vendas {

class TDMConta;

// An empty address shows the "not found" picture at once, without any request. A reply with a
// body is decoded (the status is not examined); an undecodable body or an error shows the "not
// found" picture; an error saying "failed to connect" marks the photo server unreachable.
void GetImageByUrl(TDMConta& dm, const QString& url, QLabel* img);

// Removes the label's picture; a download still under way for it no longer reaches it.
void EsqueceImagem(QLabel* img);

// The picture shown in a label, scaled to fit it; the "not found" picture for a null one.
void MostraNaEtiqueta(QLabel* img, const QPixmap& foto);

} // namespace vendas
