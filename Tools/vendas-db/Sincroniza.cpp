/*
 * Runs the application's data synchronisation on a device file and shows its progress as text.
 * ComandoSincroniza loads the settings, connects the file and hands AtualizaDados a ProgressoSync
 * whose notices reach an Impressao, which writes them to out.
 */
#include "Sincroniza.h"

#include "app/uDMConta.h"
#include "app/uDMConta_Configuracoes.h"
#include "sync/AtualizaDados.h"
#include "sync/ProgressoSync.h"

#include <QElapsedTimer>
#include <QMutex>

namespace vendas::dbtool {

namespace {

// Prints the run's log as it grows, and the e-mail step's status changes.
class Impressao : public AvisosSync {
public:
    explicit Impressao(QTextStream& out)
        : out_(out)
    {
    }
    void LinhaRegistrada(const QString& linha) override
    {
        // The lock covers both the text and the flush, so lines reported from different threads
        // would not mix.
        QMutexLocker t(&trava_);
        out_ << linha << "\n";
        out_.flush();
    }
    void StatusMudou(const QString& status) override
    {
        if (status.isEmpty())
            return;
        QMutexLocker t(&trava_);
        out_ << "  " << status << "\n";
        out_.flush();
    }

private:
    // Held by reference: the stream must outlive this object.
    QTextStream& out_;
    QMutex trava_;
};

} // namespace

int ComandoSincroniza(const QString& settings, const QString& banco, QTextStream& out, QTextStream& err)
{
    TDMConta dm;
    QString erro;
    if (!dm.CarregaConfiguracao(&erro, settings) || !dm.Conecta(&erro, banco)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    ResultadoCarga carga;
    if (!CarregaConfiguracoes(dm, &carga, &erro)) {
        err << "vendas-db: " << erro << "\n";
        return 1;
    }
    // Declared before progresso, which keeps a pointer to it, and therefore destroyed after it.
    Impressao impressao(out);
    ProgressoSync progresso;
    progresso.DefineAvisos(&impressao);
    QElapsedTimer relogio;
    relogio.start();
    const ResultadoAtualizacao r = AtualizaDados(dm, progresso);
    out.flush();
    if (!r.sucesso) {
        QString texto = r.erro;
        // Pairs are replaced before single "\r" characters; in the other order "\r\n" would become
        // two line breaks.
        texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
        err << "vendas-db: a atualização de dados falhou:\n" << texto << "\n";
        return 1;
    }
    out << "Atualização concluída em " << QString::number(relogio.elapsed() / 1000.0, 'f', 1) << " s.\n";
    return 0;
}

} // namespace vendas::dbtool
