#pragma once
// The body of a reply, written while it is made (a table's rows arrive from the database a piece
// at a time) and read back by the transport while it sends it.
//
// - Compression: kept plain while it is at most `gzipMinimo` bytes; past that, when the client
//   accepts gzip, compressed as it goes. Small replies (most of the app's calls are one row) go
//   plain: below about one TCP segment compression saves the client nothing, and setting up a
//   deflate stream costs more than the rest of such a call (docs/middleware.md, with the figures).
// - Memory: the first `memoriaMax` bytes of what goes out stay in memory; the rest is written to
//   an unlinked temporary file (in TMPDIR, /tmp by default), so that a large reply never sits
//   whole in memory however many run at once, and the worker that made it is free before the
//   client has read it.

#include <QByteArray>
#include <QString>
#include <memory>
#include <string>

namespace vendas::middleware {

// True when an Accept-Encoding header value accepts gzip ("gzip" or "x-gzip", q not 0).
bool AceitaGzip(const std::string& acceptEncoding);

// Compression level by default: the fastest. On the app's replies (JSON tables of short texts and
// numbers) it gives about 80 % of the best level's saving at a fraction of its time
// (bench/middleware); [limites] gzip_nivel trades server time for fewer bytes on slow links.
inline constexpr int NivelGzip = 1;

class CorpoResposta {
public:
    struct Opcoes {
        bool gzip = false; // the client accepts it
        qint64 gzipMinimo = 1400;
        int nivel = NivelGzip; // zlib level
        qint64 memoriaMax = 1024 * 1024;
    };
    explicit CorpoResposta(const Opcoes& opcoes);
    ~CorpoResposta();
    CorpoResposta(const CorpoResposta&) = delete;
    CorpoResposta& operator=(const CorpoResposta&) = delete;

    // Appends plain bytes. False with a message when the temporary file cannot be written.
    bool Acrescenta(const char* dados, qint64 tamanho, QString* erro);
    bool Acrescenta(const QByteArray& dados, QString* erro)
    {
        return Acrescenta(dados.constData(), dados.size(), erro);
    }
    // Ends the body (flushes the compressed stream). Nothing may be appended afterwards.
    bool Fecha(QString* erro);

    bool comprimido() const { return z_ != nullptr; }
    qint64 tamanho() const { return memoria_.size() + noArquivo_; } // bytes that go out
    qint64 tamanhoOriginal() const { return original_; }
    // The part held in memory (the whole body when it is small) and the rest, read from the file.
    const QByteArray& memoria() const { return memoria_; }
    // Up to `maximo` bytes of the part on disk, from `posicao` (0 is the first byte after
    // memoria()). -1 on a read error.
    qint64 LeDoArquivo(qint64 posicao, char* destino, qint64 maximo) const;

private:
    bool sai(const char* dados, qint64 tamanho, QString* erro);
    bool comprime(const char* dados, qint64 tamanho, int modo, QString* erro);

    Opcoes op_;
    QByteArray plano_; // the first bytes, until it is known whether they will be compressed
    QByteArray memoria_;
    int arquivo_ = -1;
    qint64 noArquivo_ = 0;
    qint64 original_ = 0;
    struct Deflate;
    std::unique_ptr<Deflate> z_;
    bool fechado_ = false;
};

} // namespace vendas::middleware
