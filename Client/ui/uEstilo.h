#pragma once
// The app's look and feel: the header colour, fonts sized for a phone, the style sheet, the drawn
// icons, the coloured header bar of every page, and kinetic scrolling everywhere.

#include <QColor>
#include <QIcon>
#include <QString>

class QApplication;
class QFrame;
class QLabel;
class QWidget;

namespace vendas::Estilo {

// Smallest side of anything the user taps, in pixels.
inline constexpr int kAlvoToque = 44;
// Widest a form or a sheet grows on a wide screen; it stays centred. Lists use the whole width.
inline constexpr int kLarguraLegivel = 560;

// Header colour (CorFundo), reused by the other screens.
QColor CorFundo();
// Colour of the prompts in text boxes and lists (at least 4.5:1 on their backgrounds).
QColor CorDica();
// Colour of the scroll indicators (at least 3:1 on the bars they sit on).
QColor CorBarraRolagem();

// Loads the resources and applies the font, the style sheet and the way screens scroll
// (Rolagem::Instala) to the whole application.
void Aplica(QApplication& app);

// An icon drawn from :/icones/<nome>.svg in the given colour (the header colour by default).
QIcon Icone(const QString& nome, const QColor& cor = QColor());

// A page header bar: a coloured strip with the title; more widgets may be added to its layout.
QFrame* Cabecalho(const QString& titulo, QWidget* pai, QLabel** rotulo = nullptr);

// A caption above a text box.
QLabel* Rotulo(const QString& texto, QWidget* pai, const QString& nome = QString());

} // namespace vendas::Estilo
