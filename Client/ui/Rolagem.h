#pragma once
// How the app scrolls on a phone: every scroll box, list and button bar follows a drag of the
// finger (or of the mouse with its left button) with momentum, and a list box or date box changes
// with the wheel only once the user has tapped it, so that the wheel over a form scrolls the form.

class QAbstractScrollArea;
class QApplication;

namespace vendas::Rolagem {

// Kinetic scrolling for one scroll box: a drag scrolls it and a flick keeps it going. A tap still
// reaches the control under the finger; a drag never does. An editable text area scrolls only with
// a real touch drag, so that the mouse keeps selecting its text.
void Cinetica(QAbstractScrollArea* area);

// For the whole application, as each widget is first shown: kinetic scrolling on every scroll box
// the user can scroll (one that shows or may show a scroll bar), and the wheel rule of list boxes
// and date and number boxes (unfocused, they pass the wheel on to the form around them). A box
// whose viewport has the property "rolagemCinetica" set is taken as done and left as it is.
void Instala(QApplication& app);

} // namespace vendas::Rolagem
