#pragma once
// Qt's own texts in Brazilian Portuguese: the file dialog ("Salvar", "Nome do arquivo"), the menus
// of the text boxes, the date pickers' buttons. Qt ships them as translation files (Debian:
// qt6-translations-l10n); the app's own texts are Portuguese already.

#include <QString>

namespace vendas::Traducoes {

// Where Qt's translation files are looked for, in order: a "translations" folder next to the
// program (the Windows and Android packages carry them there), then Qt's own folder.
QStringList Pastas();

// Loads Qt's Brazilian Portuguese translations into the application (once). True when found.
bool CarregaQt();

} // namespace vendas::Traducoes
