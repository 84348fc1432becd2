#pragma once
// Rules of the on-screen keyboard: how tall the app takes it to be, how far the main scroll box
// moves to bring the focused control above it, and how tall the content becomes meanwhile.

#include <QtGlobal>

namespace vendas::Teclado {

// Keyboard height the screens work with: a reported height below 20 % of the screen height is
// not trusted and becomes half the screen on screens lower than 500, else 0.44 of the screen.
inline int AlturaEfetiva(int alturaRelatada, int alturaTela)
{
    if (alturaRelatada < 0.2 * alturaTela)
        return alturaTela < 500 ? alturaTela / 2 : qRound(0.44 * alturaTela);
    return alturaRelatada;
}

// Vertical scroll position that brings a control whose bottom is at `baseControle` into view
// above the keyboard: 10 past the keyboard's top when hidden by it, else 0.
inline int Rolagem(int baseControle, int alturaForm, int alturaTeclado)
{
    const int limite = alturaForm - alturaTeclado;
    return baseControle > limite ? baseControle - limite + 10 : 0;
}

// Height of the main scroll box's content while it is offset over the keyboard.
inline int AlturaConteudo(int alturaTela, int alturaCliente, int topoTeclado)
{
    return qMax(alturaTela, 2 * alturaCliente - topoTeclado);
}

} // namespace vendas::Teclado
