/*
 * Gives each test its own freshly filled database and a handful of helpers around it. SetUp opens
 * the database through dm, sets the logged-in user and inserts the rows, so tests can count on the
 * ids and documents in the constants. Executa changes data, Valor and Conta read it back, and
 * CriaPedidoEmEdicao puts one order into the working tables conta and conta_itens. The clock is
 * shared by the whole process, which is why TearDown releases it.
 */
#pragma once
// A real, encrypted vendas.db in a temporary folder with a small set of customers,
// representatives, carriers, payment terms, cards and classifications, used by the tests of the
// order header, totals, discount and closing. "Today" is fixed at 15/03/2024.

#include "app/uDMConta.h"
#include "common/Clock.h"
#include "common/QtPrinters.h"
#include "store/Db.h"
#include "store/StoreFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vendas::teste_cabecalho {

using teste::kFrase;

// Customers of the fixture (cliente_id).
inline constexpr int kConsumidor = 0;
// The customer with every default filled in, for tests of what choosing a customer brings into the
// order.
inline constexpr int kAlfa = 1; // CNPJ 11.222.333/0001-81, rep 7, carrier 3, term 2, card, retail
// Blocked with a reason text, which can be shown to the user.
inline constexpr int kBloqueadoMotivo = 2;
// Blocked with a reason made of three spaces, neither null nor empty, so code has to trim before
// deciding that there is none.
inline constexpr int kBloqueadoSemMotivo = 3;
// Its code and its blocked flag are null as well, so a null flag must not be mistaken for blocked.
inline constexpr int kBeta = 4; // CPF 529.982.247-25, no defaults, rep 8
inline constexpr int kAsteriscos = 5; // the placeholder customer, rep 8
// Same punctuation as in the clientes row; a change here must be made there too.
inline const QString kCnpjAlfa = QStringLiteral("11.222.333/0001-81");
inline const QString kCpfBeta = QStringLiteral("529.982.247-25");
inline const QDate kHoje(2024, 3, 15);

class FixtureCabecalho : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Clock::setFixed(QDateTime(kHoje, QTime(10, 30)));
        // Has to be set before Conecta, which opens the database with it.
        dm.cfg.fraseSenhaBanco = kFrase;
        QString erro;
        ASSERT_TRUE(dm.Conecta(&erro, dir.filePath(QStringLiteral("vendas.db")))) << erro.toStdString();
        dm.BASE_DADOS = QLatin1Char('N');
        // User and attendant get different numbers so that a mix-up between them shows in a test.
        dm.estado.UsuarioLogin = 21;
        dm.estado.AtendenteLogin = 31;
        dm.estado.AtendenteNome = QStringLiteral("ANA ATENDENTE");
        dm.estado.IdDispositivo = QStringLiteral("1A2B3C4D");
        // Some rows exist for their odd values: term 4 has null interest, card 7 is inactive, and
        // card 5 allows 1 and 3 instalments although 2 and 6 are also in parcelas. Changing them
        // would quietly weaken the tests that depend on them.
        Executa(R"(
            insert into clientes (cliente_id, codigo, nome, fantasia, cnpj_cpf, cidade, uf, func_cadastro,
                                  mala_direta, guia, cod_transp, cod_prazo, forma, opcao_preco, bloqueado, motivo)
            values (0, 1, 'CONSUMIDOR', null, '', 'SAO PAULO', 'SP', 1, 'N', null, null, null, null, null, 'N', null),
                   (1, 100, 'ALFA CONFECCOES', 'ALFA', '11.222.333/0001-81', 'SAO PAULO', 'SP', 1, 'N', 7, 3, 2, 3,
                    'V', 'N', null),
                   (2, 101, 'BLOQUEADA COM MOTIVO', null, '111.444.777-35', 'CAMPINAS', 'SP', 1, 'N', 7, null, null,
                    null, 'A', 'S', 'Títulos em atraso'),
                   (3, 102, 'BLOQUEADA SEM MOTIVO', null, '', 'CURITIBA', 'PR', 1, 'N', 7, null, null, null, 'A',
                    'S', '   '),
                   (4, null, 'BETA MODAS', null, '529.982.247-25', 'CURITIBA', 'PR', 1, 'N', 8, null, null, null,
                    null, null, null),
                   (5, 103, '**************************************************', null, '', 'CURITIBA', 'PR', 1, 'N',
                    8, null, null, null, null, 'N', null);
            insert into guias (codigo, nome, cidade, uf, comissao) values (7, 'JOAO REPRESENTANTE', 'SAO PAULO', 'SP', 5),
                   (8, 'MARIA REPRESENTANTE', 'CURITIBA', 'PR', 5);
            insert into transportadora (codigo, nome, cidade, uf) values (3, 'TRANSLOG', 'SAO PAULO', 'SP');
            insert into prazo (codigo, descricao, tipo, juros) values (1, 'A VISTA', 0, 0), (2, '30/60 DIAS', 1, 2.5),
                   (4, 'SEM JUROS DEFINIDOS', 1, null);
            insert into classif_ped (codigo, descricao) values (10, 'VAREJO LOJA'), (20, 'ATACADO'), (30, 'FEIRA');
            insert into tipo_venda (codigo, descricao) values (1, 'PRESENCIAL'), (2, 'INTERNET');
            insert into parcelas (numero, descricao) values (1, '1X'), (2, '2X'), (3, '3X'), (6, '6X');
            insert into cartao (codigo, desconto, descricao, prazo, bandeira, parc, ativo)
                   values (5, 0, 'VISA CREDITO', 30, 1, 'S', 'S'), (6, 0, 'MASTER DEBITO', 1, 2, 'N', 'S'),
                          (7, 0, 'ELO ANTIGO', 30, 3, 'N', 'N');
            insert into cartao_parcelas (codigo, parcela) values (5, 1), (5, 3);
            insert into produtos (codigo, nome, unidade, estoque_atual, preco_venda, preco_venda_lj, inativo)
                   values ('123', 'CAMISA POLO', 'PC', 10, 10, 12, 'N');
        )");
    }

    void TearDown() override { Clock::reset(); }

    // A failed assertion leaves only this function; the calling test runs on, although it is
    // already marked as failed.
    void Executa(const char* sql)
    {
        QString erro;
        ASSERT_TRUE(dm.db.exec(QString::fromUtf8(sql), &erro)) << erro.toStdString();
    }
    // For statements put together with arg(), as in CriaPedidoEmEdicao.
    void Executa(const QString& sql)
    {
        QString erro;
        ASSERT_TRUE(dm.db.exec(sql, &erro)) << erro.toStdString();
    }

    // Uses EXPECT because googletest's ASSERT macros can't be used in a function that returns a
    // value. After an error the caller still gets whatever scalar returned.
    QVariant Valor(const QString& sql)
    {
        bool ok = false;
        QString erro;
        const QVariant v = dm.db.scalar(sql, &ok, &erro);
        EXPECT_TRUE(ok) << erro.toStdString();
        return v;
    }
    // The text is appended to the query as it is, so a condition may follow the table name, as in
    // "conta_itens where quant > 1".
    qlonglong Conta(const QString& tabela)
    {
        return Valor(QStringLiteral("select count(*) from ") + tabela).toLongLong();
    }

    // A working order for customer `cliente` with one line of 2 x 10,00.
    void CriaPedidoEmEdicao(int cliente = kAlfa, double quant = 2)
    {
        Executa(QStringLiteral(
            "insert into conta (data, cod_cli, opcao_preco, forma_pagto, frete, desconto, valor_frete)"
            " values ('2024-03-01', %1, 'A', 3, 9, 0, 0)")
                    .arg(cliente));
        // The total is worked out from the fixed price of 10: quant 2 stores 20 and quant 1.5
        // stores 15. arg() writes a decimal point whatever the locale, so the SQL stays valid.
        Executa(QStringLiteral(
            "insert into conta_itens (cod_prod, nome, quant, preco, total, codigo_cor, tamanho, autoinc)"
            " values ('123', 'CAMISA POLO', %1, 10, %2, 1, 'M', 2)")
                    .arg(quant)
                    .arg(quant * 10));
    }

    // Declared before dm so that it is destroyed after it: the folder is removed once the data
    // module is gone.
    QTemporaryDir dir;
    TDMConta dm;
};

} // namespace vendas::teste_cabecalho
