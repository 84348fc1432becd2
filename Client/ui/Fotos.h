#pragma once
// Product pictures shared by the screens: the tiles shown where no photo was downloaded, and the
// circular cut of a photo.

#include <QByteArray>
#include <QPixmap>

namespace vendas {

// Pictures of a product without a downloaded photo: photos switched off (not searched) and
// photo missing or unreadable (not found).
QPixmap FotoNaoPesquisada();
QPixmap FotoNaoEncontrada();
// The picture cut to a circle of `lado` pixels (the quantity page's product picture).
QPixmap FotoCircular(const QPixmap& foto, int lado);
// The picture as PNG bytes, as an order line stores it; empty for a null picture.
QByteArray FotoPng(const QPixmap& foto);

} // namespace vendas
