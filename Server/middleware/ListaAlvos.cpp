#include "ListaAlvos.h"

namespace vendas::middleware {

namespace {
// A target not found asks for a new reading at most this often.
constexpr auto kReleituraMinima = std::chrono::seconds(5);
// While the directory fails, calls ask for another reading at most this often.
constexpr auto kNovaTentativa = std::chrono::seconds(1);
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

ListaAlvos::ListaAlvos(Leitor le, std::chrono::seconds validade, std::chrono::seconds tolerancia)
    : le_(std::move(le))
    , validade_(validade)
    , tolerancia_(tolerancia)
    , linha_([this] { roda(); })
{
}

ListaAlvos::~ListaAlvos()
{
    {
        std::lock_guard<std::mutex> trava(mutex_);
        fim_ = true;
    }
    pedido_.notify_all();
    linha_.join();
}

void ListaAlvos::roda()
{
    std::unique_lock<std::mutex> trava(mutex_);
    for (;;) {
        pedido_.wait(trava, [this] { return fim_ || pedida_; });
        if (fim_)
            return;
        const Relogio::time_point inicio = tentativa_;
        trava.unlock();
        // The directory is read with the lock free: calls keep using the list in memory.
        QList<QStringList> linhas;
        QString erro;
        std::shared_ptr<std::set<Alvo>> novos;
        if (le_(&linhas, &erro)) {
            novos = std::make_shared<std::set<Alvo>>();
            for (const QStringList& l : linhas) {
                Alvo a;
                a.host = l.value(0).trimmed().toLower();
                a.arquivo = l.value(2).trimmed();
                if (!a.host.isEmpty() && !a.arquivo.isEmpty() && PortaFirebird(l.value(1), &a.porta))
                    novos->insert(a);
            }
        }
        trava.lock();
        if (novos) {
            alvos_ = std::move(novos);
            lidaEm_ = inicio;
            erroLeitura_.clear();
        } else {
            erroLeitura_ = erro;
        }
        ++leituras_;
        pedida_ = false;
        lida_.notify_all();
    }
}

void ListaAlvos::pedeLeitura(Relogio::time_point agora)
{
    if (pedida_)
        return;
    pedida_ = true;
    tentativa_ = agora;
    pedido_.notify_one();
}

void ListaAlvos::esperaLeitura(std::unique_lock<std::mutex>& trava, quint64 desde, Relogio::time_point prazo)
{
    lida_.wait_until(trava, prazo, [&] { return leituras_ > desde || fim_; });
}

bool ListaAlvos::Permitido(const Alvo& alvo, std::chrono::milliseconds espera, QString* erro)
{
    std::unique_lock<std::mutex> trava(mutex_);
    const Relogio::time_point prazo = Relogio::now() + espera;
    Relogio::time_point agora = Relogio::now();
    if ((!alvos_ || agora - lidaEm_ >= validade_) && agora - tentativa_ >= kNovaTentativa)
        pedeLeitura(agora);

    auto listado = [&] { return alvos_ && alvos_->count(alvo) > 0; };
    auto emUso = [&] { return alvos_ && Relogio::now() - lidaEm_ < validade_ + tolerancia_; };

    // The usual case: a listed target and a list in use. Nothing waits.
    if (listado() && emUso())
        return true;

    // A target not found asks for a reading (a branch just added). Only a call that cannot be
    // answered without a reading (no list yet, a target not found) waits for it, and for at most
    // `espera`; a listed target with a list past its tolerance is refused at once.
    if (alvos_ && !listado() && agora - tentativa_ >= kReleituraMinima)
        pedeLeitura(agora);
    if (pedida_ && !listado())
        esperaLeitura(trava, leituras_, prazo);
    agora = Relogio::now();

    if (!alvos_) {
        *erro = QStringLiteral("Diretório indisponível para conferir o banco de dados pedido%1")
                    .arg(erroLeitura_.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + erroLeitura_);
        return false;
    }
    if (!emUso()) {
        const auto idade = std::chrono::duration_cast<std::chrono::seconds>(agora - lidaEm_).count();
        *erro = QStringLiteral("Diretório indisponível: a lista de bancos autorizados não é lida há %1 s;"
                               " tente novamente mais tarde.%2")
                    .arg(idade)
                    .arg(erroLeitura_.isEmpty() ? QString() : QStringLiteral(" ") + erroLeitura_);
        return false;
    }
    if (!listado()) {
        *erro = QStringLiteral(
            "Banco de dados não autorizado: o servidor, a porta e o arquivo pedidos não constam"
            " do diretório.");
        return false;
    }
    return true;
}

} // namespace vendas::middleware
