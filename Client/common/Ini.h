#pragma once
// Settings files in INI form, read exactly as written. A value is everything after the first
// "=" of its line with the surrounding blanks removed: ";", "#", "," and "\" inside it are plain
// characters, so pass phrases and keys keep every character. A value written between double
// quotes keeps its inner text verbatim, blanks at its ends included. Lines whose first non-blank
// character is ";" or "#" are comments; "[name]" opens a section. Files are UTF-8 (a leading byte
// order mark is skipped). A key given twice in one section keeps its last value.

#include <QHash>
#include <QString>

namespace vendas {

class Ini {
public:
    // Reads `caminho`. False with a Portuguese message (naming the file and the line) when the
    // file cannot be read or a line is neither blank, a comment, a section nor "key=value".
    static bool Le(const QString& caminho, Ini* out, QString* erro);
    // Parses text already read; `origem` names it in messages.
    static bool Interpreta(const QByteArray& texto, const QString& origem, Ini* out, QString* erro);

    // The value of `chave` in `secao`, or `padrao` when absent.
    QString valor(const QString& secao, const QString& chave, const QString& padrao = {}) const;
    bool contem(const QString& secao, const QString& chave) const;

private:
    QHash<QString, QString> valores_; // "secao/chave" -> value
};

} // namespace vendas
