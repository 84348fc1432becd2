#pragma once
// Digests used to keep credentials out of the local database. The user name and password of the
// last online login are stored only as digests, so that the same user can log in offline.

#include <QString>

namespace vendas::uCriptografia {

// MD5 digest of the text encoded as UTF-8, as 32 lower-case hexadecimal digits. UTF-8 is used
// both when a digest is stored and when it is checked, so accents compare equal on every device.
QString MD5(const QString& texto);

// Compares two hexadecimal digests ignoring letter case (older files may hold upper case).
bool DigestIgual(const QString& a, const QString& b);

} // namespace vendas::uCriptografia
