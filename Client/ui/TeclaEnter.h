#pragma once
// Enter never presses a button the user did not choose. Qt makes every push button of a dialog an
// "auto-default" one, and Enter in a text box then presses the dialog's default button (the first
// such button): a scanner's Enter closed the price check instead of running its lookup. One
// application-wide rule settles it for every dialog:
// - a push button stays auto-default only when its screen made it the default button on purpose
//   (setDefault before it is shown: the message box's answer, the reading dialog's "Confirmar",
//   the save button of the file dialog), so Enter in a text box presses only such a button;
// - Enter on a push button that has the focus presses that button, as Space does.

namespace vendas::TeclaEnter {

// Installs the rule on the application (once; later calls do nothing).
void Instala();

} // namespace vendas::TeclaEnter
