#include "ListaAlvos.h"

namespace vendas::middleware {

namespace {
// A target not found reads the directory again at most this often.
constexpr auto kReleituraMinima = std::chrono::seconds(5);
} // namespace

bool PortaFirebird(const QString& texto, int* porta)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        *porta = 3050;
        return true;
    }
    bool ok = false;
    const int p = t.toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    *porta = p;
    return true;
}

ListaAlvos::ListaAlvos(Leitor le, std::chrono::seconds validade)
    : le_(std::move(le))
    , validade_(validade)
{
}

bool ListaAlvos::recarrega(QString* erro)
{
    tentativa_ = std::chrono::steady_clock::now();
    QList<QStringList> linhas;
    if (!le_(&linhas, erro))
        return false;
    std::set<Alvo> novos;
    for (const QStringList& l : linhas) {
        Alvo a;
        a.host = l.value(0).trimmed().toLower();
        a.arquivo = l.value(2).trimmed();
        if (!a.host.isEmpty() && !a.arquivo.isEmpty() && PortaFirebird(l.value(1), &a.porta))
            novos.insert(a);
    }
    alvos_ = std::move(novos);
    lida_ = true;
    lidaEm_ = tentativa_;
    return true;
}

bool ListaAlvos::Permitido(const Alvo& alvo, QString* erro)
{
    std::lock_guard<std::mutex> trava(mutex_);
    const auto agora = std::chrono::steady_clock::now();
    QString erroLeitura;
    if (!lida_ || agora - lidaEm_ >= validade_)
        recarrega(&erroLeitura);
    if (lida_ && !alvos_.count(alvo) && agora - tentativa_ >= kReleituraMinima)
        recarrega(&erroLeitura);
    if (!lida_) {
        *erro = QStringLiteral("Diretório indisponível para conferir o banco de dados pedido: %1")
                    .arg(erroLeitura);
        return false;
    }
    if (!alvos_.count(alvo)) {
        *erro = QStringLiteral(
            "Banco de dados não autorizado: o servidor, a porta e o arquivo pedidos não constam"
            " do diretório.");
        return false;
    }
    return true;
}

} // namespace vendas::middleware
