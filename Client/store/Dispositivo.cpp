/*
 * Works out a short identifier for the device, a readable description of it and the program's
 * version text. On Windows the identifier starts from the system folder, which marker files in the
 * working folder can redirect, and ends as the serial number of that folder's volume. On other
 * systems it is the first 32 bits of a hash of the machine id. Both paths finish in SerialHex, so
 * the format is the same. The description is read by LeHardware and QSysInfo, then joined and cut
 * by MontaDescricao, which touches no hardware. Values that cannot be read become blanks or zeros,
 * not errors.
 */
#include "store/Dispositivo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QSysInfo>
#include <QVersionNumber>

#ifdef Q_OS_WIN
#include <QStandardPaths>
#include <qt_windows.h>
#endif

namespace vendas::Dispositivo {

namespace {

// A file that cannot be opened gives an empty text, so a machine without these entries just has
// blank fields. Trimming removes the newline that ends such files.
QString LeArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

struct Hardware {
    QString fabricante, produto, processador;
};

Hardware LeHardware()
{
    Hardware h;
#ifdef Q_OS_WIN
    QSettings bios(
        QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\BIOS"), QSettings::NativeFormat);
    h.fabricante = bios.value(QStringLiteral("BaseBoardManufacturer")).toString().trimmed();
    h.produto = bios.value(QStringLiteral("BaseBoardProduct")).toString().trimmed();
    QSettings cpu(QStringLiteral("HKEY_LOCAL_MACHINE\\HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0"),
        QSettings::NativeFormat);
    h.processador = cpu.value(QStringLiteral("ProcessorNameString")).toString().trimmed();
#else
    h.fabricante = LeArquivo(QStringLiteral("/sys/class/dmi/id/board_vendor"));
    h.produto = LeArquivo(QStringLiteral("/sys/class/dmi/id/board_name"));
    const QString cpuinfo = LeArquivo(QStringLiteral("/proc/cpuinfo"));
    for (const QString& linha : cpuinfo.split(u'\n')) {
        // The processor name is under one key or the other, depending on the architecture. The
        // entry repeats for each core, so the first match ends the search. Taking everything after
        // the first colon keeps any later colon that belongs to the name.
        if (linha.startsWith(QLatin1String("model name")) || linha.startsWith(QLatin1String("Hardware"))) {
            h.processador = linha.section(u':', 1).trimmed();
            break;
        }
    }
#endif
    return h;
}

#ifdef Q_OS_WIN
// Serial number of the volume of a drive letter; 0 when the volume reports none.
quint32 SerialVolume(QChar drive)
{
    // GetVolumeInformationW wants the root folder with its trailing backslash, as in "C:\", not
    // just the drive.
    const std::wstring raiz = QStringLiteral("%1:\\").arg(drive).toStdWString();
    DWORD serial = 0;
    if (!GetVolumeInformationW(raiz.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return 0;
    return quint32(serial);
}

QString PastaSistemaWindows()
{
    wchar_t buf[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    QString pasta = QString::fromWCharArray(buf, int(n));
    // The marker names have no folder, so they are looked up in the process's working folder.
    // Starting the program from elsewhere can change the result.
    pasta = ReduzPastaSistema(pasta, QFile::exists(QStringLiteral("windows.dir")));
    if (QFile::exists(QStringLiteral("convidado.cfg"))) {
        // A guest install keeps its own system folder under the user's application data.
        const QString dados
            = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        // The folder name carries the serial of the drive that holds the application data, for
        // example "System1A2B3C4D". Identificador uses only the first letter of the returned path,
        // so a guest install changes the identifier only when that data is on another volume.
        const QString guest
            = dados + QStringLiteral("\\System") + SerialHex(dados.isEmpty() ? 0 : SerialVolume(dados.at(0)));
        QDir().mkpath(guest + QStringLiteral("\\temp"));
        pasta = guest;
    }
    return pasta;
}
#endif

} // namespace

Descricao MontaDescricao(const QString& fabricante, const QString& produto, const QString& processador,
    const QString& osNome, const QString& plataforma, const QString& versao, const QString& idioma)
{
    Descricao d;
    // Separators stay even when a part is blank: with nothing read, the text is " -  - ". The cut
    // is made after joining, so a long maker or product name pushes the processor out.
    d.Dispositivo
        = (fabricante + QStringLiteral(" - ") + produto + QStringLiteral(" - ") + processador).left(50);
    d.OSNome = osNome;
    d.Plataforma = plataforma;
    d.Versao = versao;
    d.Idioma = idioma.toUpper();
    d.SistemaOperacional = (d.OSNome + u' ' + d.Plataforma + u' ' + d.Versao + u' ' + d.Idioma).left(50);
    return d;
}

Descricao LeDescricao()
{
    const Hardware h = LeHardware();
    // Parts are parsed as numbers, so "22.04" becomes "22.4". A missing minor part counts as 0,
    // turning "11" into "11.0", and text with no leading number gives "0.0".
    const QVersionNumber v = QVersionNumber::fromString(QSysInfo::productVersion());
    const QString versao = QStringLiteral("%1.%2").arg(v.majorVersion()).arg(v.minorVersion());
    return MontaDescricao(h.fabricante, h.produto, h.processador, QSysInfo::productType(),
        QSysInfo::kernelType(), versao, QLocale::system().bcp47Name());
}

QString TextoDetalhes(const Descricao& d)
{
    return QStringLiteral("Dispositivo: ") + d.Dispositivo + u'\n' + QStringLiteral("Sistema: ") + d.OSNome
        + u' ' + d.Plataforma + u' ' + d.Versao + u'\n' + QStringLiteral("Idioma: ") + d.Idioma;
}

QString SerialHex(quint32 serial)
{
    // Padding to 8 digits keeps the length fixed: 0x1A2B becomes "00001A2B".
    return QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}

QString ReduzPastaSistema(const QString& pasta, bool marcadorExiste)
{
    if (!marcadorExiste || !pasta.toUpper().contains(QLatin1String("USERS")))
        return pasta;
    // Finds the third backslash. In "C:\Users\ana\Windows" they are at 2, 8 and 12, so "C:", a
    // backslash and the text from 13 make "C:\Windows". With fewer than three, the path is
    // returned whole.
    int pos = -1;
    for (int i = 0; i < 3; ++i) {
        pos = pasta.indexOf(u'\\', pos + 1);
        if (pos < 0)
            return pasta;
    }
    return pasta.left(2) + u'\\' + pasta.mid(pos + 1);
}

QString Identificador()
{
#ifdef Q_OS_WIN
    const QString pasta = PastaSistemaWindows();
    return SerialHex(pasta.isEmpty() ? 0 : SerialVolume(pasta.at(0)));
#else
    // The machine id stays the same for the life of the installation. It is hashed with a
    // fixed label so that the raw id (which other programs may rely on) is not disclosed.
    const QByteArray id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        return SerialHex(0);
    // The label is part of the identifier: changing it would give every device a new one, unlike
    // that stored with its earlier orders.
    const QByteArray h = QCryptographicHash::hash("talvora-vendas:" + id, QCryptographicHash::Sha256);
    // The first four bytes are joined with the highest first, so 1A 2B 3C 4D reads "1A2B3C4D". The
    // quint8 casts stop a byte of 0x80 or more from being sign-extended over the others where char
    // is signed.
    const quint32 n = (quint32(quint8(h[0])) << 24) | (quint32(quint8(h[1])) << 16)
        | (quint32(quint8(h[2])) << 8) | quint32(quint8(h[3]));
    return SerialHex(n);
#endif
}

QString FormataVersao(const QString& versao)
{
    const QStringList partes = versao.trimmed().split(u'.');
    // More than four parts must be refused before the loop, since n has only four slots.
    if (versao.trimmed().isEmpty() || partes.size() > 4)
        return QStringLiteral("1.0.0.0");
    int n[4] = { 0, 0, 0, 0 };
    for (int i = 0; i < partes.size(); ++i) {
        bool ok = false;
        n[i] = partes.at(i).toInt(&ok);
        if (!ok || n[i] < 0)
            return QStringLiteral("1.0.0.0");
    }
    return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

QString VersaoAplicativo()
{
#ifdef VENDAS_VERSION
    // VENDAS_VERSION must be defined as a quoted string, because QStringLiteral accepts only a
    // literal.
    return FormataVersao(QStringLiteral(VENDAS_VERSION));
#else
    return FormataVersao(QString());
#endif
}

} // namespace vendas::Dispositivo
