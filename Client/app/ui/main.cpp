// Program entry: the application, the data module, then the main screen, then the event loop.
// With --smoke the program starts as usual, waits until the first page is shown and exits
// (0 when it was shown, non-zero on any start-up error); messages then go to the error output.

#include "app/uDMConta.h"
#include "app/ui/uClientPrincipal.h"
#include "ui/Traducoes.h"
#include "ui/uEstilo.h"
#include "ui/uMensagens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>

using namespace vendas;

int main(int argc, char** argv)
{
    QElapsedTimer relogio;
    relogio.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvora Vendas"));
    // Portrait only: phones lock the orientation in the package manifest; on a desktop the
    // window itself is portrait-shaped.

    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    MensagensConsole console;
    if (smoke)
        DefineMensagens(&console);
    Estilo::Aplica(app);
    // Qt's own texts (file dialog, text box menus) in Portuguese; English when not installed.
    Traducoes::CarregaQt();

    TDMConta dm;
    QString erro;
    if (!dm.CarregaConfiguracao(&erro)) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível iniciar o Talvora Vendas.\r\n") + erro);
        return 1;
    }

    TFormPrincipal principal(dm);
    principal.telas.Configuracao = [](TFormPrincipal& f) { return f.NovaTelaConfiguracao(); };
    if (!principal.FormCreate(&erro)) {
        Mensagens().Mensagem(QStringLiteral("Não foi possível iniciar o Talvora Vendas.\r\n") + erro);
        return 1;
    }
    principal.show();

    if (smoke) {
        QTimer::singleShot(0, &principal, [&] {
            QWidget* pagina = principal.TabControl1->currentWidget();
            if (!pagina || !pagina->isVisible()) {
                std::fprintf(stderr, "vendas: a primeira página não foi exibida\n");
                app.exit(2);
                return;
            }
            std::printf("vendas: página %s exibida em %lld ms\n", pagina->objectName().toUtf8().constData(),
                static_cast<long long>(relogio.elapsed()));
            std::fflush(stdout);
            principal.close();
            app.exit(0);
        });
    }
    return app.exec();
}
