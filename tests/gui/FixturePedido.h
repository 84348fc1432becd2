#pragma once
// Shared fixture of the order items page tests: a working order with lines, the main screen on
// the order items page in a chosen edition and user type, and the sheets that page presents.

#include "support/Ambiente.h"
#include "ui/utFormmodal.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace vendas::teste {

struct LinhaConta {
    QString codProd;
    QString nome;
    double quant = 1;
    double preco = 0;
    QVariant codigoCor; // null: no colour
    QString nomeCor;
    QString tamanho;
    QVariant autoinc;
    QString observacao;
};

inline void InsereLinha(Ambiente& a, const LinhaConta& l)
{
    Query q(a.Banco(),
        QStringLiteral(
            "insert into conta_itens (cod_prod, nome, observacao, quant, preco, total, origem,"
            " quant_cancelar, acrescimo, desconto, atendente, codigo_cor, nome_cor, tamanho, autoinc)"
            " values (:p, :n, :o, :q, :pr, :t, 0, 0, 0, 0, 3, :c, :nc, :tam, :a)"));
    q.bind(QStringLiteral(":p"), l.codProd)
        .bind(QStringLiteral(":n"), l.nome)
        .bind(QStringLiteral(":o"), l.observacao.isNull() ? QVariant() : QVariant(l.observacao))
        .bind(QStringLiteral(":q"), l.quant)
        .bind(QStringLiteral(":pr"), l.preco)
        .bind(QStringLiteral(":t"), l.quant * l.preco)
        .bind(QStringLiteral(":c"), l.codigoCor)
        .bind(QStringLiteral(":nc"), l.nomeCor.isNull() ? QVariant() : QVariant(l.nomeCor))
        .bind(QStringLiteral(":tam"), l.tamanho.isNull() ? QVariant() : QVariant(l.tamanho))
        .bind(QStringLiteral(":a"), l.autoinc);
    QVERIFY2(q.exec(), qPrintable(q.error()));
}

// A provisioned device with the catalogue and a working order of one line.
inline void PedidoComUmaLinha(Ambiente& a)
{
    a.Provisiona();
    a.Catalogo();
    a.PedidoEmEdicao();
    InsereLinha(a, { "123", "123-CAMISETA", 2, 25.5, {}, {}, {}, {}, {} });
}

// Starts the main screen and shows the order items page for a user of `tipoUsuario` (0 back
// office, 1 representative) in edition `edicao`.
inline TFormPrincipal& AbrePaginaPedido(Ambiente& a, QChar edicao, int tipoUsuario)
{
    TFormPrincipal& f = a.Inicia();
    f.dm.BASE_DADOS = edicao;
    f.estado.tipo_usuario = tipoUsuario;
    f.MudaPagina(TFormPrincipal::Pedido);
    return f;
}

// Taps a button of the page and waits until the sheet it presents has slid in.
template <typename T> T* AbreFolha(Ambiente& a, const char* botao)
{
    Tformmodal* m = Tformmodal::GetInstance();
    QSignalSpy mostrado(m, &Tformmodal::mostrado);
    a.Clica(botao);
    if (!mostrado.wait(3000))
        return nullptr;
    return qobject_cast<T*>(m->Folha());
}

// Waits until the presented sheet is gone.
inline bool EsperaFolhaFechar()
{
    Tformmodal* m = Tformmodal::GetInstance();
    if (!m->Aberto())
        return true;
    QSignalSpy fechado(m, &Tformmodal::fechado);
    return fechado.wait(3000);
}

// Closes whatever sheet is still presented, so that the next test starts clean.
inline void FechaFolhaAberta()
{
    Tformmodal* m = Tformmodal::GetInstance();
    if (m->Aberto()) {
        m->Hide();
        EsperaFolhaFechar();
    }
}

} // namespace vendas::teste
