/*
 * Builds one reply body piece by piece and keeps it readable until the object is destroyed. Bytes
 * enter through Acrescenta, which holds them back while the choice to compress is open, then
 * passes them straight on or through the deflate stream. Both routes end in sai, which fills
 * memory first and spills the remainder to a temporary file. Fecha must run after the last piece,
 * since it pushes out the bytes still held back or the end of the gzip stream. Readers take
 * memoria() first, then LeDoArquivo until it returns 0.
 */
#include "CorpoResposta.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

namespace vendas::middleware {

namespace {

// Hands the memory of large replies back to the system. glibc keeps freed memory in its arenas
// (one per thread that allocates), so the workers' peaks would otherwise stay resident. At most
// once a second: the trim walks every arena.
void DevolveMemoria()
{
    static std::atomic<qint64> ultima { 0 };
    const qint64 agora = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    // Several threads can pass the time test together; the exchange lets one through, as the
    // others find `ultima` already changed.
    qint64 antes = ultima.load();
    if (agora - antes < 1000 || !ultima.compare_exchange_strong(antes, agora))
        return;
    malloc_trim(0);
}

QString TextoErrno(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

} // namespace

bool AceitaGzip(const std::string& valor)
{
    const QByteArray v = QByteArray::fromStdString(valor);
    // The first gzip entry decides: "br, gzip;q=0.5" gives true, "gzip;q=0" gives false.
    for (const QByteArray& parte : v.split(',')) {
        const QList<QByteArray> campos = parte.split(';');
        const QByteArray codigo = campos.value(0).trimmed().toLower();
        if (codigo != "gzip" && codigo != "x-gzip")
            continue;
        for (int i = 1; i < campos.size(); ++i) {
            const QByteArray c = campos[i].trimmed();
            if (c.startsWith("q=") && c.mid(2).toDouble() <= 0)
                return false;
        }
        return true;
    }
    return false;
}

struct CorpoResposta::Deflate {
    z_stream z {};
    char saida[64 * 1024];
};

CorpoResposta::CorpoResposta(const Opcoes& opcoes)
    : op_(opcoes)
{
}

CorpoResposta::~CorpoResposta()
{
    // deflateEnd frees what zlib allocated inside the stream, so it comes before z_ is released.
    if (z_)
        deflateEnd(&z_->z);
    if (arquivo_ >= 0)
        ::close(arquivo_);
    const bool grande = original_ > 256 * 1024;
    // The buffers go before the trim, which can only return memory already freed.
    z_.reset();
    memoria_ = QByteArray();
    plano_ = QByteArray();
    if (grande)
        DevolveMemoria();
}

bool CorpoResposta::sai(const char* dados, qint64 tamanho, QString* erro)
{
    // With memoriaMax 1000 and 900 bytes held, a piece of 300 puts 100 in memory and 200 in the
    // file. The file opens only once memory is full, so memory followed by file is the body in
    // order.
    const qint64 cabe = qMin(tamanho, qMax<qint64>(0, op_.memoriaMax - memoria_.size()));
    if (cabe > 0 && arquivo_ < 0) {
        memoria_.append(dados, cabe);
        dados += cabe;
        tamanho -= cabe;
    }
    if (tamanho <= 0)
        return true;
    if (arquivo_ < 0) {
        const QByteArray pasta = QDir::tempPath().toLocal8Bit();
        arquivo_ = ::open(pasta.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (arquivo_ < 0) { // a file system without O_TMPFILE: a named file, removed at once
            QByteArray modelo = pasta + "/vendas-middleware-XXXXXX";
            arquivo_ = ::mkostemp(modelo.data(), O_CLOEXEC);
            if (arquivo_ >= 0)
                ::unlink(modelo.constData());
        }
        if (arquivo_ < 0) {
            *erro = QStringLiteral("Não foi possível guardar a resposta em %1: %2")
                        .arg(QDir::tempPath(), TextoErrno(errno));
            return false;
        }
    }
    while (tamanho > 0) {
        // write may take only part of the bytes, so the loop advances by what was taken.
        const ssize_t n = ::write(arquivo_, dados, size_t(tamanho));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *erro = QStringLiteral("Não foi possível guardar a resposta em %1: %2")
                        .arg(QDir::tempPath(), TextoErrno(errno));
            return false;
        }
        dados += n;
        tamanho -= n;
        noArquivo_ += n;
    }
    return true;
}

bool CorpoResposta::comprime(const char* dados, qint64 tamanho, int modo, QString* erro)
{
    z_stream& z = z_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    z.avail_in = uInt(tamanho);
    // A full output buffer may mean more output is pending, so deflate runs again until it leaves
    // room. Z_BUF_ERROR is not a failure here: it comes when the previous round filled the buffer
    // exactly and nothing remained.
    do {
        z.next_out = reinterpret_cast<Bytef*>(z_->saida);
        z.avail_out = sizeof(z_->saida);
        const int rc = deflate(&z, modo);
        if (rc == Z_STREAM_ERROR) {
            *erro = QStringLiteral("Falha ao comprimir a resposta.");
            return false;
        }
        const qint64 feitos = qint64(sizeof(z_->saida) - z.avail_out);
        if (feitos > 0 && !sai(z_->saida, feitos, erro))
            return false;
    } while (z.avail_out == 0);
    return true;
}

bool CorpoResposta::Acrescenta(const char* dados, qint64 tamanho, QString* erro)
{
    if (tamanho <= 0)
        return true;
    original_ += tamanho;
    if (z_)
        return comprime(dados, tamanho, Z_NO_FLUSH, erro);
    if (!op_.gzip)
        return sai(dados, tamanho, erro);
    // With gzipMinimo 1400, a piece of 1000 stays here; 500 more make 1500, and all 1500 go to
    // deflate as its first input.
    plano_.append(dados, tamanho);
    if (plano_.size() <= op_.gzipMinimo)
        return true;
    // Past the threshold: from here on the body goes out compressed.
    z_ = std::make_unique<Deflate>();
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer.
    if (deflateInit2(&z_->z, op_.nivel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        // Without this the destructor would call deflateEnd on a stream never set up, and
        // comprimido() would report true.
        z_.reset();
        *erro = QStringLiteral("Falha ao preparar a compressão da resposta.");
        return false;
    }
    const bool ok = comprime(plano_.constData(), plano_.size(), Z_NO_FLUSH, erro);
    plano_ = QByteArray();
    return ok;
}

bool CorpoResposta::Fecha(QString* erro)
{
    if (fechado_)
        return true;
    fechado_ = true;
    if (z_)
        return comprime(nullptr, 0, Z_FINISH, erro);
    // Reached by short bodies and by clients without gzip; for the latter plano_ is empty and sai
    // writes nothing.
    const bool ok = sai(plano_.constData(), plano_.size(), erro);
    plano_ = QByteArray();
    return ok;
}

qint64 CorpoResposta::LeDoArquivo(qint64 posicao, char* destino, qint64 maximo) const
{
    if (arquivo_ < 0 || posicao >= noArquivo_)
        return 0;
    for (;;) {
        // pread leaves the file position alone, so reading does not move where sai writes.
        const ssize_t n = ::pread(arquivo_, destino, size_t(qMin(maximo, noArquivo_ - posicao)), posicao);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

} // namespace vendas::middleware
