// Restore files: support puts a copy of a device's database at <pasta>/<device identifier>/vendas.db
// and the app downloads it from /restore/<device identifier>/vendas.db. Files are streamed, so a
// large database is never held in memory.

#include "Servicos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace vendas::site {

void RegistraRestauracao(httplib::Server& srv, const QString& pasta)
{
    // The identifier is one path segment of letters, digits, '-' and '_': it can never leave the folder.
    srv.Get(R"(/restore/([A-Za-z0-9_-]{1,64})/vendas\.db)",
        [pasta](const httplib::Request& req, httplib::Response& res) {
            const QString caminho = QDir(pasta).filePath(
                QString::fromStdString(req.matches[1].str()) + QStringLiteral("/vendas.db"));
            auto arquivo = std::make_shared<QFile>(caminho);
            if (!QFileInfo(caminho).isFile() || !arquivo->open(QIODevice::ReadOnly)) {
                res.status = 404;
                res.set_content("Não encontrado.\n", "text/plain; charset=utf-8");
                return;
            }
            res.set_content_provider(size_t(arquivo->size()), "application/octet-stream",
                [arquivo](size_t inicio, size_t tamanho, httplib::DataSink& sink) {
                    if (!arquivo->seek(qint64(inicio)))
                        return false;
                    const QByteArray bloco = arquivo->read(qint64(qMin<size_t>(tamanho, 64 * 1024)));
                    if (bloco.isEmpty())
                        return false;
                    sink.write(bloco.constData(), size_t(bloco.size()));
                    return true;
                });
        });
}

} // namespace vendas::site
