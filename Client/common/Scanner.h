#pragma once
// Barcode reading as the screens see it: ask for one reading, get back the scanned text or an
// abort. The product page and the price check use it; they never talk to a device directly.
//
// Implementations: the desktop dialog (a screen, added with the product page: hardware
// scanners type into the focused box, the dialog takes that text) and ScannerRoteiro below,
// which plays back scripted readings for tests.

#include <QList>
#include <QString>
#include <functional>

namespace vendas {

struct LeituraCodigo {
    bool abortada = true;
    QString texto; // the code read; empty when aborted

    static LeituraCodigo lida(const QString& texto) { return { false, texto }; }
    static LeituraCodigo aborto() { return {}; }
};

class Scanner {
public:
    using Resposta = std::function<void(const LeituraCodigo&)>;

    virtual ~Scanner() = default;
    // Starts one reading. `resposta` is called exactly once, on the caller's thread, with the
    // result; an implementation may call it before le() returns.
    virtual void le(Resposta resposta) = 0;
};

// Test scanner: each le() answers at once with the next scripted reading. With nothing
// scripted it answers with an abort and counts the reading as unexpected.
class ScannerRoteiro : public Scanner {
public:
    void proximaLeitura(const QString& texto) { roteiro_.append(LeituraCodigo::lida(texto)); }
    void proximoAborto() { roteiro_.append(LeituraCodigo::aborto()); }

    void le(Resposta resposta) override
    {
        ++leituras_;
        LeituraCodigo leitura;
        if (roteiro_.isEmpty())
            ++semRoteiro_;
        else
            leitura = roteiro_.takeFirst();
        if (resposta)
            resposta(leitura);
    }

    int leituras() const { return leituras_; }
    int leiturasSemRoteiro() const { return semRoteiro_; }
    int restantes() const { return int(roteiro_.size()); }

private:
    QList<LeituraCodigo> roteiro_;
    int leituras_ = 0;
    int semRoteiro_ = 0;
};

} // namespace vendas
