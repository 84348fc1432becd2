#pragma once
// Identity of the device: the identifier stored with every order (conta.imei, pedidos.imei),
// the description shown by the settings page's "IMEI:" label, and the application version.
// The values are stable per device and never longer than the columns that keep them.

#include <QString>

namespace vendas::Dispositivo {

struct Descricao {
    QString Dispositivo; // board maker - board product - processor, at most 50 characters
    QString OSNome;
    QString Plataforma;
    QString Versao; // major.minor of the operating system
    QString Idioma; // language of the user interface, upper case
    QString SistemaOperacional; // OSNome Plataforma Versao Idioma, at most 50 characters
};

// Reads this machine's description.
Descricao LeDescricao();

// Builds a description from its parts, applying the joins and the 50-character cuts.
Descricao MontaDescricao(const QString& fabricante, const QString& produto, const QString& processador,
    const QString& osNome, const QString& plataforma, const QString& versao, const QString& idioma);

// The message of the "IMEI:" label: "Dispositivo: …", "Sistema: …", "Idioma: …" on three lines.
QString TextoDetalhes(const Descricao& d);

// The device identifier: 8 upper-case hexadecimal digits, "00000000" when none can be read.
// On Windows the serial number of the volume that holds the system folder; elsewhere a value
// derived from the machine's unique id (the raw id is never shown).
QString Identificador();

// Windows rule for the system folder of a profile installed under the users' folders: when the
// path (upper-cased) contains "USERS" and the marker file "windows.dir" exists in the working
// folder, the drive, a backslash and what follows the third backslash ("C:\Users\ana\Windows"
// -> "C:\Windows"). Otherwise the path is returned unchanged.
QString ReduzPastaSistema(const QString& pasta, bool marcadorExiste);

// A 32-bit serial as 8 upper-case hexadecimal digits.
QString SerialHex(quint32 serial);

// The application version as "major.minor.release.build" from a dotted version text; missing
// parts are 0, and "1.0.0.0" when the text is not a version.
QString FormataVersao(const QString& versao);

// This program's version.
QString VersaoAplicativo();

} // namespace vendas::Dispositivo
