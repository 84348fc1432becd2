#pragma once
// The header's pick lists, one design: TPesquisaRepresentante, TPesquisaTransportadora and
// TPesquisaPrazo. A tapped row writes its code into the session (CodigoRepresentante,
// CodigoTransportadora, CodigoPrazo) and its name into the header box (EdtRepresentante,
// EdtTransportadora, EdtPrazo), and closes the screen; "Voltar" changes nothing.

#include "customers/ui/TelaPesquisa.h"

class QToolButton;

namespace vendas {

class TPesquisaEscolha : public TTelaPesquisa {
    Q_OBJECT
public:
    enum class Lista { Representante, Transportadora, Prazo };
    TPesquisaEscolha(TFormPrincipal& principal, Lista lista, QWidget* pai = nullptr);

    void ListView1ItemClick(int linha) override;
    Lista lista() const { return lista_; }

    QToolButton* SpeedButtonConsultarProduto; // hidden, no action

protected:
    bool Consulta(const QString& texto, MemTable* out, QString* erro) override;
    void MontaLinha(int linha) override;

private:
    Lista lista_;
};

class TPesquisaRepresentante : public TPesquisaEscolha {
    Q_OBJECT
public:
    explicit TPesquisaRepresentante(TFormPrincipal& principal, QWidget* pai = nullptr)
        : TPesquisaEscolha(principal, Lista::Representante, pai)
    {
    }
};

class TPesquisaTransportadora : public TPesquisaEscolha {
    Q_OBJECT
public:
    explicit TPesquisaTransportadora(TFormPrincipal& principal, QWidget* pai = nullptr)
        : TPesquisaEscolha(principal, Lista::Transportadora, pai)
    {
    }
};

class TPesquisaPrazo : public TPesquisaEscolha {
    Q_OBJECT
public:
    explicit TPesquisaPrazo(TFormPrincipal& principal, QWidget* pai = nullptr)
        : TPesquisaEscolha(principal, Lista::Prazo, pai)
    {
    }
};

} // namespace vendas
