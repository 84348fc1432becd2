#pragma once
// One company, one back office: a statement the app sends runs on the database the call names
// and nowhere else. Firebird 3 has several ways for a statement to make the engine open another
// database, a file or a network port, or load a library; a device could use them to read another
// company's database (its path is in the directory) or to probe ports on the server's network.
// The middleware refuses every statement whose text shows one of them, before any connection is
// made, with one fixed message whatever the target, so a refusal tells nothing about other hosts,
// ports or files.
//
// The text is read as a sequence of words (runs of letters, digits, "_" and "$", upper-cased);
// everything else, string literals, comments and quoted names included, only separates words. So
// a construct is found wherever it is written: in the statement, inside EXECUTE BLOCK, split by
// comments or line breaks, or inside a string literal. Refused (by word sequence):
//
//   EXECUTE STATEMENT          runs text built while the statement runs (so a text check cannot
//                              see what it runs, DDL included), on another database with
//                              ON EXTERNAL [DATA SOURCE], as another user or role
//   ON EXTERNAL, EXTERNAL DATA SOURCE
//   TABLE … EXTERNAL [FILE]    external tables: any file the engine may read or write
//   EXTERNAL FUNCTION, EXTERNAL NAME, MODULE_NAME, ENTRY_POINT
//                              UDF, UDR and blob-filter declarations: shared libraries
//   CREATE/ALTER/DROP DATABASE or SCHEMA, ADD FILE, DIFFERENCE FILE, CREATE/DROP SHADOW
//                              make, change, copy or delete database files
//   CREATE/ALTER/DROP/RECREATE USER, CURRENT USER
//                              change the engine's security database
//   EXTERNAL CONNECTIONS       the connection pool of external data sources (newer engines)
//
// RDB$GET_CONTEXT and RDB$SET_CONTEXT reach only the session, the transaction and read-only
// system values of this attachment: no route. The engine's own settings close the same routes a
// second time (docs/deploy.md: DatabaseAccess, ExternalFileAccess, UdfAccess, the UDR engine).
//
// The app's own statements use none of these words in these sequences; a user's text that did
// (a customer named "… EXTERNAL FILE …") would be refused too, which is the safe side.

#include <QString>

namespace vendas::middleware {

// True when the statement shows a construct that can reach another database, a file, a port or
// a library (the list above).
bool AcessoExterno(const QString& sql);

// The one refusal text (it starts with "Instrução recusada", the log's outcome "recusada").
QString MensagemAcessoExterno();

} // namespace vendas::middleware
