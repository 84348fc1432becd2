#pragma once
// SQLite's failures told in Portuguese, in one place. A failure of the file or of the device (a
// damaged file, a wrong key, a full disk, a read-only file, a lock held by another program, a
// journal left by an interrupted write, a file that cannot be opened) becomes a message that
// names the file and says what to do; SQLite's own English text goes to the log only (category
// "vendas.banco"). Errors of a statement (a constraint, a missing column, the text a trigger
// raises) keep SQLite's text: they describe the SQL that was run, and callers may look at them.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcBanco)

namespace vendas::ErrosSqlite {

// Whether the result code (primary or extended) is a failure of the file or of the device.
bool DoArquivo(int codigo);

// The text to show for a failure with `codigoEstendido` on the file `caminho`. For a failure of
// the file or the device it is a Portuguese message and `original` (SQLite's text) is logged;
// for any other code it is `original` itself.
QString Mensagem(int codigoEstendido, const QString& caminho, const QString& original);

// The Portuguese message of a failure of the file or the device, without logging anything.
QString Texto(int codigoEstendido, const QString& caminho);

} // namespace vendas::ErrosSqlite
