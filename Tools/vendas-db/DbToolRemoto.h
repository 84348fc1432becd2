#pragma once
// The support tool's commands that reach the company side, through the app's own gateway and
// settings load: cifra (a deployment value enciphered), provisiona (a device set up for a
// company and logged in online, as the screens do) and remoto (one statement on a device's back
// office). Secrets come from the standard input, never from the arguments.

#include "store/DeploySettings.h"

#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <QVariant>

namespace vendas::dbtool {

// Named options after the positional ones: "--nome valor" pairs and bare flags.
struct Opcoes {
    QStringList posicionais;
    QHash<QString, QString> valores;
    QStringList marcas;
    QString erro; // an unknown option, or one without its value
};
Opcoes LeOpcoes(const QStringList& args, const QStringList& comValor, const QStringList& semValor);

// One value of a printed row: NULL empty, tab and line breaks escaped, blobs in hexadecimal.
QString Campo(const QVariant& v);

int ComandoCifra(const QString& settings, QTextStream& in, QTextStream& out, QTextStream& err);
// args: BANCO --cnpj X --tipo usuario|representante [--cpf Y] --usuario U
int ComandoProvisiona(
    const QString& settings, const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);
// args: BANCO [--executa] SQL
int ComandoRemoto(const QString& settings, const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace vendas::dbtool
